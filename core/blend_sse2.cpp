#include "core/blend.h"

#include <cstring>
#include <emmintrin.h>

// The product (c - p) * a needs 17 bits, but only its low 16 bits are kept: a logical shift of the
// low half by 8 gives floor((c - p) * a / 256) modulo 256, and since the final byte p + floor(...)
// lies in 0..255, adding p and keeping the low byte gives exactly the defined result.
// Bytes 0 and 2 (blue, red) are handled in the even 16-bit lanes, bytes 1 and 3 (green, spare) in the
// odd ones, so four pixels take two multiplies and no unpacking of the pixels.

namespace {

inline __m128i blend4(__m128i px, __m128i w, __m128i ce, __m128i co, __m128i lowMask)
{
    __m128i pe = _mm_and_si128(px, lowMask);
    __m128i po = _mm_srli_epi16(px, 8);
    __m128i re = _mm_add_epi16(pe, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(ce, pe), w), 8));
    __m128i ro = _mm_add_epi16(po, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(co, po), w), 8));
    return _mm_or_si128(_mm_and_si128(re, lowMask), _mm_slli_epi16(ro, 8));
}

// Weights of four pixels from four density bytes (in the low 32 bits of d16, widened to 16 bits),
// each weight copied into both 16-bit halves of its pixel lane.
inline __m128i weights4(__m128i d16, __m128i op)
{
    __m128i d32 = _mm_unpacklo_epi16(d16, _mm_setzero_si128());
    __m128i w = _mm_srli_epi16(_mm_mullo_epi16(d32, op), 7);
    return _mm_or_si128(w, _mm_slli_epi32(w, 16));
}

}  // namespace

void blendRowSse2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity)
{
    if (opacity <= 0) return;
    const __m128i lowMask = _mm_set1_epi16(0x00ff);
    const __m128i ce = _mm_set1_epi32(int(colour & 0x00ff00ffu));
    const __m128i co = _mm_set1_epi32(int((colour >> 8) & 0x00ff00ffu));
    const __m128i op = _mm_set1_epi32(opacity);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(density + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(d, zero)) == 0xffff) continue;  // no ink in these 16 pixels
        __m128i dl = _mm_unpacklo_epi8(d, zero);
        __m128i dh = _mm_unpackhi_epi8(d, zero);
        __m128i* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p + 0, blend4(_mm_loadu_si128(p + 0), weights4(dl, op), ce, co, lowMask));
        _mm_storeu_si128(
            p + 1, blend4(_mm_loadu_si128(p + 1), weights4(_mm_srli_si128(dl, 8), op), ce, co, lowMask));
        _mm_storeu_si128(p + 2, blend4(_mm_loadu_si128(p + 2), weights4(dh, op), ce, co, lowMask));
        _mm_storeu_si128(
            p + 3, blend4(_mm_loadu_si128(p + 3), weights4(_mm_srli_si128(dh, 8), op), ce, co, lowMask));
    }
    for (; i + 4 <= count; i += 4) {
        uint32_t d4;
        std::memcpy(&d4, density + i, 4);
        if (d4 == 0) continue;
        __m128i d16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d4)), zero);
        __m128i* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p, blend4(_mm_loadu_si128(p), weights4(d16, op), ce, co, lowMask));
    }
    if (i < count) blendRowScalar(dst + i, density + i, count - i, colour, opacity);
}

void blendRowsScalarLoop(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                         const int* opacities, int layers, int count)
{
    for (int j = 0; j < layers; ++j) blendRowSse2(dst, density[j], count, colours[j], opacities[j]);
}
