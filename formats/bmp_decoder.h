#pragma once
// Our own BMP decoder: palette pictures of 1, 4 and 8 bits, 16 and 32 bits with or without bit
// fields, 24 bits, RLE8 and RLE4, rows bottom-up or top-down (negative height), information
// headers of 12, 40, 52, 56, 64, 108 and 124 bytes.
//
// The result has the file's width and its height made positive; every decoded pixel is blue, green,
// red, 255. Pixels that run-length data skips or leaves out stay 0 (black). Palette indexes beyond
// the palette take entry 0's colour.
#include <cstddef>
#include <cstdint>

class Image32;

// False (image unchanged) on anything that is not a BMP this decoder reads, on lying offsets or
// sizes, on pixel data shorter than the picture, or when memory is short.
bool decodeBmp(const uint8_t* data, size_t size, Image32& out);
