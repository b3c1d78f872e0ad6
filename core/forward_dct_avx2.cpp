// The AVX2 form of the forward DCT: a whole block in eight vectors of eight lanes. Compiled for AVX2
// only inside this file and called only when the processor reports it.
#include "core/forward_dct.h"

#include "core/aan_pass.h"

#include <immintrin.h>

namespace {

// r[i] lane j becomes r[j] lane i.
__attribute__((target("avx2"))) inline void transpose8(__m256 r[8])
{
    __m256 t[8], s[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 4) {
        s[i] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(1, 0, 1, 0));
        s[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(3, 2, 3, 2));
        s[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(1, 0, 1, 0));
        s[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm256_permute2f128_ps(s[i], s[i + 4], 0x20);
        r[i + 4] = _mm256_permute2f128_ps(s[i], s[i + 4], 0x31);
    }
}

}  // namespace

__attribute__((target("avx2"))) void forwardDctQuantizeAvx2(const float* in, int stride,
                                                            const float* divisors, int16_t out[64])
{
    __m256 v[8];
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) v[r] = _mm256_loadu_ps(in + r * stride);
    // Row pass with the rows in the lanes, then the column pass with the columns in the lanes.
    transpose8(v);
    aanPass(v);
    transpose8(v);
    aanPass(v);
    const __m256 bias = _mm256_set1_ps(kDctRoundBias);
    const __m256i unbias = _mm256_set1_epi32(kDctRoundOffset);
#pragma GCC unroll 8
    for (int r = 0; r < 8; r += 2) {
        const __m256 a = _mm256_mul_ps(v[r], _mm256_loadu_ps(divisors + r * 8));
        const __m256 b = _mm256_mul_ps(v[r + 1], _mm256_loadu_ps(divisors + r * 8 + 8));
        const __m256i ia = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(a, bias)), unbias);
        const __m256i ib = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(b, bias)), unbias);
        // The pack works within 128-bit halves; the permute puts row r before row r + 1.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(ia, ib), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r * 8), packed);
    }
}
