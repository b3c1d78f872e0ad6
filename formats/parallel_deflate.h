#pragma once
// One zlib stream made on several threads. The input is cut into blocks of a fixed size; each block
// is deflated on its own with the 32 KiB before it as dictionary and ended by a sync flush (the
// last block finishes the stream). Joined in order with the zlib header and the Adler-32 of the
// whole input, the pieces form one ordinary zlib stream. The bytes depend on the block size, not on
// the number of threads; they differ from a single deflate call over the same input.
#include <cstddef>
#include <cstdint>
#include <functional>

// Copies the input bytes [offset, offset + n) into dst (the input need not exist as one block).
using DeflateInput = std::function<void(uint64_t offset, size_t n, uint8_t* dst)>;
// Receives the compressed bytes in order; false stops the work.
using DeflateOutput = std::function<bool(const uint8_t* data, size_t n)>;

constexpr size_t kParallelDeflateBlock = size_t(1) << 20;

// False on a zlib error, memory shortage or when output refused bytes.
bool deflateParallel(uint64_t inputSize, const DeflateInput& input, int level, int threads,
                     const DeflateOutput& output);
