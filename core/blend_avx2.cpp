#include "core/blend.h"

#include <immintrin.h>

#include "core/blend_split_avx2.h"

// The lane arithmetic of the SSE2 kernel (see there), eight pixels per register, with two savings:
// the weights of 16 pixels are made at once in 16-bit lanes, and the odd bytes are computed in
// place in the high byte of each 16-bit lane ((p << 8) + (c - p) * a keeps p + floor((c - p) a / 256)
// in its high byte modulo 2^16), so the two halves are joined by one byte blend. Compiled for AVX2
// function by function so that the rest of the program keeps the baseline instruction set.

namespace {

// blendSplit with the weights given as 128 w: p + floor((c - p) w / 256) is the high half of the
// product of 2 (c - p) and 128 w, which stays within 0..255 and so needs no mask.
__attribute__((target("avx2"))) inline void blendSplitHigh(__m256i& e, __m256i& o, __m256i w128, __m256i ce,
                                                           __m256i co)
{
    e = _mm256_add_epi16(e, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(ce, e), 1), w128));
    o = _mm256_add_epi16(o, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(co, o), 1), w128));
}

__attribute__((target("avx2"))) inline __m256i blend8(__m256i px, __m256i w, __m256i ce, __m256i co,
                                                      __m256i lowMask, __m256i highMask)
{
    const __m256i pe = _mm256_and_si256(px, lowMask);
    const __m256i po = _mm256_srli_epi16(px, 8);
    const __m256i re =
        _mm256_add_epi16(pe, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(ce, pe), w), 8));
    const __m256i ro =
        _mm256_add_epi16(_mm256_and_si256(px, highMask), _mm256_mullo_epi16(_mm256_sub_epi16(co, po), w));
    // Low bytes from re, high bytes from ro.
    return _mm256_blendv_epi8(ro, re, lowMask);
}

// Weights of 16 pixels (density bytes d16) as two registers of 8 pixels, each weight in both 16-bit
// halves of its pixel.
__attribute__((target("avx2"))) inline void weights16(__m128i d16, __m256i op, __m256i& w0, __m256i& w1)
{
    const __m256i w = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(d16), op), 7);
    const __m256i lo = _mm256_unpacklo_epi16(w, w);  // pixels 0-3 | 8-11
    const __m256i hi = _mm256_unpackhi_epi16(w, w);  // pixels 4-7 | 12-15
    w0 = _mm256_permute2x128_si256(lo, hi, 0x20);
    w1 = _mm256_permute2x128_si256(lo, hi, 0x31);
}

__attribute__((target("avx2"))) inline __m256i weights8(__m128i d8, __m256i op32)
{
    __m256i d32 = _mm256_cvtepu8_epi32(d8);
    __m256i w = _mm256_srli_epi16(_mm256_mullo_epi16(d32, op32), 7);
    return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

}  // namespace

__attribute__((target("avx2"))) void blendRowAvx2(uint32_t* dst, const uint8_t* density, int count,
                                                  uint32_t colour, int opacity)
{
    if (opacity <= 0) return;
    const __m256i lowMask = _mm256_set1_epi16(0x00ff);
    const __m256i highMask = _mm256_set1_epi16(int16_t(0xff00));
    const __m256i ce = _mm256_set1_epi32(int(colour & 0x00ff00ffu));
    const __m256i co = _mm256_set1_epi32(int((colour >> 8) & 0x00ff00ffu));
    const __m256i op16 = _mm256_set1_epi16(int16_t(opacity));
    const __m256i op32 = _mm256_set1_epi32(opacity);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(density + i));
        if (_mm256_testz_si256(d, d)) continue;  // no ink in these 32 pixels
        __m256i w0, w1, w2, w3;
        weights16(_mm256_castsi256_si128(d), op16, w0, w1);
        weights16(_mm256_extracti128_si256(d, 1), op16, w2, w3);
        __m256i* p = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(p + 0, blend8(_mm256_loadu_si256(p + 0), w0, ce, co, lowMask, highMask));
        _mm256_storeu_si256(p + 1, blend8(_mm256_loadu_si256(p + 1), w1, ce, co, lowMask, highMask));
        _mm256_storeu_si256(p + 2, blend8(_mm256_loadu_si256(p + 2), w2, ce, co, lowMask, highMask));
        _mm256_storeu_si256(p + 3, blend8(_mm256_loadu_si256(p + 3), w3, ce, co, lowMask, highMask));
    }
    for (; i + 8 <= count; i += 8) {
        __m128i d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(density + i));
        if (_mm_cvtsi128_si64(d8) == 0) continue;
        __m256i* p = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(p, blend8(_mm256_loadu_si256(p), weights8(d8, op32), ce, co, lowMask, highMask));
    }
    if (i < count) blendRowSse2(dst + i, density + i, count - i, colour, opacity);
}

