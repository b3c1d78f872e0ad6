/*
 * Keeps the pixel limit for decoded pictures in one process-wide atomic value and asks whether
 * memory suffices for a whole document.
 */
#include "formats/decode_limits.h"

#include <algorithm>

#include "core/document.h"
#include "core/memory_headroom.h"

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
    // With both sides below 2^31 the product stays below 2^62, so the multiplication cannot
    // overflow.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    return w * h <= pictureMaxPixels();
}

bool documentFitsMachine(int64_t w, int64_t h, int64_t layers, int extraImages)
{
    const int64_t counted = std::clamp<int64_t>(layers, 1, Document::MaxLayers);
    return machineCanGive(documentMemoryNeed(w, h, counted, extraImages));
}
