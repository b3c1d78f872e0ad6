// Display blend throughput on a 4096 x 4096 picture against a bandwidth baseline: the same planes
// read once and the composite written once, in the same row-by-row order.
#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

#include "core/simd_kernels.h"
#include "core/blend.h"
#include "core/compose.h"
#include "core/density_plane.h"
#include "core/image32.h"
#include "core/thread_pool.h"

namespace {

constexpr int32_t kSize = 4096;

// One set of planes at a time, rebuilt when the layer count changes (50 planes are 800 MB).
struct Stack {
    int layers = 0;
    std::vector<std::unique_ptr<DensityPlane>> planes;
    std::vector<BlendPass> passes;
    Image32 composite;

    bool ensure(int n)
    {
        if (n == layers) return true;
        planes.clear();
        passes.clear();
        layers = 0;
        if (composite.isEmpty() && !composite.create(kSize, kSize)) return false;
        std::mt19937 rng(1);
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<DensityPlane>();
            if (!p->create(kSize, kSize)) return false;
            // Ink everywhere (no run of 16 empty pixels to skip): the blend's worst case.
            uint8_t* d = p->data;
            for (size_t k = 0; k < p->byteSize(); k += 4) {
                const uint32_t r = rng() | 0x01010101u;
                __builtin_memcpy(d + k, &r, 4);
            }
            passes.push_back(BlendPass{p.get(), uint32_t(rng() & 0xffffffu), 1 + int(rng() % 128)});
            planes.push_back(std::move(p));
        }
        layers = n;
        return true;
    }
};

Stack& stack()
{
    static Stack s;
    return s;
}

void setCounters(benchmark::State& state, int64_t pixels, int layers)
{
    state.counters["threads"] = machinePool().threads();
    state.SetItemsProcessed(state.iterations() * pixels * layers);  // pixel-layers
    state.SetBytesProcessed(state.iterations() * pixels * (layers + 4));
    state.counters["layers"] = layers;
}

void BM_ComposeFull(benchmark::State& state)
{
    const int n = int(state.range(0));
    Stack& s = stack();
    if (!s.ensure(n)) {
        state.SkipWithError("out of memory");
        return;
    }
    for (auto _ : state) {
        composePasses(s.composite, Rect{0, 0, kSize, kSize}, 0x00ffffff, s.passes.data(), n);
        benchmark::DoNotOptimize(s.composite.pixels);
    }
    setCounters(state, int64_t(kSize) * kSize, n);
}

void BM_ComposeRect128(benchmark::State& state)
{
    const int n = int(state.range(0));
    Stack& s = stack();
    if (!s.ensure(n)) {
        state.SkipWithError("out of memory");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // Walk the rectangle around so that it is not always warm in cache.
        const Rect r{(i * 389) % (kSize - 128), (i * 173) % (kSize - 128), 128, 128};
        ++i;
        composePasses(s.composite, r, 0x00ffffff, s.passes.data(), n);
        benchmark::DoNotOptimize(s.composite.pixels);
    }
    setCounters(state, 128 * 128, n);
}

// Read every plane row (through const rows, which mark nothing) and write every composite row,
// nothing else, in the same row-by-row order as the blend, over the rows of band.
void readAndFill(Stack& s, int n, const Rect& band, std::atomic<uint64_t>& sink)
{
    __m128i acc = _mm_setzero_si128();
    const __m128i bk = _mm_set1_epi32(0x00ffffff);
    for (int32_t y = band.y; y < band.bottom(); ++y) {
        uint32_t* row = s.composite.row(y);
        for (int32_t x = 0; x < kSize; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), bk);
        for (int i = 0; i < n; ++i) {
            const DensityPlane& plane = *s.planes[size_t(i)];
            const uint8_t* d = plane.row(y);
            for (int32_t x = 0; x < kSize; x += 16)
                acc = _mm_or_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x)));
        }
    }
    sink += uint64_t(_mm_cvtsi128_si64(acc));
}

// The bandwidth bound on one thread, or (allCores) on every core in the bands composePasses uses
// (machinePool()): the peer of BM_ComposeFull, which runs on every core too.
void bandwidthBaseline(benchmark::State& state, bool allCores)
{
    const int n = int(state.range(0));
    Stack& s = stack();
    if (!s.ensure(n)) {
        state.SkipWithError("out of memory");
        return;
    }
    const Rect whole{0, 0, kSize, kSize};
    std::atomic<uint64_t> sink{0};
    for (auto _ : state) {
        if (allCores)
            forEachBand(whole, int64_t(n) + 1, [&](const Rect& band) { readAndFill(s, n, band, sink); });
        else
            readAndFill(s, n, whole, sink);
        benchmark::DoNotOptimize(s.composite.pixels);
    }
    benchmark::DoNotOptimize(sink.load());
    setCounters(state, int64_t(kSize) * kSize, n);
    if (!allCores) state.counters["threads"] = 1;
}

void BM_BandwidthBaseline(benchmark::State& state)
{
    bandwidthBaseline(state, false);
}

void BM_BandwidthBaselineAllCores(benchmark::State& state)
{
    bandwidthBaseline(state, true);
}

// The kernels alone on one warm row, for comparing the instruction sets.
void BM_BlendRowKernel(benchmark::State& state)
{
    const BlendRowFn fns[] = {blendRowScalar, blendRowSse2, blendRowAvx2};
    const int which = int(state.range(0));
    if (which == 2 && !simdKernels().avx2) {
        state.SkipWithError("no AVX2");
        return;
    }
    std::vector<uint32_t> row(4096, 0x00ffffff);
    std::vector<uint8_t> dens(4096);
    std::mt19937 rng(2);
    for (auto& d : dens) d = uint8_t(rng() | 1);
    for (auto _ : state) {
        fns[which](row.data(), dens.data(), 4096, 0x336699, 100);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * 4096);
    state.SetLabel(which == 0 ? "scalar" : which == 1 ? "sse2" : "avx2");
}

}  // namespace

// Grouped by layer count so that each set of planes is built once.
BENCHMARK(BM_ComposeFull)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandwidthBaseline)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandwidthBaselineAllCores)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeRect128)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ComposeFull)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandwidthBaseline)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandwidthBaselineAllCores)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeRect128)->Arg(10)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ComposeFull)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandwidthBaseline)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandwidthBaselineAllCores)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeRect128)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BlendRowKernel)->DenseRange(0, 2);
