#include <immintrin.h>

#include "core/blend.h"
#include "core/flatten_row.h"

// The flatten with transparency of several layers, eight pixels per step, in exact integers carried in
// float lanes. With a = the layer weight and s = the spare byte, f = a / 255 and g = s / 255, the
// definition's colour byte trunc((p g' + c f) / h + 0.5) is the rounding of N / D with the integers
//   D = 255 (a + s) - a s  (at most 65025)  and  N = p s (255 - a) + c 255 a  (at most 255 D),
// all below 2^24 and so exact in floats. Unless N / D lies exactly halfway between two integers, it
// is at least 1 / (2 D) away from that, far more than the error of the definition's doubles: the
// byte is floor(N / D + 0.5). Here N / D comes from a float reciprocal, off by less than kNearHalf;
// where the result lands that close to a rounding edge (a true halfway case or one near it), the
// eight pixels take that layer through the scalar definition. The spare byte trunc(h 255 + 0.5) is
// floor((D + 127.5) / 255), whose value is never closer than 1 / 510 to an integer.
// Compiled for AVX2 function by function so that the rest of the program keeps the baseline set.

namespace {

#define AVX2 __attribute__((target("avx2")))

// Bound on the error of the rounded quotient plus one half: 2^-23 relative on values below 256.5,
// and half a unit of the last place of the sum.
constexpr float kNearHalf = 6e-5f;

// One colour channel: the new byte (as a float) and, or-ed into near, the lanes whose quotient came
// too close to a rounding edge.
AVX2 inline __m256 mixChannel(__m256 p, float colour, __m256 A, __m256 B, __m256 rD, __m256& near)
{
    const __m256 n = _mm256_add_ps(_mm256_mul_ps(p, A), _mm256_mul_ps(_mm256_set1_ps(colour), B));
    const __m256 x = _mm256_add_ps(_mm256_mul_ps(n, rD), _mm256_set1_ps(0.5f));
    const __m256 q = _mm256_floor_ps(x);
    const __m256 frac = _mm256_sub_ps(x, q);
    near = _mm256_or_ps(near, _mm256_cmp_ps(frac, _mm256_set1_ps(kNearHalf), _CMP_LT_OQ));
    near = _mm256_or_ps(near, _mm256_cmp_ps(frac, _mm256_set1_ps(1.0f - kNearHalf), _CMP_GT_OQ));
    return q;
}

// Eight pixels held as one float per channel.
struct Pixels8 {
    __m256 b, g, r, s;
};

AVX2 inline Pixels8 loadPixels(const uint32_t* src)
{
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i byte = _mm256_set1_epi32(255);
    return Pixels8{_mm256_cvtepi32_ps(_mm256_and_si256(px, byte)),
                   _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(px, 8), byte)),
                   _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(px, 16), byte)),
                   _mm256_cvtepi32_ps(_mm256_srli_epi32(px, 24))};
}

AVX2 inline void storePixels(uint32_t* dst, const Pixels8& v)
{
    __m256i px = _mm256_cvttps_epi32(v.b);
    px = _mm256_or_si256(px, _mm256_slli_epi32(_mm256_cvttps_epi32(v.g), 8));
    px = _mm256_or_si256(px, _mm256_slli_epi32(_mm256_cvttps_epi32(v.r), 16));
    px = _mm256_or_si256(px, _mm256_slli_epi32(_mm256_cvttps_epi32(v.s), 24));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), px);
}

