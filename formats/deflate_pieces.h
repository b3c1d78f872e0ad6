#pragma once
// Raw deflate data in pieces that can be laid end to end: each piece ends on a byte boundary and
// holds no final block, and none refers back to bytes before its own start, so any sequence of
// pieces closed by closeDeflate() is one valid deflate stream that inflates to their contents in
// order.
#include <cstddef>
#include <cstdint>
#include <vector>

// Appends one complete raw deflate stream (stream[0, n), its last block final) to out as a piece:
// the final bit is cleared (in stream too) and an empty stored block pads the end to a byte
// boundary when needed. False when the data is not one whole stream or memory is short.
bool appendAsPiece(uint8_t* stream, size_t n, std::vector<uint8_t>& out);

// Appends a piece that inflates to n zero bytes. False when memory is short.
bool appendZeroPiece(std::vector<uint8_t>& out, uint64_t n);

// Appends the empty final block that ends a stream of pieces.
void closeDeflate(std::vector<uint8_t>& out);

// The Adler-32 of a run of n zero bytes following data whose Adler-32 is adler.
uint32_t adler32Zeros(uint32_t adler, uint64_t n);
