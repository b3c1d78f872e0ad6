/*
 * Combines rows of ink bytes in place: a union, a subtraction that stops at 0, and a union with a
 * source scaled by opacity, plus a search for the first non-zero byte. Each combining operation
 * has a scalar loop, a 16-byte vector form that leaves its last bytes to that loop, and an entry
 * point that sends spans of 64 bytes or more to the kernels of simdKernels(). Without SSE2 all
 * names run plain byte loops.
 */
#include "core/plane_kernels.h"

#include "core/simd_kernels.h"

#include <cstring>

#include "core/union_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void unionBytesScalar(uint8_t* dst, const uint8_t* src, size_t n)
{
    for (size_t i = 0; i < n; ++i) dst[i] = UnionTable::at(src[i], dst[i]);
}

void subtractBytesScalar(uint8_t* dst, const uint8_t* src, size_t n)
{
    // The comparison comes first because the difference is an int: 3 - 5 = -2 would be stored as
    // 254 rather than 0.
    for (size_t i = 0; i < n; ++i) dst[i] = dst[i] > src[i] ? static_cast<uint8_t>(dst[i] - src[i]) : 0;
}

void mergeScaledBytesScalar(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity)
{
    // The shift divides by 128, so opacity 128 leaves src as it is and 64 turns 200 into 12800 >>
    // 7 = 100. Above 128 the value could pass 255 and the cast would wrap it.
    for (size_t i = 0; i < n; ++i)
        dst[i] = UnionTable::at(static_cast<uint8_t>((opacity * src[i]) >> 7), dst[i]);
}

#if defined(__SSE2__)

namespace {

// a + b - (a * b + 127) / 255 on eight 16-bit lanes holding bytes. For p <= 65152,
// p / 255 == (p + 1 + (p >> 8)) >> 8 exactly.
inline __m128i unionLanes(__m128i a, __m128i b)
{
    // Unsigned 16 bits just suffice: 255 * 255 + 127 = 65152, and adding 1 and p >> 8 = 254 below
    // gives 65407. With a = b = 128, p = 16511, q = 16576 >> 8 = 64 and the result is 192.
    __m128i p = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(127));
    __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, _mm_set1_epi16(1)), _mm_srli_epi16(p, 8)), 8);
    return _mm_sub_epi16(_mm_add_epi16(a, b), q);
}

inline __m128i union16(__m128i a, __m128i b)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = unionLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    __m128i hi = unionLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    return _mm_packus_epi16(lo, hi);
}

}  // namespace

void unionBytesSse2(uint8_t* dst, const uint8_t* src, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), union16(s, d));
    }
    // Fewer than 16 bytes are left here, possibly none; a vector step over them would write past
    // dst + n.
    unionBytesScalar(dst + i, src + i, n - i);
}

void subtractBytesSse2(uint8_t* dst, const uint8_t* src, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_subs_epu8(d, s));
    }
    subtractBytesScalar(dst + i, src + i, n - i);
}

void mergeScaledBytesSse2(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i op = _mm_set1_epi16(static_cast<short>(opacity));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // The product is at most 128 * 255 = 32640, so it fits the lane, and the shift brings it
        // back to the byte range that unionLanes needs.
        __m128i slo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), op), 7);
        __m128i shi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), op), 7);
        __m128i lo = unionLanes(slo, _mm_unpacklo_epi8(d, zero));
        __m128i hi = unionLanes(shi, _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    mergeScaledBytesScalar(dst + i, src + i, n - i, opacity);
}

size_t findNonZero(const uint8_t* p, size_t n)
{
    size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // The comparison sets the bits of zero bytes and the XOR flips them, so the lowest set bit
        // is the first non-zero byte: if only byte 5 is non-zero, mask is 0x20 and the result i +
        // 5. The test below must precede __builtin_ctz, which is undefined for 0.
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) ^ 0xffffu;
        if (mask) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
    while (i < n && p[i] == 0) ++i;
    return i;
}

// Short spans (a narrow stroke rectangle) gain nothing from the wider form.
constexpr size_t WideMin = 64;

void unionBytes(uint8_t* dst, const uint8_t* src, size_t n)
{
    if (n >= WideMin)
        simdKernels().unionBytesWide(dst, src, n);
    else
        unionBytesSse2(dst, src, n);
}

void subtractBytes(uint8_t* dst, const uint8_t* src, size_t n)
{
    if (n >= WideMin)
        simdKernels().subtractBytesWide(dst, src, n);
    else
        subtractBytesSse2(dst, src, n);
}

void mergeScaledBytes(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity)
{
    if (n >= WideMin)
        simdKernels().mergeScaledBytesWide(dst, src, n, opacity);
    else
        mergeScaledBytesSse2(dst, src, n, opacity);
}

#else

void unionBytesSse2(uint8_t* dst, const uint8_t* src, size_t n)
{
    unionBytesScalar(dst, src, n);
}
void subtractBytesSse2(uint8_t* dst, const uint8_t* src, size_t n)
{
    subtractBytesScalar(dst, src, n);
}
void mergeScaledBytesSse2(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity)
{
    mergeScaledBytesScalar(dst, src, n, opacity);
}
size_t findNonZero(const uint8_t* p, size_t n)
{
    size_t i = 0;
    while (i < n && p[i] == 0) ++i;
    return i;
}
void unionBytes(uint8_t* dst, const uint8_t* src, size_t n)
{
    unionBytesScalar(dst, src, n);
}
void subtractBytes(uint8_t* dst, const uint8_t* src, size_t n)
{
    subtractBytesScalar(dst, src, n);
}
void mergeScaledBytes(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity)
{
    mergeScaledBytesScalar(dst, src, n, opacity);
}

#endif
