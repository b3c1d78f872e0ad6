#pragma once
// PackBits as PSD uses it for channel rows.
#include <cstddef>
#include <cstdint>

// A bound on the encoding of a row of n bytes. The worst case is a lone byte between runs of two
// (a literal of one and a run: four bytes for three), so n * 4 / 3 plus a little is always enough.
constexpr size_t packBitsBound(size_t n)
{
    return n + (n + 1) / 2 + 2;
}

// Encodes one row into out (at least packBitsBound(n) bytes) and returns the encoded size. Runs of
// two or more equal bytes become runs (at most 128 each), everything else literals of at most 128.
size_t packBitsEncodeRow(const uint8_t* row, size_t n, uint8_t* out);

// Decodes into out[0..outSize) until the output is full or the input used up; never reads past the
// input nor writes past the output. Returns the number of bytes written; *consumed (if given)
// receives the input bytes used.
size_t packBitsDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                      size_t* consumed = nullptr);
