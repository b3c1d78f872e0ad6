// The animation test's playback at 30 fps: a document of 100 frame layers with 5 background layers
// among them, played for a few seconds on the real worker while a consumer takes each picture as
// the window would. Reported: the frames shown per second, the worst interval between two shown
// frames, the worst time to draw one, and the memory the player holds (its buffers, and the growth
// of the process's resident memory while it plays).
//
// BM_Player/1000 runs by default. BM_Player/9000 needs about 8.2 GB for the document alone and runs
// only with LINETTA_BENCH_HUGE=1 in the environment.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "anim/animation_player.h"
#include "core/document.h"

namespace {

constexpr int kFrames = 100;
constexpr int kBackgrounds = 5;
constexpr int kFps = 30;
constexpr auto kPlayTime = std::chrono::seconds(4);

using Clock = std::chrono::steady_clock;

size_t residentBytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return size_t(resident) * size_t(::sysconf(_SC_PAGESIZE));
}

// Bottom to top: a background before every 20 frames; each frame a moving diagonal band, each
// background a grid.
std::unique_ptr<Document> makeAnimation(int side)
{
    auto d = std::make_unique<Document>();
    if (!d->create(side, side, false)) return nullptr;
    for (int i = 0; i < kFrames; ++i) {
        if (i % (kFrames / kBackgrounds) == 0) {
            Layer* bg = d->appendLayer(false);
            if (!bg) return nullptr;
            bg->setRole(LayerRoleBackground);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) bg->plane.row(y)[x] = (x % 100 < 2 || y % 100 < 2) ? 90 : 0;
        }
        Layer* l = d->appendLayer(false);
        if (!l) return nullptr;
        for (int y = 0; y < side; ++y) {
            uint8_t* row = l->plane.row(y);
            for (int x = 0; x < side; ++x) {
                const int band = (x + y + i * side / kFrames) % (side / 4);
                row[x] = uint8_t(band < 16 ? 255 : 0);
            }
        }
    }
    d->select(d->layerCount() - 1);
    return d;
}

void BM_Player(benchmark::State& state)
{
    const int side = int(state.range(0));
    if (side > 4096 && !std::getenv("LINETTA_BENCH_HUGE")) {
        state.SkipWithError("set LINETTA_BENCH_HUGE=1 to play a 9000 x 9000 document");
        return;
    }
    std::unique_ptr<Document> doc = makeAnimation(side);
    if (!doc) {
        state.SkipWithError("the document does not fit in memory");
        return;
    }
    PlayerSettings settings;
    settings.fps = kFps;
    settings.scale = 0;
    for (auto _ : state) {
        const size_t residentBefore = residentBytes();
        AnimationPlayer player;
        if (!player.prepare(*doc, settings.scale)) {
            state.SkipWithError("no display could be made");
            return;
        }
        std::mutex mutex;
        std::vector<Clock::time_point> shown;
        shown.reserve(1024);
        std::atomic<uint32_t> sink{0};
        const auto begin = Clock::now();
        player.play(settings, [&] {
            std::lock_guard<std::mutex> lock(mutex);
            shown.push_back(Clock::now());
        });
        // The window's side: take the latest picture and read it, as a repaint would.
        while (Clock::now() - begin < kPlayTime) {
            const Image32& im = player.picture();
            uint32_t sum = 0;
            for (size_t i = 0; i < im.pixelCount(); i += 997) sum += im.pixels[i];
            sink += sum;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        player.stop();
        const size_t residentPlaying = residentBytes();
        benchmark::DoNotOptimize(sink.load());

        // Steady state: from the second shown frame on (the first picture is drawn at once).
        double worstGap = 0;
        for (size_t i = 2; i < shown.size(); ++i)
            worstGap = std::max(worstGap,
                                std::chrono::duration<double, std::milli>(shown[i] - shown[i - 1]).count());
        const double seconds =
            shown.size() > 2 ? std::chrono::duration<double>(shown.back() - shown[1]).count() : 0;
        state.counters["shown_fps"] = seconds > 0 ? double(shown.size() - 2) / seconds : 0;
        state.counters["worst_gap_ms"] = worstGap;
        state.counters["display_px"] = double(player.display().width);
        state.counters["player_MB"] = double(player.memoryBytes()) / (1 << 20);
        state.counters["rss_growth_MB"] =
            double(residentPlaying - std::min(residentPlaying, residentBefore)) / (1 << 20);
        state.counters["document_MB"] = double(residentBefore) / (1 << 20);

        // The worst time to draw one frame, over every frame once.
        player.start(settings);
        double worstDraw = 0;
        for (int i = 0; i < kFrames + 1; ++i) {
            const auto t = Clock::now();
            player.showNext();
            worstDraw =
                std::max(worstDraw, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        }
        state.counters["worst_draw_ms"] = worstDraw;
    }
}

BENCHMARK(BM_Player)->Arg(1000)->Arg(9000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
