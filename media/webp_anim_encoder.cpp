#include "media/webp_anim_encoder.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>

#include "formats/byte_sink.h"

namespace {

constexpr int kMillisecondsPerSecond = 1000;
// The encoder's effort (0 fast .. 6 small) and, lossless, the effort of its search (quality).
constexpr int kWebPMethod = 4;
constexpr float kLosslessEffort = 75.0f;
constexpr int kNoKeyFrames = 1 << 30;

struct AnimEncoderFree {
    void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

}  // namespace

struct WebPAnimationEncoder::State {
    std::unique_ptr<WebPAnimEncoder, AnimEncoderFree> encoder;
    WebPConfig config;
    AnimFrameSize size;
    int64_t frame = 0;  // frames added so far
    int fps = 10;

    // Frame n starts at n * 1000 / fps milliseconds, so the delays do not drift.
    int timestamp(int64_t n) const { return int(n * kMillisecondsPerSecond / fps); }
};

WebPAnimationEncoder::WebPAnimationEncoder(ByteSink& sink, const AnimOutputSettings& settings)
    : sink_(sink), settings_(settings)
{
}

WebPAnimationEncoder::~WebPAnimationEncoder() = default;

AnimStatus WebPAnimationEncoder::begin(const AnimFrameSize& size, int, int)
{
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.size = size;
    s.fps = std::clamp(settings_.fps, 1, 60);
    if (!WebPConfigInit(&s.config)) return AnimStatus::EncoderFailed;
    s.config.lossless = settings_.lossless ? 1 : 0;
    s.config.quality = settings_.lossless ? kLosslessEffort : float(std::clamp(settings_.quality, 0, 100));
    s.config.method = kWebPMethod;
    s.config.thread_level = 1;
    if (!WebPValidateConfig(&s.config)) return AnimStatus::EncoderFailed;
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) return AnimStatus::EncoderFailed;
    options.anim_params.loop_count = std::max(settings_.plays, 0);
    options.anim_params.bgcolor = 0;
    // No key frames: every frame is tried against the one before it only, which is faster and, for
    // drawings that change a part at a time, smaller.
    options.kmax = kNoKeyFrames;
    options.kmin = kNoKeyFrames - 1;
    s.encoder.reset(WebPAnimEncoderNew(size.width, size.height, &options));
    return s.encoder ? AnimStatus::Done : AnimStatus::OutOfMemory;
}

AnimStatus WebPAnimationEncoder::frames(const uint8_t* const* pixels, int count)
{
    State& s = *state_;
    for (int i = 0; i < count; ++i) {
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) return AnimStatus::EncoderFailed;
        picture.use_argb = 1;
        picture.width = s.size.width;
        picture.height = s.size.height;
        const int stride = int(s.size.stride());
        const int imported = s.size.channels == 4 ? WebPPictureImportRGBA(&picture, pixels[i], stride)
                                                  : WebPPictureImportRGB(&picture, pixels[i], stride);
        if (!imported) {
            WebPPictureFree(&picture);
            return AnimStatus::OutOfMemory;
        }
        const int ok = WebPAnimEncoderAdd(s.encoder.get(), &picture, s.timestamp(s.frame), &s.config);
        const bool memory = picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY;
        WebPPictureFree(&picture);
        if (!ok) return memory ? AnimStatus::OutOfMemory : AnimStatus::EncoderFailed;
        ++s.frame;
    }
    return AnimStatus::Done;
}

AnimStatus WebPAnimationEncoder::finish()
{
    State& s = *state_;
    // The end of the last frame.
    if (!WebPAnimEncoderAdd(s.encoder.get(), nullptr, s.timestamp(s.frame), nullptr))
        return AnimStatus::EncoderFailed;
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(s.encoder.get(), &data)) return AnimStatus::EncoderFailed;
    const bool written = sink_.write(data.bytes, data.size);
    WebPDataClear(&data);
    return written ? AnimStatus::Done : AnimStatus::WriteFailed;
}
