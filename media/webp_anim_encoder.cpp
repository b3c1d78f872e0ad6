/*
 * Encodes each frame of an animation as a WebP picture of its own and joins them with the mux
 * library. frames() encodes a batch in parallel, each frame against the source pixels of the one
 * before, and keeps the batch's last frame as the reference for the next batch. finish() adds
 * position, duration and blending, assembles the file in memory and writes it with a single call.
 * Until then the sink receives nothing and all encoded frames stay in memory. begin() must come
 * first, since it creates the shared state.
 */
#include "media/webp_anim_encoder.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "anim/changed_rect.h"
#include "core/thread_pool.h"
#include "formats/byte_sink.h"

namespace {

constexpr int kMillisecondsPerSecond = 1000;
// The encoder's effort (0 fast .. 6 small) and, lossless, the effort of its search (quality).
constexpr int kWebPMethod = 4;
constexpr float kLosslessEffort = 75.0f;

struct MuxFree {
    void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

// One encoded frame, placed on the canvas.
struct EncodedFrame {
    std::vector<uint8_t> bytes;
    int x = 0, y = 0;
    bool blend = false;
    // Pool workers return no status, so they leave it here; memory tells a lack of memory from
    // other failures.
    bool failed = false, memory = false;
};

// The rectangle grown to even offsets, which is all that the format can place.
Rect evenOrigin(Rect r)
{
    // The sizes must grow before the offsets lose their low bit. x = 5, w = 3 covers columns 5 to
    // 7 and becomes x = 4, w = 4, still ending at 7; in the other order the last column would be
    // cut off.
    r.w += r.x & 1;
    r.h += r.y & 1;
    r.x &= ~1;
    r.y &= ~1;
    return r;
}

// Encodes w x h pixels (RGB or RGBA rows at stride) into a WebP file; false sets e's reason.
bool encodePicture(const WebPConfig& config, const uint8_t* pixels, int w, int h, int channels, int stride,
                   std::vector<uint8_t>& out, EncodedFrame& e)
{
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return e.failed = true, false;
    // Makes the import keep ARGB pixels, which lossless coding needs; lossy coding converts them
    // to YUV itself.
    picture.use_argb = 1;
    picture.width = w;
    picture.height = h;
    const int imported = channels == 4 ? WebPPictureImportRGBA(&picture, pixels, stride)
                                       : WebPPictureImportRGB(&picture, pixels, stride);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok = imported && WebPEncode(&config, &picture);
    if (!ok) {
        e.failed = true;
        // A failed import is reported as a lack of memory.
        e.memory = !imported || picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY;
    } else {
        // Caught here because this runs inside a pool task; the failure travels in e, and the
        // writer and picture below are still freed.
        try {
            out.assign(writer.mem, writer.mem + writer.size);
        } catch (const std::bad_alloc&) {
            e.failed = e.memory = true;
        }
    }
    WebPMemoryWriterClear(&writer);
    WebPPictureFree(&picture);
    return !e.failed;
}

}  // namespace

// encode() is const and writes only to the frame it is given, so the workers of a batch can share
// one State.
struct WebPAnimationEncoder::State {
    WebPConfig config;
    AnimFrameSize size;
    std::vector<EncodedFrame> frames;
    std::vector<uint8_t> previous;  // the last frame of the batch before
    int fps = 10;

    // Frame n starts at n * 1000 / fps milliseconds, so the delays do not drift.
    int timestamp(int64_t n) const { return int(n * kMillisecondsPerSecond / fps); }

    void encode(const uint8_t* pixels, const uint8_t* before, EncodedFrame& e) const;
};

// The frame whole when nothing comes before it; otherwise its changed rectangle, replacing, and
// for opaque pictures also blended with the unchanged pixels transparent, the smaller kept.
void WebPAnimationEncoder::State::encode(const uint8_t* pixels, const uint8_t* before, EncodedFrame& e) const
{
    const int ch = size.channels, stride = int(size.stride());
    Rect r{0, 0, size.width, size.height};
    if (before) r = evenOrigin(changedRect(before, pixels, size.width, size.height, ch));
    e.x = int(r.x);
    e.y = int(r.y);
    const uint8_t* origin = pixels + size_t(r.y) * size_t(stride) + size_t(r.x) * size_t(ch);
    if (!encodePicture(config, origin, r.w, r.h, ch, stride, e.bytes, e)) return;
    // Blending can only draw over the canvas, not make it more transparent, so pictures with alpha
    // keep the replacing form.
    if (!before || ch != 3) return;
    std::vector<uint8_t> holes;
    try {
        holes.resize(size_t(r.w) * size_t(r.h) * 4);
    } catch (const std::bad_alloc&) {
        return;  // the replacing frame stands
    }
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* now = origin + size_t(y) * size_t(stride);
        // Both frames have the same layout, so the offset of a row in the new frame finds the same
        // row in the old one.
        const uint8_t* then = before + (now - pixels);
        uint8_t* dst = holes.data() + size_t(y) * size_t(r.w) * 4;
        for (int x = 0; x < r.w; ++x, now += 3, then += 3, dst += 4) {
            const bool same = std::memcmp(now, then, 3) == 0;
            std::memcpy(dst, now, 3);
            dst[3] = same ? 0 : 255;
        }
    }
    // The second attempt has its own result, so its failure does not mark e, which already holds a
    // usable frame. On equal size the replacing frame stays.
    EncodedFrame blended;
    std::vector<uint8_t> bytes;
    if (encodePicture(config, holes.data(), r.w, r.h, 4, r.w * 4, bytes, blended) &&
        bytes.size() < e.bytes.size()) {
        e.bytes.swap(bytes);
        e.blend = true;
    }
}

