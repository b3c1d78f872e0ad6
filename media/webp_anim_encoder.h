#pragma once
// The animated WebP encoder of the animation outputs: lossless or lossy with a quality, alpha
// kept, a loop count. The first frame is whole; each later one is the rectangle that changed since
// the frame before it, kept over that frame and encoded twice — replacing the rectangle, and
// (opaque pictures) blended over it with the unchanged pixels transparent — of which the smaller
// is kept. The frames of a batch are encoded at once on the machine's threads and joined into the
// file by libwebp's muxer.
#include <memory>

#include "anim/anim_output.h"

class ByteSink;

class WebPAnimationEncoder final : public AnimEncoder {
public:
    // The file's bytes go to sink when finished.
    WebPAnimationEncoder(ByteSink& sink, const AnimOutputSettings& settings);
    ~WebPAnimationEncoder() override;
    AnimStatus begin(const AnimFrameSize& size, int frameCount, int slots) override;
    AnimStatus frames(const uint8_t* const* pixels, int firstSlot, int count) override;
    AnimStatus finish() override;

private:
    struct State;
    ByteSink& sink_;
    AnimOutputSettings settings_;
    std::unique_ptr<State> state_;
};
