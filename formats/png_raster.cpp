/*
 * Works out how many bytes a PNG row takes and allocates the pixel and palette buffers, with
 * allocate leaning on pngRowBytes for both the row size and the check of the bit depth.
 */
#include "formats/png_raster.h"

#include <cstring>
#include <new>

int64_t pngRowBytes(uint32_t w, int bits)
{
    int64_t W = w;
    int64_t n;
    switch (bits) {
        case 1:
            n = 1 + (W + 7) / 8;
            break;
        case 2:
            // Rounds up to whole bytes: width 5 gives 16 / 8 = 2 bytes, 3 with the filter byte.
            n = 1 + (2 * (W + 3)) / 8;
            break;
        case 4:
            n = 1 + 4 * (W + (W & 1)) / 8;
            break;
        case 8:
        case 24:
        case 32:
            n = 1 + int64_t(bits) * W / 8;
            break;
        default:
            return -1;
    }
    if (n > 0x7fffffff) return -1;
    return n;
}

bool PngRaster::allocate(int bits, uint32_t w, uint32_t h, bool zeroFill)
{
    int64_t rb = pngRowBytes(w, bits);
    if (rb < 0 || w == 0 || h == 0) return false;
    uint64_t total = uint64_t(rb) * h;
    if (total / h != uint64_t(rb) || total > SIZE_MAX) return false;
    uint8_t* p = new (std::nothrow) uint8_t[size_t(total)];
    if (!p) return false;
    if (zeroFill) std::memset(p, 0, size_t(total));
    // Fields change only from here on, after the last possible failure, which keeps the old raster
    // intact.
    pixels.reset(p);
    bitsPerPixel = uint16_t(bits);
    width = w;
    height = h;
    rowBytes = int32_t(rb);
    return true;
}

bool PngRaster::allocatePalette(int n)
{
    if (n < 1 || n > 256) return false;
    uint8_t* p = new (std::nothrow) uint8_t[size_t(n) * 3];
    if (!p) return false;
    std::memset(p, 0, size_t(n) * 3);
    palette.reset(p);
    paletteCount = uint16_t(n);
    return true;
}
