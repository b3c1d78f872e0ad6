// The four view samplers filling a 1920 x 1080 window buffer from a composite large enough that the
// window never leaves the picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "core/image32.h"
#include "core/sampler.h"

namespace {

// Times each sampler on one shared pair of images. buffers() builds a noise source and a window on
// its first call, and every benchmark then overwrites that same window in full. The range argument
// is a zoom in percent: the scaled samplers take it directly, the rotated ones through
// rotation30(). After its loop each benchmark calls report(), which turns the iteration count into
// rates.
constexpr int32_t kWinW = 1920, kWinH = 1080;
// Large enough that the window never leaves the picture at 25 % (7680 x 4320), and not a power of two
// wide, as a real document rarely is.
constexpr int32_t kSrcW = 8000, kSrcH = 4500;

struct Buffers {
    Image32 source, window;
    Buffers()
    {
        source.create(kSrcW, kSrcH);
        window.create(kWinW, kWinH);
        std::mt19937 rng(3);
        // The fixed seed gives the same noise in every run. rng() yields full 32-bit values, so
        // the top byte of a pixel is random too.
        for (size_t i = 0; i < source.pixelCount(); ++i) source.pixels[i] = rng();
    }
};

Buffers& buffers()
{
    static Buffers b;
    return b;
}

SampleOrigin centred()
{
    // Pairs source point 4000, 2250 with window point 960, 540. Unrotated at 25 %, the window
    // reaches 960 * 4 = 3840 source pixels to either side, columns 160 to 7840.
    return SampleOrigin{kSrcW / 2, kSrcH / 2, kWinW / 2, kWinH / 2};
}

void report(benchmark::State& state)
{
    // Items are window pixels, 2,073,600 per iteration. The kIsRate counter is divided by the
    // measured time, which makes frames per second of the iterations.
    state.SetItemsProcessed(state.iterations() * int64_t(kWinW) * kWinH);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_NearestScaled(benchmark::State& state)
{
    Buffers& b = buffers();
    const int zoom = int(state.range(0));
    for (auto _ : state) {
        sampleNearestScaled(b.window, b.source, Rect{0, 0, kWinW, kWinH}, centred(), zoom, false, 0xb4b4b4);
        benchmark::DoNotOptimize(b.window.pixels);
    }
    report(state);
}

void BM_AreaScaled(benchmark::State& state)
{
    Buffers& b = buffers();
    const int zoom = int(state.range(0));
    for (auto _ : state) {
        sampleAreaScaled(b.window, b.source, Rect{0, 0, kWinW, kWinH}, centred(), zoom, false, 0xb4b4b4);
        benchmark::DoNotOptimize(b.window.pixels);
    }
    report(state);
}

SampleRotation rotation30(int zoom)
{
    const double a = -30.0 * 3.14159265358979323846 / 180.0;
    // The last value is the inverse of the zoom: 4 at 25 %, 1 at 100 %, a third at 300 %.
    return SampleRotation{std::cos(a), std::sin(a), 100.0 / zoom};
}

void BM_NearestRotated30(benchmark::State& state)
{
    Buffers& b = buffers();
    // Worked out before the loop, so the sine and cosine are not timed.
    const SampleRotation rot = rotation30(int(state.range(0)));
    for (auto _ : state) {
        sampleNearestRotated(b.window, b.source, Rect{0, 0, kWinW, kWinH}, centred(), rot, false, 0xb4b4b4);
        benchmark::DoNotOptimize(b.window.pixels);
    }
    report(state);
}

void BM_BilinearRotated30(benchmark::State& state)
{
    Buffers& b = buffers();
    const SampleRotation rot = rotation30(int(state.range(0)));
    for (auto _ : state) {
        sampleBilinearRotated(b.window, b.source, Rect{0, 0, kWinW, kWinH}, centred(), rot, false, 0xb4b4b4);
        benchmark::DoNotOptimize(b.window.pixels);
    }
    report(state);
}

}  // namespace

BENCHMARK(BM_NearestScaled)->Arg(25)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaScaled)->Arg(25)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestRotated30)->Arg(25)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearRotated30)->Arg(25)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