__attribute__((target("avx2"))) void blendRowsAvx2(uint32_t* dst, const uint8_t* const* density,
                                                   const uint32_t* colours, const int* opacities, int layers,
                                                   int count)
{
    // Blocks of 32 pixels stay in registers while a group of layers is blended into them, kept in
    // the split even/odd form and in the pixel order in which the weights come out of widening the
    // density bytes ([0-3 | 8-11], [4-7 | 12-15], ...), so that neither the packing nor the lane
    // permutes are repeated for every layer.
    constexpr int G = 4;
    const __m256i lowMask = _mm256_set1_epi16(0x00ff);
    // 128 times the weight (density * opacity) >> 7.
    const __m256i weightMask = _mm256_set1_epi16(int16_t(0xff80));
    for (int first = 0; first < layers; first += G) {
        const int n = layers - first < G ? layers - first : G;
        __m256i ce[G], co[G], op16[G];
        const uint8_t* d[G];
        for (int j = 0; j < n; ++j) {
            const uint32_t c = colours[first + j];
            ce[j] = _mm256_set1_epi32(int(c & 0x00ff00ffu));
            co[j] = _mm256_set1_epi32(int((c >> 8) & 0x00ff00ffu));
            op16[j] = _mm256_set1_epi16(int16_t(opacities[first + j] < 0 ? 0 : opacities[first + j]));
            d[j] = density[first + j];
        }
        int i = 0;
        for (; i + 32 <= count; i += 32) {
            __m256i* p = reinterpret_cast<__m256i*>(dst + i);
            const __m256i p0 = _mm256_loadu_si256(p + 0), p1 = _mm256_loadu_si256(p + 1);
            const __m256i p2 = _mm256_loadu_si256(p + 2), p3 = _mm256_loadu_si256(p + 3);
            __m256i a0 = _mm256_permute2x128_si256(p0, p1, 0x20);  // pixels 0-3 | 8-11
            __m256i b0 = _mm256_permute2x128_si256(p0, p1, 0x31);  // 4-7 | 12-15
            __m256i a1 = _mm256_permute2x128_si256(p2, p3, 0x20);  // 16-19 | 24-27
            __m256i b1 = _mm256_permute2x128_si256(p2, p3, 0x31);  // 20-23 | 28-31
            __m256i ea0 = _mm256_and_si256(a0, lowMask), oa0 = _mm256_srli_epi16(a0, 8);
            __m256i eb0 = _mm256_and_si256(b0, lowMask), ob0 = _mm256_srli_epi16(b0, 8);
            __m256i ea1 = _mm256_and_si256(a1, lowMask), oa1 = _mm256_srli_epi16(a1, 8);
            __m256i eb1 = _mm256_and_si256(b1, lowMask), ob1 = _mm256_srli_epi16(b1, 8);
            for (int j = 0; j < n; ++j) {
                const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d[j] + i));
                if (_mm256_testz_si256(dv, dv)) continue;
                const __m256i wl = _mm256_and_si256(
                    _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(dv)), op16[j]),
                    weightMask);
                const __m256i wh = _mm256_and_si256(
                    _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(dv, 1)), op16[j]),
                    weightMask);
                blendSplitHigh(ea0, oa0, _mm256_unpacklo_epi16(wl, wl), ce[j], co[j]);
                blendSplitHigh(eb0, ob0, _mm256_unpackhi_epi16(wl, wl), ce[j], co[j]);
                blendSplitHigh(ea1, oa1, _mm256_unpacklo_epi16(wh, wh), ce[j], co[j]);
                blendSplitHigh(eb1, ob1, _mm256_unpackhi_epi16(wh, wh), ce[j], co[j]);
            }
            a0 = _mm256_or_si256(ea0, _mm256_slli_epi16(oa0, 8));
            b0 = _mm256_or_si256(eb0, _mm256_slli_epi16(ob0, 8));
            a1 = _mm256_or_si256(ea1, _mm256_slli_epi16(oa1, 8));
            b1 = _mm256_or_si256(eb1, _mm256_slli_epi16(ob1, 8));
            _mm256_storeu_si256(p + 0, _mm256_permute2x128_si256(a0, b0, 0x20));
            _mm256_storeu_si256(p + 1, _mm256_permute2x128_si256(a0, b0, 0x31));
            _mm256_storeu_si256(p + 2, _mm256_permute2x128_si256(a1, b1, 0x20));
            _mm256_storeu_si256(p + 3, _mm256_permute2x128_si256(a1, b1, 0x31));
        }
        if (i < count)
            for (int j = 0; j < n; ++j)
                blendRowAvx2(dst + i, d[j] + i, count - i, colours[first + j], opacities[first + j]);
    }
}
