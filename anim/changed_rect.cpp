/*
 * Compares two frames of equal size and bounds their differences: whole rows first, then byte
 * columns within the remaining rows, and bytes become pixels last.
 */
#include "anim/changed_rect.h"

#include <algorithm>
#include <cstring>

Rect changedRect(const uint8_t* a, const uint8_t* b, int width, int height, int channels)
{
    const size_t stride = size_t(width) * size_t(channels);
    auto rowDiffers = [&](int y) {
        return std::memcmp(a + stride * size_t(y), b + stride * size_t(y), stride) != 0;
    };
    int top = 0;
    while (top < height && !rowDiffers(top)) ++top;
    if (top == height) return {0, 0, 1, 1};
    // Row top differs, so the search upwards stops there at the latest.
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
    // With 3 channels, differing bytes 7 to 10 give x0 = 2 and x1 = 3, a width of 2.
    const int32_t x0 = int32_t(left / size_t(channels)), x1 = int32_t(right / size_t(channels));
    return {x0, top, x1 - x0 + 1, bottom - top + 1};
}
