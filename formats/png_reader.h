#pragma once
// PNG reading: chunks, inflate of the image data, row filters, and conversion to 32-bit pixels.
//
// IHDR must be the first chunk. Every colour type and bit depth of the PNG standard is read, and
// Adam7 interlacing: grey at 1, 2, 4, 8 and 16 bits, grey with alpha, RGB and RGBA at 8 and 16 bits,
// indexed at 1, 2, 4 and 8 bits. 16-bit samples are rounded to 8 bits. tRNS gives transparency to
// grey, RGB and indexed pictures. Other ancillary chunks and CRCs are ignored. Image data that stops
// early leaves the missing pixels zero; data beyond the image is ignored.
#include <cstdint>
#include <string>

#include "formats/byte_source.h"
#include "formats/picture_error.h"
#include "formats/png_raster.h"

// Reads the whole PNG from src into raster. The raster comes out in one of the shapes the writer
// also knows: 1, 2, 4 or 8 bits through a palette (for grey pictures a ramp of grey levels), 24-bit
// RGB, or 32-bit RGBA for every picture with transparency (alpha channel or tRNS). Rows are
// unfiltered. False on any format error or memory shortage; raster is then reset and why (when
// given) says what failed.
bool readPngRaster(ByteSource& src, PngRaster& raster, PictureError* why = nullptr);

// Converts an unfiltered raster into 32-bit pixels, bytes blue, green, red, alpha, rows bottom-up
// (the first stored row becomes the last row in memory), width × height pixels. Palette indexes
// beyond the palette take entry 0's colour.
void pngRasterToBgra(const PngRaster& raster, uint8_t* bgra);

// Undoes the filter of one row (types 0 to 4; other types leave the row as it is). prev is the
// unfiltered row above without its type byte, or null for the first row. row includes its type byte.
void pngUnfilterRow(uint8_t* row, const uint8_t* prev, size_t rowBytes, int bpp);
