#pragma once
// The lane arithmetic the AVX2 display blends share. Pixels are kept apart in their even (blue, red)
// and odd (green, spare) bytes, each in the low byte of a 16-bit lane; (c - p) * a is kept modulo
// 2^16, whose logical shift by 8 plus p gives p + floor((c - p) a / 256) in the low byte. Only for
// code compiled for AVX2.
#include <immintrin.h>

// One layer of weights w (one per 16-bit lane) and colour lanes ce, co on the split pixels e, o.
__attribute__((target("avx2"))) inline void blendSplit(__m256i& e, __m256i& o, __m256i w, __m256i ce,
                                                       __m256i co, __m256i lowMask)
{
    e = _mm256_and_si256(
        _mm256_add_epi16(e, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(ce, e), w), 8)), lowMask);
    o = _mm256_and_si256(
        _mm256_add_epi16(o, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(co, o), w), 8)), lowMask);
}
