#pragma once
// The stored form of a PNG picture (colour type, bit depth, interlacing, transparency key) and its
// conversion into the shapes a PngRaster holds: the reader's second half.
#include <cstdint>

#include "formats/png_raster.h"

struct PngFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 0;       // bits per sample: 1, 2, 4, 8 or 16
    int colourType = 0;  // kPngGrey, kPngRgb, kPngIndexed, kPngGreyAlpha or kPngRgba
    bool interlaced = false;
    // tRNS: the transparent grey or RGB sample values, or one alpha per palette entry.
    bool hasKey = false;
    uint16_t key[3] = {0, 0, 0};
    int alphaCount = 0;
    uint8_t alpha[256] = {};

    int channels() const;
    int bitsPerPixel() const { return channels() * depth; }
    bool transparent() const;
};

constexpr int kPngGrey = 0, kPngRgb = 2, kPngIndexed = 3, kPngGreyAlpha = 4, kPngRgba = 6;

// True when the standard has this bit depth for this colour type.
bool pngFormatValid(int depth, int colourType);

// Reads a tRNS chunk's data into f (ignored where the colour type has no use for it).
void pngTakeTransparency(PngFormat& f, const uint8_t* data, uint32_t size);

// One reduced picture of the stored data: Adam7 has seven, a plain picture one. Empty passes have
// no bytes at all.
struct PngPass {
    uint32_t x0 = 0, y0 = 0, dx = 1, dy = 1;
    uint32_t width = 0, height = 0;
    uint64_t rowBytes = 0;  // filter byte included; 0 for an empty pass
};
constexpr int kPngMaxPasses = 7;
int pngPasses(const PngFormat& f, PngPass passes[kPngMaxPasses]);
uint64_t pngStoredBytes(const PngPass* passes, int count);

// True when the stored rows are already in the raster's own shape, so they are decoded in place.
bool pngStoredAsRaster(const PngFormat& f);
// The raster's bits per pixel for a picture stored in place (pngStoredAsRaster).
int pngRasterBits(const PngFormat& f);

// Converts unfiltered stored passes into raster, allocated here: 32-bit RGBA when the picture has
// transparency, 24-bit RGB for colour, 8 bits through a palette for grey and indexed pictures.
// palette is the PLTE data (paletteCount entries) of an indexed picture. False when memory is short.
bool pngConvertStored(const PngFormat& f, const PngPass* passes, int passCount, const uint8_t* stored,
                      const uint8_t* palette, int paletteCount, PngRaster& raster);
