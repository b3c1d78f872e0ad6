#include "formats/decode_limits.h"

#include <atomic>

namespace {
std::atomic<uint64_t> g_maxPixels{uint64_t(1) << 27};
}

uint64_t pictureMaxPixels()
{
    return g_maxPixels.load(std::memory_order_relaxed);
}

void setPictureMaxPixels(uint64_t pixels)
{
    g_maxPixels.store(pixels, std::memory_order_relaxed);
}

bool pictureSizeAllowed(uint64_t w, uint64_t h)
{
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    return w * h <= pictureMaxPixels();
}