WebPAnimationEncoder::WebPAnimationEncoder(ByteSink& sink, const AnimOutputSettings& settings)
    : sink_(sink), settings_(settings)
{
}

WebPAnimationEncoder::~WebPAnimationEncoder() = default;

AnimStatus WebPAnimationEncoder::begin(const AnimFrameSize& size, int frameCount, int)
{
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.size = size;
    s.fps = std::clamp(settings_.fps, 1, 60);
    if (!WebPConfigInit(&s.config)) return AnimStatus::EncoderFailed;
    s.config.lossless = settings_.lossless ? 1 : 0;
    // In lossless mode this field means search effort, not fidelity, so the user's quality is left
    // out.
    s.config.quality = settings_.lossless ? kLosslessEffort : float(std::clamp(settings_.quality, 0, 100));
    s.config.method = kWebPMethod;
    if (!WebPValidateConfig(&s.config)) return AnimStatus::EncoderFailed;
    try {
        s.frames.reserve(size_t(frameCount));
        // Sized once here, so that frames() can copy into it without allocating.
        s.previous.resize(size.bytes());
    } catch (const std::bad_alloc&) {
        return AnimStatus::OutOfMemory;
    }
    return AnimStatus::Done;
}

AnimStatus WebPAnimationEncoder::frames(const uint8_t* const* pixels, int, int count)
{
    State& s = *state_;
    // Count of frames from earlier batches, and so the index of this batch's first one.
    const size_t first = s.frames.size();
    try {
        s.frames.resize(first + size_t(count));
    } catch (const std::bad_alloc&) {
        return AnimStatus::OutOfMemory;
    }
    // The vector has its final size before the workers start; each fills its own element, and a
    // resize meanwhile would move them.
    machinePool().run(count, [&](int i) {
        // The first frame of all has no predecessor and is encoded whole. The first of a later
        // batch uses the saved copy, the others their neighbour in the batch: i = 2 is compared
        // with pixels[1].
        const uint8_t* before = i > 0 ? pixels[i - 1] : (first > 0 ? s.previous.data() : nullptr);
        s.encode(pixels[i], before, s.frames[first + size_t(i)]);
    });
    for (size_t i = first; i < s.frames.size(); ++i)
        if (s.frames[i].failed)
            return s.frames[i].memory ? AnimStatus::OutOfMemory : AnimStatus::EncoderFailed;
    // Replaced only after the run, as the batch's first frame was compared with the old content.
    // count must be at least 1.
    std::memcpy(s.previous.data(), pixels[count - 1], s.size.bytes());
    return AnimStatus::Done;
}

AnimStatus WebPAnimationEncoder::finish()
{
    State& s = *state_;
    std::unique_ptr<WebPMux, MuxFree> mux(WebPMuxNew());
    if (!mux) return AnimStatus::OutOfMemory;
    WebPMuxAnimParams params;
    params.bgcolor = 0;
    // 0 means endless looping in WebP, and negative values are taken as 0 too.
    params.loop_count = std::max(settings_.plays, 0);
    if (WebPMuxSetCanvasSize(mux.get(), s.size.width, s.size.height) != WEBP_MUX_OK ||
        WebPMuxSetAnimationParams(mux.get(), &params) != WEBP_MUX_OK)
        return AnimStatus::EncoderFailed;
    for (size_t i = 0; i < s.frames.size(); ++i) {
        const EncodedFrame& e = s.frames[i];
        WebPMuxFrameInfo info;
        std::memset(&info, 0, sizeof info);
        info.bitstream.bytes = e.bytes.data();
        info.bitstream.size = e.bytes.size();
        info.x_offset = e.x;
        info.y_offset = e.y;
        // The difference of two rounded start times: at 30 fps the starts 0, 33, 66, 100 give 33,
        // 33 and 34 ms. A fixed 33 would reach 990 ms after 30 frames instead of 1000.
        info.duration = s.timestamp(int64_t(i) + 1) - s.timestamp(int64_t(i));
        info.id = WEBP_CHUNK_ANMF;
        // The canvas must survive each frame, because the next one may bring only its changed
        // rectangle.
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = e.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
        // The final 0 tells the mux not to copy the bitstream, so the bytes in s.frames must stay
        // unchanged until the assembly is done.
        const WebPMuxError pushed = WebPMuxPushFrame(mux.get(), &info, 0);
        if (pushed != WEBP_MUX_OK)
            return pushed == WEBP_MUX_MEMORY_ERROR ? AnimStatus::OutOfMemory : AnimStatus::EncoderFailed;
    }
    WebPData data;
    WebPDataInit(&data);
    const WebPMuxError assembled = WebPMuxAssemble(mux.get(), &data);
    if (assembled != WEBP_MUX_OK)
        return assembled == WEBP_MUX_MEMORY_ERROR ? AnimStatus::OutOfMemory : AnimStatus::EncoderFailed;
    const bool written = sink_.write(data.bytes, data.size);
    // The assembled buffer belongs to the caller and is freed whether or not the write succeeded.
    WebPDataClear(&data);
    return written ? AnimStatus::Done : AnimStatus::WriteFailed;
}
