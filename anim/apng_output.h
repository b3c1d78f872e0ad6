#pragma once
// The APNG encoder of the animation outputs: the frames as indices into the 256 colours that the
// densities take (or as RGB/RGBA when given so), the first frame whole, each later one as the
// rectangle of pixels that changed since the frame before it (kept under it, replaced in it), the
// rectangles compressed on the machine's threads.
#include <cstdint>
#include <memory>

#include "anim/anim_output.h"
#include "formats/apng_writer.h"

class ByteSink;

// The zlib level (libdeflate's scale, 1..12) of the frames.
constexpr int kApngLevel = 9;

class ApngEncoder final : public AnimEncoder {
public:
    // fps 1..60 gives each frame 1/fps seconds; plays 0 = for ever. Indexed frames take the
    // colours of palette.
    ApngEncoder(ByteSink& sink, int fps, int plays, const AnimPixelFormat& format)
        : sink_(sink), fps_(fps), plays_(plays)
    {
        animPalette(format, palette_);
    }
    AnimStatus begin(const AnimFrameSize& size, int frameCount, int slots) override;
    AnimStatus frames(const uint8_t* const* pixels, int firstSlot, int count) override;
    AnimStatus finish() override;

private:
    ByteSink& sink_;
    int fps_, plays_;
    AnimFrameSize size_;
    AnimPalette palette_;
    ApngWriter writer_;
    std::unique_ptr<uint8_t[]> previous_;  // the last frame written
    bool havePrevious_ = false;
};
