/*
 * Runs the opaque flatten four pixels at a time in 16-bit lanes. A row goes through blocks of 16
 * pixels, then of four, and the scalar function takes the last three or fewer; blocks whose
 * density is all zero are passed over without touching dst. The flatten with transparency uses
 * vectors only to find such empty blocks and leaves its arithmetic to the scalar function.
 */
#include <cstring>
#include <emmintrin.h>

#include "core/flatten_row.h"

// The truncated division by 255 in 16-bit lanes: with n = |c - p| * a (at most 65025),
// n / 255 = (n + 1 + (n >> 8)) >> 8 exactly, and the sign of c - p is put back afterwards (C++
// division truncates towards zero). Two pixels per register, one 16-bit lane per byte.

namespace {

inline __m128i flatten2(__m128i p, __m128i c, __m128i w)
{
    const __m128i d = _mm_sub_epi16(c, p);
    // All ones where c < p, else 0: xor and subtract then negate just those lanes, giving |d| on
    // the next line and putting the sign back on q at the end.
    const __m128i sign = _mm_srai_epi16(d, 15);
    const __m128i n = _mm_mullo_epi16(_mm_sub_epi16(_mm_xor_si128(d, sign), sign), w);
    // The sum peaks at 65025 + 1 + 254 = 65280 and so fits an unsigned lane; n = 12800 gives 12851
    // >> 8 = 50.
    const __m128i q =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(n, _mm_set1_epi16(1)), _mm_srli_epi16(n, 8)), 8);
    return _mm_add_epi16(p, _mm_sub_epi16(_mm_xor_si128(q, sign), sign));
}

// Four pixels; d16 holds their weights in its low four 16-bit lanes.
inline __m128i flatten4(__m128i px, __m128i d16, __m128i c, __m128i op)
{
    const __m128i zero = _mm_setzero_si128();
    // The product is at most 255 * 128 = 32640, so its low 16 bits hold it whole as long as
    // opacity stays within 128.
    const __m128i w = _mm_srli_epi16(_mm_mullo_epi16(d16, op), 7);
    // Doubled here and again below, so that all four byte lanes of a pixel get the same weight.
    const __m128i w2 = _mm_unpacklo_epi16(w, w);
    const __m128i lo = flatten2(_mm_unpacklo_epi8(px, zero), c, _mm_unpacklo_epi32(w2, w2));
    const __m128i hi = flatten2(_mm_unpackhi_epi8(px, zero), c, _mm_unpackhi_epi32(w2, w2));
    const __m128i spare = _mm_set1_epi32(int(0xff000000u));
    // The spare byte was blended towards 0 along with the colour bytes, so it is taken from px
    // again.
    return _mm_or_si128(_mm_andnot_si128(spare, _mm_packus_epi16(lo, hi)), _mm_and_si128(px, spare));
}

}  // namespace

void flattenRowSse2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity)
{
    if (opacity <= 0) return;
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour & 0x00ffffffu)), zero);
    const __m128i op = _mm_set1_epi16(int16_t(opacity));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(density + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(d, zero)) == 0xffff) continue;  // no ink in these 16 pixels
        const __m128i dl = _mm_unpacklo_epi8(d, zero), dh = _mm_unpackhi_epi8(d, zero);
        __m128i* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p + 0, flatten4(_mm_loadu_si128(p + 0), dl, c, op));
        // The shift brings the densities of pixels 4 to 7 into the low lanes, the ones flatten4
        // reads.
        _mm_storeu_si128(p + 1, flatten4(_mm_loadu_si128(p + 1), _mm_srli_si128(dl, 8), c, op));
        _mm_storeu_si128(p + 2, flatten4(_mm_loadu_si128(p + 2), dh, c, op));
        _mm_storeu_si128(p + 3, flatten4(_mm_loadu_si128(p + 3), _mm_srli_si128(dh, 8), c, op));
    }
    for (; i + 4 <= count; i += 4) {
        uint32_t d4;
        std::memcpy(&d4, density + i, 4);
        if (d4 == 0) continue;
        __m128i* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d4)), zero);
        _mm_storeu_si128(p, flatten4(_mm_loadu_si128(p), d16, c, op));
    }
    if (i < count) flattenRowScalar(dst + i, density + i, count - i, colour, opacity);
}

void flattenRowsSse2Loop(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                         const int* opacities, int layers, int count)
{
    for (int j = 0; j < layers; ++j) flattenRowSse2(dst, density[j], count, colours[j], opacities[j]);
}

void flattenAlphaRowSse2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity)
{
    if (opacity <= 0) return;
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    while (i < count) {
        const int n = count - i < 16 ? count - i : 16;
        if (n == 16) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(density + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(d, zero)) == 0xffff) {
                i += 16;
                continue;
            }
        }
        // A last group of fewer than 16 pixels arrives untested; the scalar function skips its
        // zero weights itself.
        flattenAlphaRowScalar(dst + i, density + i, n, colour, opacity);
        i += n;
    }
}
