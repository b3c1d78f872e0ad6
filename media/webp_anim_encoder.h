#pragma once
// The animated WebP encoder of the animation outputs, through libwebp's animation encoder:
// lossless or lossy with a quality, alpha kept, a loop count.
#include <memory>

#include "anim/anim_output.h"

class ByteSink;

class WebPAnimationEncoder final : public AnimEncoder {
public:
    // The file's bytes go to sink when finished.
    WebPAnimationEncoder(ByteSink& sink, const AnimOutputSettings& settings);
    ~WebPAnimationEncoder() override;
    AnimStatus begin(const AnimFrameSize& size, int frameCount, int slots) override;
    AnimStatus frames(const uint8_t* const* pixels, int count) override;
    AnimStatus finish() override;

private:
    struct State;
    ByteSink& sink_;
    AnimOutputSettings settings_;
    std::unique_ptr<State> state_;
};
