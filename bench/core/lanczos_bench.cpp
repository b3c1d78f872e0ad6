// Lanczos-3 scale of a 4000 x 4000 plane down to 2000 x 2000 and up to 8000 x 8000.
#include <benchmark/benchmark.h>

#include <random>

#include "core/density_plane.h"
#include "core/transform.h"

namespace {

const DensityPlane& sourcePlane()
{
    // Built on the first call and kept for both output sizes; since the benchmark asks for it
    // ahead of its loop, filling 16 million bytes with noise is never timed.
    static DensityPlane p = [] {
        DensityPlane q;
        q.create(4000, 4000);
        std::mt19937 rng(4);
        for (size_t i = 0; i < q.byteSize(); ++i) q.data[i] = uint8_t(rng());
        return q;
    }();
    return p;
}

void BM_LanczosScale(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const DensityPlane& src = sourcePlane();
    for (auto _ : state) {
        // A new destination per iteration, so the time includes setting it up and destroying it.
        DensityPlane out;
        if (!scaled(src, n, n, out)) {
            state.SkipWithError("out of memory");
            return;
        }
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);  // output pixels
    // kIsRate divides the total by the elapsed time, giving source pixels per second.
    state.counters["source_px"] =
        benchmark::Counter(double(state.iterations()) * 4000.0 * 4000.0, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_LanczosScale)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();
