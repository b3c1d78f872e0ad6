#pragma once
// Where the blocks of a raw deflate stream lie, found by decoding their codes without producing
// the output (far cheaper than inflating: no bytes are copied and no window is kept).
#include <cstddef>
#include <cstdint>

struct DeflateEnds {
    uint64_t finalHeaderBit = 0;  // bit position of the final block's first header bit
    uint64_t endBit = 0;          // bit position just after the final block's end code
};

// Walks data[0, n) from its first block to the final one. False when the data is not a valid
// stream (a reserved block type, a code the block's tables lack, lengths that do not fit) or ends
// before the final block does. Distances are not checked against the data before them.
bool findDeflateEnds(const uint8_t* data, size_t n, DeflateEnds& ends);
