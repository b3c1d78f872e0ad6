#include "core/lower_composite_runs.h"

#include <immintrin.h>

#include "core/blend_split_avx2.h"

namespace {

__attribute__((target("avx2"))) inline __m256i evenBytes(uint32_t colour)
{
    return _mm256_set1_epi32(int(colour & 0x00ff00ffu));
}

__attribute__((target("avx2"))) inline __m256i oddBytes(uint32_t colour)
{
    return _mm256_set1_epi32(int((colour >> 8) & 0x00ff00ffu));
}

// Pixels 0 .. 15 of dst through every layer, density bytes at `at` of each row. The weights come out
// of widening 16 density bytes in the order [0-3 | 8-11], [4-7 | 12-15], so the pixels are held so.
__attribute__((target("avx2"))) void block16(uint32_t* dst, const uint8_t* const* density, int at,
                                             const uint32_t* colours, const int* opacities, int layers)
{
    const __m256i lowMask = _mm256_set1_epi16(0x00ff);
    __m256i* p = reinterpret_cast<__m256i*>(dst);
    const __m256i p0 = _mm256_loadu_si256(p), p1 = _mm256_loadu_si256(p + 1);
    const __m256i a = _mm256_permute2x128_si256(p0, p1, 0x20);
    const __m256i b = _mm256_permute2x128_si256(p0, p1, 0x31);
    __m256i ea = _mm256_and_si256(a, lowMask), oa = _mm256_srli_epi16(a, 8);
    __m256i eb = _mm256_and_si256(b, lowMask), ob = _mm256_srli_epi16(b, 8);
    for (int j = 0; j < layers; ++j) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(density[j] + at));
        if (_mm_testz_si128(d, d)) continue;
        const __m256i w = _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_cvtepu8_epi16(d), _mm256_set1_epi16(int16_t(opacities[j]))), 7);
        const __m256i ce = evenBytes(colours[j]), co = oddBytes(colours[j]);
        blendSplit(ea, oa, _mm256_unpacklo_epi16(w, w), ce, co, lowMask);
        blendSplit(eb, ob, _mm256_unpackhi_epi16(w, w), ce, co, lowMask);
    }
    const __m256i ra = _mm256_or_si256(ea, _mm256_slli_epi16(oa, 8));
    const __m256i rb = _mm256_or_si256(eb, _mm256_slli_epi16(ob, 8));
    _mm256_storeu_si256(p, _mm256_permute2x128_si256(ra, rb, 0x20));
    _mm256_storeu_si256(p + 1, _mm256_permute2x128_si256(ra, rb, 0x31));
}

// Pixels 0 .. 7 of dst through every layer.
__attribute__((target("avx2"))) void block8(uint32_t* dst, const uint8_t* const* density, int at,
                                            const uint32_t* colours, const int* opacities, int layers)
{
    const __m256i lowMask = _mm256_set1_epi16(0x00ff);
    __m256i* p = reinterpret_cast<__m256i*>(dst);
    const __m256i px = _mm256_loadu_si256(p);
    __m256i e = _mm256_and_si256(px, lowMask), o = _mm256_srli_epi16(px, 8);
    for (int j = 0; j < layers; ++j) {
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(density[j] + at));
        if (_mm_cvtsi128_si64(d) == 0) continue;
        // One weight per pixel, below 2^15, copied into both 16-bit halves.
        __m256i w = _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_cvtepu8_epi32(d), _mm256_set1_epi32(opacities[j])), 7);
        w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
        blendSplit(e, o, w, evenBytes(colours[j]), oddBytes(colours[j]), lowMask);
    }
    _mm256_storeu_si256(p, _mm256_or_si256(e, _mm256_slli_epi16(o, 8)));
}

}  // namespace

__attribute__((target("avx2"))) void blendShortRowsAvx2(uint32_t* dst, const uint8_t* const* density,
                                                        const uint32_t* colours, const int* opacities,
                                                        int layers, int count)
{
    // Even long runs go 16 pixels at a time: with fewer instructions per layer than the blocks of
    // 32 of blendRowsAvx2, more density rows are fetched at once, and the fetches are what the
    // short runs of a tall stack wait for.
    int i = 0;
    for (; i + 16 <= count; i += 16) block16(dst + i, density, i, colours, opacities, layers);
    for (; i + 8 <= count; i += 8) block8(dst + i, density, i, colours, opacities, layers);
    if (i < count)
        for (int j = 0; j < layers; ++j)
            blendRowSse2(dst + i, density[j] + i, count - i, colours[j], opacities[j]);
}