// One layer over eight pixels; false (v unchanged) when a lane came near a rounding edge.
AVX2 inline bool flattenLayer8(Pixels8& v, __m128i d8, __m128i opacity, uint32_t colour)
{
    const __m128i a16 = _mm_srli_epi16(_mm_mullo_epi16(_mm_cvtepu8_epi16(d8), opacity), 7);
    const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(a16));
    const __m256 inked = _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 full = _mm256_set1_ps(255.0f);
    const __m256 as = _mm256_mul_ps(a, v.s);
    const __m256 A = _mm256_sub_ps(_mm256_mul_ps(full, v.s), as);  // s (255 - a)
    const __m256 B = _mm256_mul_ps(full, a);                       // 255 a
    const __m256 D = _mm256_add_ps(A, B);
    // Lanes without ink may divide by zero; their results are not kept.
    const __m256 rD = _mm256_div_ps(_mm256_set1_ps(1.0f), D);
    __m256 near = _mm256_setzero_ps();
    const __m256 b = mixChannel(v.b, float(colour & 255u), A, B, rD, near);
    const __m256 g = mixChannel(v.g, float((colour >> 8) & 255u), A, B, rD, near);
    const __m256 r = mixChannel(v.r, float((colour >> 16) & 255u), A, B, rD, near);
    if (_mm256_movemask_ps(_mm256_and_ps(near, inked))) return false;
    const __m256 s = _mm256_floor_ps(
        _mm256_mul_ps(_mm256_add_ps(D, _mm256_set1_ps(127.5f)), _mm256_set1_ps(1.0f / 255.0f)));
    v.b = _mm256_blendv_ps(v.b, b, inked);
    v.g = _mm256_blendv_ps(v.g, g, inked);
    v.r = _mm256_blendv_ps(v.r, r, inked);
    v.s = _mm256_blendv_ps(v.s, s, inked);
    return true;
}

// Layer j over the eight pixels v at x, through the scalar definition where the vector form
// declines.
AVX2 inline void flattenGroup(Pixels8& v, const uint8_t* const* density, const uint32_t* colours,
                              const int* opacities, int j, int x)
{
    const __m128i d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(density[j] + x));
    if (_mm_cvtsi128_si64(d8) == 0) return;
    if (flattenLayer8(v, d8, _mm_set1_epi16(int16_t(opacities[j])), colours[j])) return;
    uint32_t held[8];
    storePixels(held, v);
    flattenAlphaRowScalar(held, density[j] + x, 8, colours[j], opacities[j]);
    v = loadPixels(held);
}

}  // namespace

AVX2 void flattenAlphaRowsAvx2(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                               const int* opacities, int layers, int count)
{
    // Blocks of kGroups groups of eight pixels go through every layer together: one group's layers
    // form a chain of dependent steps, and the groups of a block fill each other's wait.
    constexpr int kGroups = 4;
    int i = 0;
    for (; i + 8 * kGroups <= count; i += 8 * kGroups) {
        Pixels8 v[kGroups];
        for (int k = 0; k < kGroups; ++k) v[k] = loadPixels(dst + i + 8 * k);
        for (int j = 0; j < layers; ++j) {
            if (opacities[j] <= 0) continue;
            for (int k = 0; k < kGroups; ++k) flattenGroup(v[k], density, colours, opacities, j, i + 8 * k);
        }
        for (int k = 0; k < kGroups; ++k) storePixels(dst + i + 8 * k, v[k]);
    }
    for (; i + 8 <= count; i += 8) {
        Pixels8 v = loadPixels(dst + i);
        for (int j = 0; j < layers; ++j)
            if (opacities[j] > 0) flattenGroup(v, density, colours, opacities, j, i);
        storePixels(dst + i, v);
    }
    if (i < count)
        for (int j = 0; j < layers; ++j)
            flattenAlphaRowScalar(dst + i, density[j] + i, count - i, colours[j], opacities[j]);
}

#undef AVX2

void flattenAlphaRowsSse2Loop(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                              const int* opacities, int layers, int count)
{
    for (int j = 0; j < layers; ++j) flattenAlphaRowSse2(dst, density[j], count, colours[j], opacities[j]);
}

FlattenRowsFn flattenAlphaRowsBest()
{
    static const FlattenRowsFn best =
        blendRowAvx2Available() ? flattenAlphaRowsAvx2 : flattenAlphaRowsSse2Loop;
    return best;
}
