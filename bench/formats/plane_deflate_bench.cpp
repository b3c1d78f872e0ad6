// One 9000 x 9000 layer record made the way the .lnt writer makes it (deflatePlane) against one
// libdeflate call over the whole plane, on one thread, with the compressed size as a counter:
//   Sparse: ink on 1 % of the plane as lines inside a 2200^2 box (a frame of an animation);
//   Band:   the same ink spread over the box's rows across the whole width;
//   Dense:  half-inked diagonal bands over the whole plane;
//   Empty:  no ink at all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "core/density_plane.h"
#include "formats/byte_sink.h"
#include "formats/layer_compress.h"
#include "formats/plane_deflate.h"

namespace {

constexpr int kSize = 9000;
enum Kind { Sparse, Band, Dense, Empty };

void drawLine(DensityPlane& p, double x0, double y0, double x1, double y1)
{
    const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const int x = int(x0 + (x1 - x0) * i / steps), y = int(y0 + (y1 - y0) * i / steps);
        for (int dy = -1; dy <= 1; ++dy)
            if (y + dy >= 0 && y + dy < p.height && x >= 1 && x + 2 < p.width)
                std::memset(p.span(y + dy, x - 1, 3), 255, 3);
    }
}

// About one pixel in a hundred as lines inside the w x h box at (bx, by).
void drawFigure(DensityPlane& p, int bx, int by, int w, int h)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double target = double(p.width) * p.height / 100.0;
    for (double inked = 0; inked < target;) {
        const double x0 = bx + u(rng) * w, y0 = by + u(rng) * h;
        const double x1 = bx + u(rng) * w, y1 = by + u(rng) * h;
        drawLine(p, x0, y0, x1, y1);
        inked += 3 * std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
    }
}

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
        if (kind == Sparse) drawFigure(*p, 2000, 2500, 2200, 2200);
        if (kind == Band) drawFigure(*p, 0, 2500, kSize, 2200);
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

}  // namespace

BENCHMARK(BM_PlaneOneCall)
    ->ArgName("kind")
    ->Arg(Sparse)
    ->Arg(Band)
    ->Arg(Dense)
    ->Arg(Empty)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneRecord)
    ->ArgName("kind")
    ->Arg(Sparse)
    ->Arg(Band)
    ->Arg(Dense)
    ->Arg(Empty)
    ->Unit(benchmark::kMillisecond);
