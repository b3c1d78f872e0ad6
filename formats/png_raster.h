#pragma once
// The raster passed between the PNG chunk code and the pixel converters.
#include <cstdint>
#include <memory>

struct PngRaster {
    uint16_t bitsPerPixel = 0;  // 1, 2, 4, 8 (grey or indexed), 24 (RGB) or 32 (RGBA)
    uint16_t paletteCount = 0;  // entries in palette, 0 without a palette
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t rowBytes = 0;                // bytes per stored row, including its leading filter-type byte
    std::unique_ptr<uint8_t[]> pixels;   // height rows of rowBytes, top row first
    std::unique_ptr<uint8_t[]> palette;  // paletteCount × (red, green, blue)

    // Sets the shape and allocates zero-filled rows (left undefined with zeroFill false, for a
    // caller that fills every byte itself); false (raster unchanged) when the size is invalid or
    // memory is short.
    bool allocate(int bits, uint32_t w, uint32_t h, bool zeroFill = true);
    // Allocates a palette of n entries (1..256), zero-filled.
    bool allocatePalette(int n);

    uint8_t* row(uint32_t y) { return pixels.get() + size_t(y) * size_t(rowBytes); }
    const uint8_t* row(uint32_t y) const { return pixels.get() + size_t(y) * size_t(rowBytes); }
};

// Bytes per stored row for width w and the given bits per pixel, filter byte included; -1 when the
// combination is invalid or the row would not fit a 32-bit signed count.
int64_t pngRowBytes(uint32_t w, int bits);
