/*
 * Allocates the zeroed grid and writes its frame; create drops the old contents first, so a failed
 * call leaves the grid empty.
 */
#include "paint/padded_grid.h"

#include <cstring>
#include <new>

bool PaddedGrid::create(int32_t w, int32_t h, uint8_t border)
{
    bytes.reset();
    width = height = pitch = 0;
    if (w <= 0 || h <= 0) return false;
    const size_t size = size_t(w + 2) * size_t(h + 2);
    bytes.reset(new (std::nothrow) uint8_t[size]);
    if (!bytes) return false;
    width = w;
    height = h;
    pitch = w + 2;
    std::memset(bytes.get(), 0, size);
    setBorder(border);
    return true;
}

void PaddedGrid::setBorder(uint8_t border)
{
    if (!bytes) return;
    std::memset(bytes.get(), border, size_t(pitch));
    std::memset(bytes.get() + size_t(height + 1) * size_t(pitch), border, size_t(pitch));
    for (int32_t y = 0; y < height; ++y) {
        // The corners were set with the top and bottom rows, leaving one byte at each side.
        row(y)[-1] = border;
        row(y)[width] = border;
    }
}
