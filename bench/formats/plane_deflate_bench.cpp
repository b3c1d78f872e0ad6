// One 9000 x 9000 layer record made the way the .lnt writer makes it (deflatePlane) against one
// libdeflate call over the whole plane, on one thread, with the compressed size as a counter:
//   Sparse: ink on 1 % of the plane as lines inside a 2200^2 box (a frame of an animation);
//   Band:   the same ink spread over the box's rows across the whole width;
//   Dense:  half-inked diagonal bands over the whole plane;
//   Empty:  no ink at all.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>
#include <zlib.h>

#include "bench/sparse_ink.h"
#include "core/density_plane.h"
#include "formats/byte_sink.h"
#include "formats/layer_compress.h"
#include "formats/plane_deflate.h"

namespace {

constexpr int kSize = 9000;
enum Kind { Sparse, Band, Dense, Empty };

void drawBands(DensityPlane& p)
{
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = p.span(y, 0, p.width);
        for (int x = 0; x < p.width; ++x) {
            const int band = (x + y * 2 + 97) % 400;
            row[x] = band < 200 ? uint8_t(band < 20 ? band * 12 : 255 - ((x ^ y) & 15)) : 0;
        }
    }
}

const DensityPlane& plane(Kind kind)
{
    static std::unique_ptr<DensityPlane> planes[4];
    std::unique_ptr<DensityPlane>& p = planes[kind];
    if (!p) {
        p = std::make_unique<DensityPlane>();
        p->create(kSize, kSize);
        std::mt19937 rng(7);
        if (kind == Sparse) drawInkFigure(*p, rng, 2000, 2500, 2200, 2200);
        if (kind == Band) drawInkFigure(*p, rng, 0, 2500, kSize, 2200);
        if (kind == Dense) drawBands(*p);
    }
    return *p;
}

void BM_PlaneOneCall(benchmark::State& state)
{
    const DensityPlane& p = plane(Kind(state.range(0)));
    int64_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        size = deflateLayer(sink, p.row(0), p.byteSize());
    }
    state.counters["output_bytes"] = double(size);
}

void BM_PlaneRecord(benchmark::State& state)
{
    const DensityPlane& p = plane(Kind(state.range(0)));
    int64_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        size = deflatePlane(sink, p);
    }
    state.counters["output_bytes"] = double(size);
}

// Reading the record back with zlib, as the .lnt reader does, made either way (argument 2: 1 for
// deflatePlane, 0 for the one call).
void BM_PlaneInflate(benchmark::State& state)
{
    const DensityPlane& p = plane(Kind(state.range(0)));
    MemorySink sink;
    if (state.range(1))
        deflatePlane(sink, p);
    else
        deflateLayer(sink, p.row(0), p.byteSize());
    std::vector<uint8_t> out(p.byteSize());
    for (auto _ : state) {
        uLongf n = uLongf(out.size());
        if (uncompress(out.data(), &n, sink.bytes.data(), uLong(sink.bytes.size())) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlaneInflate)
    ->ArgNames({"kind", "record"})
    ->ArgsProduct({{Sparse, Empty}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void kinds(benchmark::internal::Benchmark* b)
{
    b->ArgName("kind")->Arg(Sparse)->Arg(Band)->Arg(Dense)->Arg(Empty)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_PlaneOneCall)->Apply(kinds);
BENCHMARK(BM_PlaneRecord)->Apply(kinds);
