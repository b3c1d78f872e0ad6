#include "core/blend.h"

#include <immintrin.h>

// The same lane arithmetic as the SSE2 kernel (see there), eight pixels per register. Compiled for
// AVX2 function by function so that the rest of the program keeps the baseline instruction set.

namespace {

__attribute__((target("avx2"))) inline __m256i blend8(__m256i px, __m256i w, __m256i ce,
                                                      __m256i co, __m256i lowMask)
{
    __m256i pe = _mm256_and_si256(px, lowMask);
    __m256i po = _mm256_srli_epi16(px, 8);
    __m256i re = _mm256_add_epi16(
        pe, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(ce, pe), w), 8));
    __m256i ro = _mm256_add_epi16(
        po, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(co, po), w), 8));
    return _mm256_or_si256(_mm256_and_si256(re, lowMask), _mm256_slli_epi16(ro, 8));
}

__attribute__((target("avx2"))) inline __m256i weights8(__m128i d8, __m256i op)
{
    __m256i d32 = _mm256_cvtepu8_epi32(d8);
    __m256i w = _mm256_srli_epi16(_mm256_mullo_epi16(d32, op), 7);
    return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

}  // namespace

__attribute__((target("avx2"))) void blendRowAvx2(uint32_t* dst, const uint8_t* density, int count,
                                                  uint32_t colour, int opacity)
{
    if (opacity <= 0)
        return;
    const __m256i lowMask = _mm256_set1_epi16(0x00ff);
    const __m256i ce = _mm256_set1_epi32(int(colour & 0x00ff00ffu));
    const __m256i co = _mm256_set1_epi32(int((colour >> 8) & 0x00ff00ffu));
    const __m256i op = _mm256_set1_epi32(opacity);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(density + i));
        if (_mm256_testz_si256(d, d))
            continue;  // no ink in these 32 pixels
        __m128i lo = _mm256_castsi256_si128(d);
        __m128i hi = _mm256_extracti128_si256(d, 1);
        __m256i* p = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(p + 0, blend8(_mm256_loadu_si256(p + 0), weights8(lo, op), ce, co, lowMask));
        _mm256_storeu_si256(p + 1, blend8(_mm256_loadu_si256(p + 1),
                                          weights8(_mm_srli_si128(lo, 8), op), ce, co, lowMask));
        _mm256_storeu_si256(p + 2, blend8(_mm256_loadu_si256(p + 2), weights8(hi, op), ce, co, lowMask));
        _mm256_storeu_si256(p + 3, blend8(_mm256_loadu_si256(p + 3),
                                          weights8(_mm_srli_si128(hi, 8), op), ce, co, lowMask));
    }
    for (; i + 8 <= count; i += 8) {
        __m128i d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(density + i));
        if (_mm_cvtsi128_si64(d8) == 0)
            continue;
        __m256i* p = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(p, blend8(_mm256_loadu_si256(p), weights8(d8, op), ce, co, lowMask));
    }
    if (i < count)
        blendRowSse2(dst + i, density + i, count - i, colour, opacity);
}

bool blendRowAvx2Available()
{
    return __builtin_cpu_supports("avx2");
}

BlendRowFn blendRowBest()
{
    static const BlendRowFn best = blendRowAvx2Available() ? blendRowAvx2 : blendRowSse2;
    return best;
}
