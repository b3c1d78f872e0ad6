/*
 * Times the density plane operations: union and subtraction of a 256 x 256 rectangle, zero-run
 * sizing, encoding and decoding of a whole 4000 x 4000 plane, and a scaled merge of two such
 * planes. Planes are filled from fixed seeds before the timed loop, so runs see the same starting
 * bytes. The union, subtraction and merge work in place, so each iteration starts from the
 * destination the previous one left. The zero-run benchmarks run once on an empty plane and once
 * on a half-inked one.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/density_plane.h"
#include "core/plane_kernels.h"

namespace {

DensityPlane makePlane(int w, int h, unsigned seed, int inkPercent)
{
    DensityPlane p;
    if (!p.create(w, h)) return p;
    std::mt19937 rng(seed);
    // Draws of 0 to 99 are compared with inkPercent: 0 leaves every byte zero, 50 inks about half
    // of them, scattered. Ink is 1 to 255, so an inked byte never counts as empty.
    for (size_t i = 0; i < p.byteSize(); ++i)
        p.data[i] = static_cast<int>(rng() % 100) < inkPercent ? static_cast<uint8_t>(1 + rng() % 255) : 0;
    return p;
}

// Half inked: the left half of every row holds ink, as a wide stroke would.
DensityPlane makeHalfInked(int w, int h)
{
    DensityPlane p;
    if (!p.create(w, h)) return p;
    // The loop below writes only the left half; the right half has to be zero to form the long
    // empty run of each row.
    p.clear();
    std::mt19937 rng(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) p.row(y)[x] = static_cast<uint8_t>(1 + rng() % 255);
    return p;
}

void unionRect(benchmark::State& state)
{
    DensityPlane dst = makePlane(1024, 1024, 1, 50), src = makePlane(1024, 1024, 2, 50);
    for (auto _ : state) {
        dst.unionRectAligned(src, 301, 257, 256, 256);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * 256);
}
BENCHMARK(unionRect);

void subtractRect(benchmark::State& state)
{
    DensityPlane dst = makePlane(1024, 1024, 1, 50), src = makePlane(1024, 1024, 2, 50);
    for (auto _ : state) {
        dst.subtractRectAligned(src, 301, 257, 256, 256);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * 256);
}
BENCHMARK(subtractRect);

// The scalar reference of the union, for comparison with the vector kernel.
void unionRectScalar(benchmark::State& state)
{
    DensityPlane dst = makePlane(1024, 1024, 1, 50), src = makePlane(1024, 1024, 2, 50);
    for (auto _ : state) {
        // Columns 301 to 556 widened outward to multiples of 4 become 300 to 559, hence the offset
        // 300 and the 260 bytes per row.
        for (int y = 257; y < 257 + 256; ++y) unionBytesScalar(dst.row(y) + 300, src.row(y) + 300, 260);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * 256);
}
BENCHMARK(unionRectScalar);

void zeroRunEncode(benchmark::State& state, bool inked)
{
    DensityPlane p = inked ? makeHalfInked(4000, 4000) : makePlane(4000, 4000, 0, 0);
    const Rect r{0, 0, 4000, 4000};
    // The sizing pass gives the exact buffer length for this rectangle and stays outside the
    // timing.
    std::vector<uint8_t> out(p.zeroRunSize(r));
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.zeroRunEncode(r, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4000 * 4000);
    state.counters["encodedBytes"] = static_cast<double>(out.size());
}
BENCHMARK_CAPTURE(zeroRunEncode, empty, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zeroRunEncode, halfInked, true)->Unit(benchmark::kMillisecond);

void zeroRunSize(benchmark::State& state, bool inked)
{
    DensityPlane p = inked ? makeHalfInked(4000, 4000) : makePlane(4000, 4000, 0, 0);
    for (auto _ : state) benchmark::DoNotOptimize(p.zeroRunSize({0, 0, 4000, 4000}));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4000 * 4000);
}
BENCHMARK_CAPTURE(zeroRunSize, empty, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zeroRunSize, halfInked, true)->Unit(benchmark::kMillisecond);

void zeroRunDecode(benchmark::State& state, bool inked)
{
    DensityPlane p = inked ? makeHalfInked(4000, 4000) : makePlane(4000, 4000, 0, 0);
    const Rect r{0, 0, 4000, 4000};
    std::vector<uint8_t> enc(p.zeroRunSize(r));
    // Encoded once up front, so the loop times decoding alone.
    p.zeroRunEncode(r, enc.data());
    DensityPlane q;
    q.create(4000, 4000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(q.zeroRunDecode(r, enc.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4000 * 4000);
}
BENCHMARK_CAPTURE(zeroRunDecode, empty, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zeroRunDecode, halfInked, true)->Unit(benchmark::kMillisecond);

void mergeScaled(benchmark::State& state)
{
    DensityPlane dst = makePlane(4000, 4000, 1, 50), src = makePlane(4000, 4000, 2, 50);
    for (auto _ : state) {
        dst.mergeScaled(src, 100);
        benchmark::ClobberMemory();
    }
    // Counts the bytes of one plane per iteration, although both dst and src take part.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dst.byteSize()));
}
BENCHMARK(mergeScaled)->Unit(benchmark::kMillisecond);

}  // namespace
