#pragma once
// PNG reading: chunks, inflate of the image data, row filters, and conversion to 32-bit pixels.
//
// IHDR must be the first chunk. Accepted: bit depths 1, 2, 4, 8 for grey and indexed pictures, 8-bit RGB and
// RGBA, never interlaced. 16-bit samples, grey with alpha, interlacing and any other colour type fail.
// Ancillary chunks (tRNS included) and CRCs are ignored. Image data that stops early leaves the
// missing rows zero; data beyond the image is ignored.
#include <cstdint>
#include <string>

#include "formats/byte_source.h"
#include "formats/png_raster.h"

// Reads the whole PNG from src into raster (rows unfiltered, palette filled in: for grey pictures a
// ramp of 2^depth levels). False on any format error or memory shortage; raster is then reset.
bool readPngRaster(ByteSource& src, PngRaster& raster);

// Converts an unfiltered raster into 32-bit pixels, bytes blue, green, red, alpha, rows bottom-up
// (the first stored row becomes the last row in memory), width × height pixels. Palette indexes
// beyond the palette take entry 0's colour.
void pngRasterToBgra(const PngRaster& raster, uint8_t* bgra);

// Undoes the filter of one row (types 0 to 4; other types leave the row as it is). prev is the
// unfiltered row above without its type byte, or null for the first row. row includes its type byte.
void pngUnfilterRow(uint8_t* row, const uint8_t* prev, size_t rowBytes, int bpp);
