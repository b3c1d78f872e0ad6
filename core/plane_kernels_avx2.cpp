// AVX2 forms of the plane kernels, compiled for AVX2 only inside this file and called only when the
// processor reports it.
#include "core/plane_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace {

// See the SSE2 form: a + b - (p + 1 + (p >> 8)) >> 8 with p = a * b + 127, exact for bytes.
__attribute__((target("avx2"))) inline __m256i unionLanes(__m256i a, __m256i b)
{
    // No lane overflows: p is at most 65152 and the sum shifted below at most 65407. For a = 200
    // and b = 100, p = 20127, q = (20127 + 1 + 78) >> 8 = 78 and the union is 222.
    __m256i p = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(127));
    __m256i q = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(p, _mm256_set1_epi16(1)), _mm256_srli_epi16(p, 8)), 8);
    return _mm256_sub_epi16(_mm256_add_epi16(a, b), q);
}

}  // namespace

__attribute__((target("avx2"))) void unionBytesAvx2(uint8_t* dst, const uint8_t* src, size_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // unpack and pack work within 128-bit halves, so the byte order comes back unchanged.
        __m256i lo = unionLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        __m256i hi = unionLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    // Up to 31 bytes remain. The SSE2 form takes another 16 when it can and passes the rest to the
    // scalar loop, so n = 55 splits into 32 + 16 + 7.
    unionBytesSse2(dst + i, src + i, n - i);
}

__attribute__((target("avx2"))) void subtractBytesAvx2(uint8_t* dst, const uint8_t* src, size_t n)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // The operand order matters: this is d minus s, with each byte stopping at 0 on its own,
        // so no widening to 16 bits is needed.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_subs_epu8(d, s));
    }
    subtractBytesSse2(dst + i, src + i, n - i);
}

__attribute__((target("avx2"))) void mergeScaledBytesAvx2(uint8_t* dst, const uint8_t* src, size_t n,
                                                          unsigned opacity)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i op = _mm256_set1_epi16(static_cast<short>(opacity));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // Opacity must not exceed 128: the product then stays within 32640 and the shifted value
        // within 255, the range for which unionLanes is exact. Opacity 64 scales a source byte of
        // 200 to 100.
        __m256i slo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), op), 7);
        __m256i shi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), op), 7);
        __m256i lo = unionLanes(slo, _mm256_unpacklo_epi8(d, zero));
        __m256i hi = unionLanes(shi, _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    // The opacity goes along unchanged, since the remaining bytes of src have not been scaled yet.
    mergeScaledBytesSse2(dst + i, src + i, n - i, opacity);
}

#else

// On other processors the AVX2 names forward to the Sse2 ones, so callers still link; those in
// turn use the scalar loops where SSE2 is not available.
void unionBytesAvx2(uint8_t* dst, const uint8_t* src, size_t n)
{
    unionBytesSse2(dst, src, n);
}
void subtractBytesAvx2(uint8_t* dst, const uint8_t* src, size_t n)
{
    subtractBytesSse2(dst, src, n);
}
void mergeScaledBytesAvx2(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity)
{
    mergeScaledBytesSse2(dst, src, n, opacity);
}

#endif
