/*
 * Writes the layer stack as an animated GIF in one pass from the bottom layer up. A background
 * layer replaces the plane held in the reducer; each frame layer is composed over that plane,
 * reduced, turned into palette indices and written at once, so one index buffer serves every
 * frame. The path variant wraps the sink variant and commits the file only when that succeeds.
 */
#include "anim/gif_output.h"

#include <algorithm>
#include <memory>
#include <new>

#include "anim/anim_frames.h"
#include "anim/gif_output_frames.h"
#include "core/document.h"
#include "formats/byte_sink.h"
#include "formats/gif_writer.h"

int gifOutputSize(int canvasSize, int scale)
{
    // 64-bit, because scale * size can exceed an int. 401 at 50 percent gives 200; a size of 1
    // gives 0, which is raised to 1.
    int v = int(int64_t(std::clamp(scale, 1, 100)) * canvasSize / 100);
    return v < 1 ? 1 : v;
}

int gifFrameDelay(int fps)
{
    // Whole hundredths, rounded down: 30 fps gives 3 and 60 gives 1.
    return 100 / std::clamp(fps, 1, 60);
}

bool writeAnimatedGif(ByteSink& sink, const Document& doc, const GifOutputSettings& in,
                      const std::function<void()>& progressStep, const std::atomic<bool>* stop)
{
    if (doc.width <= 0 || doc.height <= 0 || !hasFrameLayer(doc)) return false;
    const int scale = std::clamp(in.scale, 1, 100);
    const int shift = std::clamp(in.shift, 0, 7);
    const int w = gifOutputSize(doc.width, scale), h = gifOutputSize(doc.height, scale);
    FrameReducer reducer;
    if (!reducer.prepare(doc.width, doc.height, w, h)) return false;
    std::unique_ptr<uint8_t[]> indices(new (std::nothrow) uint8_t[size_t(w) * size_t(h)]);
    GifLzwEncoder lzw;
    if (!indices || !lzw.valid()) return false;
    if (!gifBegin(sink, w, h, shift, in.ink, in.paper)) return false;
    const int delay = gifFrameDelay(in.fps);
    for (const auto& layer : doc.layers) {
        if (stop && stop->load()) return false;
        const int role = layer->role();
        if (role == LayerRoleBackground) {
            reducer.background().copyFrom(layer->plane);
        } else if (role == LayerRoleFrame) {
            const DensityPlane* out = reducer.reduce(reducer.compose(layer->plane));
            if (!out) return false;
            for (int y = 0; y < h; ++y) {
                const uint8_t* src = out->row(y);
                uint8_t* dst = indices.get() + size_t(y) * size_t(w);
                // Keeps the top 8 - shift bits to match the palette of 256 >> shift colours: with
                // shift 4, density 255 becomes index 15.
                for (int x = 0; x < w; ++x) dst[x] = uint8_t(src[x] >> shift);
            }
            if (!gifFrame(sink, lzw, indices.get(), w, h, delay, shift)) return false;
        }
        if (progressStep) progressStep();
    }
    return gifEnd(sink);
}

bool writeAnimatedGif(const std::string& path, const Document& doc, const GifOutputSettings& settings,
                      const std::function<void()>& progressStep, const std::atomic<bool>* stop)
{
    // Checked before the file is opened, so that a refused document creates nothing.
    if (!hasFrameLayer(doc)) return false;
    FileSink file;
    if (!file.open(path)) return false;
    if (!writeAnimatedGif(file, doc, settings, progressStep, stop)) {
        file.abort();
        return false;
    }
    return file.commit();
}
