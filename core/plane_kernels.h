#pragma once

#include <cstddef>
#include <cstdint>

// Byte kernels behind the plane operations. The scalar forms define the bytes; the vector forms must
// produce exactly the same bytes (checked by the tests). The plain names pick the fastest form the
// processor supports (simd_kernels.h). The AVX2 forms may only be called when the processor has
// AVX2 (processorHasAvx2()).

// dst[i] = UnionTable[src[i]][dst[i]]
void unionBytesScalar(uint8_t* dst, const uint8_t* src, size_t n);
void unionBytesSse2(uint8_t* dst, const uint8_t* src, size_t n);
void unionBytesAvx2(uint8_t* dst, const uint8_t* src, size_t n);
void unionBytes(uint8_t* dst, const uint8_t* src, size_t n);

// dst[i] = max(dst[i] - src[i], 0)
void subtractBytesScalar(uint8_t* dst, const uint8_t* src, size_t n);
void subtractBytesSse2(uint8_t* dst, const uint8_t* src, size_t n);
void subtractBytesAvx2(uint8_t* dst, const uint8_t* src, size_t n);
void subtractBytes(uint8_t* dst, const uint8_t* src, size_t n);

// dst[i] = UnionTable[(opacity * src[i]) >> 7][dst[i]], opacity 0..128
void mergeScaledBytesScalar(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity);
void mergeScaledBytesSse2(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity);
void mergeScaledBytesAvx2(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity);
void mergeScaledBytes(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity);

// Index of the first non-zero byte in p[0..n), or n.
size_t findNonZero(const uint8_t* p, size_t n);
