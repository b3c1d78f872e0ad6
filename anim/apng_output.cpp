#include "anim/apng_output.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/thread_pool.h"
#include "formats/byte_sink.h"

ApngRect changedRect(const uint8_t* a, const uint8_t* b, int width, int height, int channels)
{
    const size_t stride = size_t(width) * size_t(channels);
    auto rowDiffers = [&](int y) {
        return std::memcmp(a + stride * size_t(y), b + stride * size_t(y), stride) != 0;
    };
    int top = 0;
    while (top < height && !rowDiffers(top)) ++top;
    if (top == height) return {0, 0, 1, 1};
    int bottom = height - 1;
    while (!rowDiffers(bottom)) --bottom;
    size_t left = stride, right = 0;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* ra = a + stride * size_t(y);
        const uint8_t* rb = b + stride * size_t(y);
        size_t l = 0;
        while (l < left && ra[l] == rb[l]) ++l;
        left = std::min(left, l);
        size_t r = stride;
        while (r > right + 1 && ra[r - 1] == rb[r - 1]) --r;
        if (r > 0) right = std::max(right, r - 1);
    }
    const uint32_t x0 = uint32_t(left / size_t(channels)), x1 = uint32_t(right / size_t(channels));
    return {x0, uint32_t(top), x1 - x0 + 1, uint32_t(bottom - top + 1)};
}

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

AnimStatus ApngEncoder::frames(const uint8_t* const* pixels, int count)
{
    std::vector<ApngRect> rects(static_cast<size_t>(count));
    std::vector<std::vector<uint8_t>> compressed(static_cast<size_t>(count));
    const bool hadPrevious = havePrevious_;
    machinePool().run(count, [&](int i) {
        const uint8_t* before = i > 0 ? pixels[i - 1] : (hadPrevious ? previous_.get() : nullptr);
        ApngRect r{0, 0, uint32_t(size_.width), uint32_t(size_.height)};
        if (before) r = changedRect(before, pixels[i], size_.width, size_.height, size_.channels);
        rects[size_t(i)] = r;
        compressed[size_t(i)] = apngCompressRect(pixels[i], size_.stride(), size_.channels, r, kApngLevel);
    });
    for (int i = 0; i < count; ++i) {
        if (compressed[size_t(i)].empty()) return AnimStatus::OutOfMemory;
        if (!writer_.frame(sink_, rects[size_t(i)], 1, uint16_t(std::clamp(fps_, 1, 60)), ApngDisposeNone,
                           ApngBlendSource, compressed[size_t(i)]))
            return AnimStatus::WriteFailed;
    }
    std::memcpy(previous_.get(), pixels[count - 1], size_.bytes());
    havePrevious_ = true;
    return AnimStatus::Done;
}

AnimStatus ApngEncoder::finish()
{
    return writer_.end(sink_) && sink_.ok() ? AnimStatus::Done : AnimStatus::WriteFailed;
}
