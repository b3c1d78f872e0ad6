// GIF encoding of 100 frames of 1000 x 1000 palette indices (a drawing that changes from frame to
// frame, 256 levels): the program's LZW writer next to giflib's encoder, both into memory.
#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "formats/byte_sink.h"
#include "formats/gif_writer.h"

namespace {

// Encodes the same index frames with both encoders and reports output size and rates. frames()
// makes the indices once. The own writer runs gifBegin, one gifFrame per picture and gifEnd on a
// MemorySink, while the giflib benchmark goes through the matching library calls, with writeMem
// collecting the output in a MemOut.
constexpr int kSide = 1000;
constexpr int kFrames = 100;

// Paper with a few soft-edged strokes that move a little in every frame.
const std::vector<std::vector<uint8_t>>& frames()
{
    static std::vector<std::vector<uint8_t>> f = [] {
        std::vector<std::vector<uint8_t>> out(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            std::vector<uint8_t>& px = out[size_t(i)];
            px.assign(size_t(kSide) * kSide, 0);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    int d = (x + 3 * y + i * 7) % 250;
                    // The 4000 keeps the left side positive, as 3 * x - y can fall to -999 and %
                    // would then give a negative result.
                    int e = (3 * x - y + 4000 + i * 5) % 330;
                    // The first family fades from 255 to 35 over 12 pixels and wins where the two
                    // cross; the second fades from 200 to 50 over 6.
                    int v = d < 12 ? 255 - d * 20 : (e < 6 ? 200 - e * 30 : 0);
                    px[size_t(y) * kSide + x] = uint8_t(v < 0 ? 0 : v);
                }
        }
        return out;
    }();
    return f;
}

void BM_GifWriteOwn(benchmark::State& state)
{
    const auto& f = frames();
    size_t bytes = 0;
    // One encoder serves all frames and passes, so its construction is not timed.
    GifLzwEncoder lzw;
    for (auto _ : state) {
        MemorySink sink;
        // Reserves 64 MiB up front to keep reallocation and copying out of the encoding; the
        // giflib benchmark does the same.
        sink.bytes.reserve(64 << 20);
        gifBegin(sink, kSide, kSide, 0, 0, 0xffffff);
        for (const auto& px : f) gifFrame(sink, lzw, px.data(), kSide, kSide, 10, 0);
        gifEnd(sink);
        bytes = sink.bytes.size();
    }
    state.counters["output_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrames * kSide * kSide);
}
BENCHMARK(BM_GifWriteOwn)->Unit(benchmark::kMillisecond);

struct MemOut {
    std::vector<uint8_t> bytes;
};

int writeMem(GifFileType* gif, const GifByteType* data, int n)
{
    // UserData is the first argument of EGifOpen, here the MemOut of the current pass.
    auto* m = static_cast<MemOut*>(gif->UserData);
    m->bytes.insert(m->bytes.end(), data, data + n);
    // giflib takes a count other than the requested one as a write error.
    return n;
}

void BM_GifWriteGiflib(benchmark::State& state)
{
    const auto& f = frames();
    size_t bytes = 0;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t c = gifRampColour(i, 0, 0, 0xffffff);
        colours[i] = GifColorType{GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
    }
    for (auto _ : state) {
        MemOut out;
        out.bytes.reserve(64 << 20);
        int err = 0;
        GifFileType* gif = EGifOpen(&out, writeMem, &err);
        ColorMapObject* map = GifMakeMapObject(256, colours);
        // Must come before the screen descriptor, because the version is written along with it.
        // The graphics control extension needs GIF89a.
        EGifSetGifVersion(gif, true);
        EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
        for (const auto& px : f) {
            GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            // A graphics control block applies to the image that follows it, so it goes out before
            // the image descriptor.
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
            EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
            for (int y = 0; y < kSide; ++y)
                EGifPutLine(gif, const_cast<GifPixelType*>(px.data() + size_t(y) * kSide), kSide);
        }
        // Writes the trailer and frees gif, so the size is taken only afterwards. The colour map
        // was copied by the library and is freed separately.
        EGifCloseFile(gif, &err);
        GifFreeMapObject(map);
        bytes = out.bytes.size();
    }
    state.counters["output_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrames * kSide * kSide);
}
BENCHMARK(BM_GifWriteGiflib)->Unit(benchmark::kMillisecond);

}  // namespace
