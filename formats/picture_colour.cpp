#include "formats/picture_colour.h"

#include "core/image32.h"

namespace {

// Nonzero when the pixel is visible and not grey; written without branches so that a row
// vectorises.
inline uint32_t colourBits(uint32_t p, uint32_t visibleMask)
{
    const uint32_t b = p & 0xff, g = (p >> 8) & 0xff, r = (p >> 16) & 0xff;
    const uint32_t visible = (p >> 24) | visibleMask;
    return ((b ^ g) | (g ^ r)) & (0u - (visible != 0));
}

}  // namespace

bool pictureHasColour(const Image32& image, bool hasAlpha)
{
    const uint32_t visibleMask = hasAlpha ? 0 : 1;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t* row = image.row(y);
        uint32_t any = 0;
        for (int32_t x = 0; x < image.width; ++x) any |= colourBits(row[x], visibleMask);
        if (any) return true;
    }
    return false;
}
