// Animated GIF output of a document with 100 frame layers of 1000 x 1000 over one background:
// composition, index conversion and LZW, into memory; at full size and reduced to 50 %.
#include <benchmark/benchmark.h>

#include <memory>

#include "anim/gif_output.h"
#include "core/document.h"
#include "formats/byte_sink.h"

namespace {

constexpr int kSide = 1000;
constexpr int kFrames = 100;

// The document is built on the first call and shared by every later run, so its cost stays outside
// the timed loop.
Document& animation()
{
    static std::unique_ptr<Document> doc = [] {
        auto d = std::make_unique<Document>();
        if (!d->create(kSide, kSide, false)) return d;
        Layer* bg = d->appendLayer(false);
        bg->setRole(LayerRoleBackground);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) bg->plane.row(y)[x] = (x % 200 < 3 || y % 200 < 3) ? 120 : 0;
        for (int i = 0; i < kFrames; ++i) {
            Layer* l = d->appendLayer(false);
            if (!l) break;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    // Draws slanted bands that fade over 12 pixels: dd 0 gives 255, dd 11 gives
                    // 35, and from 12 on the pixel is empty. Adding i * 7 shifts the bands 7
                    // pixels to the left per frame, so neighbouring frames differ.
                    int dd = (x + 3 * y + i * 7) % 250;
                    l->plane.row(y)[x] = uint8_t(dd < 12 ? 255 - dd * 20 : 0);
                }
        }
        return d;
    }();
    return *doc;
}

void BM_AnimatedGifOutput(benchmark::State& state)
{
    Document& doc = animation();
    GifOutputSettings s;
    s.scale = int(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        MemorySink sink;
        // Reserving 32 MiB up front keeps the buffer from being regrown while the output stays
        // below that size.
        sink.bytes.reserve(32 << 20);
        writeAnimatedGif(sink, doc, s, {});
        bytes = sink.bytes.size();
    }
    state.counters["output_bytes"] = double(bytes);
    // One item is one frame, so the reported rate reads as frames per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_AnimatedGifOutput)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
