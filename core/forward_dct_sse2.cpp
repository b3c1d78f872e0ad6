#include "core/forward_dct.h"

#include "core/aan_pass.h"

#include <emmintrin.h>

namespace {

inline void transpose4(__m128& a, __m128& b, __m128& c, __m128& d)
{
    _MM_TRANSPOSE4_PS(a, b, c, d);
}

}  // namespace

void forwardDctQuantizeSse2(const float* in, int stride, const float* divisors, int16_t out[64])
{
    // v[half][k]: k-th sample of lines 4*half..4*half+3.
    __m128 lo[8], hi[8];
    // Row pass: lanes are rows, so load columns of the transposed block.
#pragma GCC unroll 8
    for (int k = 0; k < 8; k += 4) {
#pragma GCC unroll 8
        for (int half = 0; half < 2; ++half) {
            const float* rows = in + half * 4 * stride + k;
            __m128 r0 = _mm_loadu_ps(rows);
            __m128 r1 = _mm_loadu_ps(rows + stride);
            __m128 r2 = _mm_loadu_ps(rows + 2 * stride);
            __m128 r3 = _mm_loadu_ps(rows + 3 * stride);
            transpose4(r0, r1, r2, r3);
            __m128* v = half ? hi : lo;
            v[k] = r0;
            v[k + 1] = r1;
            v[k + 2] = r2;
            v[k + 3] = r3;
        }
    }
    aanPass(lo);
    aanPass(hi);
    // Now lo[k] lane j = row j coefficient k; transpose so that lanes are columns.
    __m128 clo[8], chi[8];  // clo[r] lane c: row r, column c (c 0..3); chi: columns 4..7
#pragma GCC unroll 8
    for (int rb = 0; rb < 8; rb += 4) {
        const __m128* src = rb ? hi : lo;
#pragma GCC unroll 8
        for (int kb = 0; kb < 8; kb += 4) {
            __m128 a = src[kb], b = src[kb + 1], c = src[kb + 2], d = src[kb + 3];
            transpose4(a, b, c, d);
            __m128* dst = kb ? chi : clo;
            dst[rb] = a;
            dst[rb + 1] = b;
            dst[rb + 2] = c;
            dst[rb + 3] = d;
        }
    }
    aanPass(clo);
    aanPass(chi);
    const __m128 bias = _mm_set1_ps(kDctRoundBias);
    const __m128i unbias = _mm_set1_epi32(kDctRoundOffset);
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
        __m128 a = _mm_mul_ps(clo[r], _mm_loadu_ps(divisors + r * 8));
        __m128 b = _mm_mul_ps(chi[r], _mm_loadu_ps(divisors + r * 8 + 4));
        __m128i ia = _mm_sub_epi32(_mm_cvttps_epi32(_mm_add_ps(a, bias)), unbias);
        __m128i ib = _mm_sub_epi32(_mm_cvttps_epi32(_mm_add_ps(b, bias)), unbias);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * 8), _mm_packs_epi32(ia, ib));
    }
}
