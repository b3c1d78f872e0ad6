/*
 * Writes frames as an animated PNG, storing for each the rectangle that differs from the frame
 * before. begin must come first, as it allocates the copy of the last frame and starts the stream.
 * In frames, the rectangles are found and compressed in parallel, then written one by one in
 * playing order; the copy links one call to the next.
 */
#include "anim/apng_output.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "anim/changed_rect.h"
#include "core/thread_pool.h"
#include "formats/byte_sink.h"

AnimStatus ApngEncoder::begin(const AnimFrameSize& size, int frameCount, int)
{
    size_ = size;
    previous_.reset(new (std::nothrow) uint8_t[size.bytes()]);
    if (!previous_) return AnimStatus::OutOfMemory;
    havePrevious_ = false;
    return writer_.begin(sink_, uint32_t(size.width), uint32_t(size.height), size.channels,
                         uint32_t(frameCount), uint32_t(std::max(plays_, 0)), &palette_[0][0])
               ? AnimStatus::Done
               : AnimStatus::WriteFailed;
}

AnimStatus ApngEncoder::frames(const uint8_t* const* pixels, int, int count)
{
    std::vector<ApngRect> rects(static_cast<size_t>(count));
    std::vector<std::vector<uint8_t>> compressed(static_cast<size_t>(count));
    const bool hadPrevious = havePrevious_;
    machinePool().run(count, [&](int i) {
        // The first frame of a batch finds its predecessor in the copy: with batches of 4, frame 4
        // (from 0) is compared with the copy of frame 3.
        const uint8_t* before = i > 0 ? pixels[i - 1] : (hadPrevious ? previous_.get() : nullptr);
        ApngRect r{0, 0, uint32_t(size_.width), uint32_t(size_.height)};
        if (before) {
            const Rect c = changedRect(before, pixels[i], size_.width, size_.height, size_.channels);
            r = {uint32_t(c.x), uint32_t(c.y), uint32_t(c.w), uint32_t(c.h)};
        }
        rects[size_t(i)] = r;
        compressed[size_t(i)] = apngCompressRect(pixels[i], size_.stride(), size_.channels, r, kApngLevel);
    });
    for (int i = 0; i < count; ++i) {
        if (compressed[size_t(i)].empty()) return AnimStatus::OutOfMemory;
        if (!writer_.frame(sink_, rects[size_t(i)], 1, uint16_t(std::clamp(fps_, 1, 60)), ApngDisposeNone,
                           ApngBlendSource, compressed[size_t(i)]))
            return AnimStatus::WriteFailed;
    }
    // The slots of this batch are rendered over while the next is encoded, so the pixels must be
    // copied here. count must be at least 1.
    std::memcpy(previous_.get(), pixels[count - 1], size_.bytes());
    havePrevious_ = true;
    return AnimStatus::Done;
}

AnimStatus ApngEncoder::finish()
{
    return writer_.end(sink_) && sink_.ok() ? AnimStatus::Done : AnimStatus::WriteFailed;
}
