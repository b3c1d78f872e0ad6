#include <immintrin.h>

#include <array>

#include "core/blend.h"
#include "core/flatten_row.h"

// The opaque flatten with the display blend's layout of the pixels in registers (see there); the
// flatten with transparency in double lanes, four pixels per step, with the operations of the
// scalar definition in the same order, so that every rounding is the same. Compiled for AVX2
// function by function so that the rest of the program keeps the baseline instruction set.

namespace {

#define AVX2 __attribute__((target("avx2")))

// One byte p per 16-bit lane (in the low byte) flattened with colour bytes c at weights a:
// p + trunc((c - p) a / 255) is p plus or minus (as c - p) the quotient of |c - p| a (at most 65025)
// by 255, and floor(n / 255) = (n * 0x8081) >> 23 for every n below 65536.
AVX2 inline __m256i flattenLanes(__m256i p, __m256i c, __m256i a)
{
    const __m256i d = _mm256_sub_epi16(c, p);
    const __m256i n = _mm256_mullo_epi16(_mm256_abs_epi16(d), a);
    const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(n, _mm256_set1_epi16(int16_t(0x8081))), 7);
    return _mm256_add_epi16(p, _mm256_sign_epi16(q, d));
}

// One colour byte of four pixels (the low byte of each 32-bit lane of p): trunc((p g' + c f) / h + 0.5).
AVX2 inline __m128i mixChannel(__m128i p, __m256d c, __m256d f, __m256d g2, __m256d h)
{
    const __m256d pc = _mm256_cvtepi32_pd(_mm_and_si128(p, _mm_set1_epi32(255)));
    const __m256d m = _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(pc, g2), _mm256_mul_pd(c, f)), h);
    return _mm256_cvttpd_epi32(_mm256_add_pd(m, _mm256_set1_pd(0.5)));
}

// k / 255.0 for every byte k, the same doubles the scalar division gives.
const std::array<double, 256> byteFractions = [] {
    std::array<double, 256> t{};
    for (int k = 0; k < 256; ++k) t[size_t(k)] = double(k) / 255.0;
    return t;
}();

AVX2 inline __m256d fractionsOf(const double* fractions, __m128i bytes)
{
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), fractions, bytes, all, 8);
}

}  // namespace

AVX2 void flattenRowsAvx2(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                          const int* opacities, int layers, int count)
{
    // As the multi-layer display blend: blocks of 32 pixels stay in registers while a group of layers
    // is flattened into them, split into even (blue, red) and odd (green, spare) bytes and in the
    // pixel order in which the weights come out of widening the density bytes ([0-3 | 8-11],
    // [4-7 | 12-15], ...). The spare bytes are put back from the pixels at the end.
    constexpr int G = 4;
    const __m256i lowMask = _mm256_set1_epi16(0x00ff);
    const __m256i spare = _mm256_set1_epi32(int(0xff000000u));
    for (int first = 0; first < layers; first += G) {
        const int n = layers - first < G ? layers - first : G;
        __m256i ce[G], co[G], op16[G];
        const uint8_t* d[G];
        for (int j = 0; j < n; ++j) {
            const uint32_t c = colours[first + j] & 0x00ffffffu;
            ce[j] = _mm256_set1_epi32(int(c & 0x00ff00ffu));
            co[j] = _mm256_set1_epi32(int((c >> 8) & 0x00ff00ffu));
            op16[j] = _mm256_set1_epi16(int16_t(opacities[first + j] < 0 ? 0 : opacities[first + j]));
            d[j] = density[first + j];
        }
        int i = 0;
        for (; i + 32 <= count; i += 32) {
            __m256i dv[G];
            bool any = false;
            for (int j = 0; j < n; ++j) {
                dv[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d[j] + i));
                any |= !_mm256_testz_si256(dv[j], dv[j]);
            }
            if (!any) continue;
            __m256i* p = reinterpret_cast<__m256i*>(dst + i);
            const __m256i p0 = _mm256_loadu_si256(p + 0), p1 = _mm256_loadu_si256(p + 1);
            const __m256i p2 = _mm256_loadu_si256(p + 2), p3 = _mm256_loadu_si256(p + 3);
            const __m256i a0 = _mm256_permute2x128_si256(p0, p1, 0x20);  // pixels 0-3 | 8-11
            const __m256i b0 = _mm256_permute2x128_si256(p0, p1, 0x31);  // 4-7 | 12-15
            const __m256i a1 = _mm256_permute2x128_si256(p2, p3, 0x20);  // 16-19 | 24-27
            const __m256i b1 = _mm256_permute2x128_si256(p2, p3, 0x31);  // 20-23 | 28-31
            __m256i e0 = _mm256_and_si256(a0, lowMask), o0 = _mm256_srli_epi16(a0, 8);
            __m256i e1 = _mm256_and_si256(b0, lowMask), o1 = _mm256_srli_epi16(b0, 8);
            __m256i e2 = _mm256_and_si256(a1, lowMask), o2 = _mm256_srli_epi16(a1, 8);
            __m256i e3 = _mm256_and_si256(b1, lowMask), o3 = _mm256_srli_epi16(b1, 8);
            for (int j = 0; j < n; ++j) {
                if (_mm256_testz_si256(dv[j], dv[j])) continue;
                const __m256i wl = _mm256_srli_epi16(
                    _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(dv[j])), op16[j]), 7);
                const __m256i wh = _mm256_srli_epi16(
                    _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(dv[j], 1)), op16[j]), 7);
                const __m256i w0 = _mm256_unpacklo_epi16(wl, wl), w1 = _mm256_unpackhi_epi16(wl, wl);
                const __m256i w2 = _mm256_unpacklo_epi16(wh, wh), w3 = _mm256_unpackhi_epi16(wh, wh);
                e0 = flattenLanes(e0, ce[j], w0);
                o0 = flattenLanes(o0, co[j], w0);
                e1 = flattenLanes(e1, ce[j], w1);
                o1 = flattenLanes(o1, co[j], w1);
                e2 = flattenLanes(e2, ce[j], w2);
                o2 = flattenLanes(o2, co[j], w2);
                e3 = flattenLanes(e3, ce[j], w3);
                o3 = flattenLanes(o3, co[j], w3);
            }
            const __m256i q0 = _mm256_or_si256(e0, _mm256_slli_epi16(o0, 8));
            const __m256i q1 = _mm256_or_si256(e1, _mm256_slli_epi16(o1, 8));
            const __m256i q2 = _mm256_or_si256(e2, _mm256_slli_epi16(o2, 8));
            const __m256i q3 = _mm256_or_si256(e3, _mm256_slli_epi16(o3, 8));
            _mm256_storeu_si256(p + 0,
                                _mm256_blendv_epi8(_mm256_permute2x128_si256(q0, q1, 0x20), p0, spare));
            _mm256_storeu_si256(p + 1,
                                _mm256_blendv_epi8(_mm256_permute2x128_si256(q0, q1, 0x31), p1, spare));
            _mm256_storeu_si256(p + 2,
                                _mm256_blendv_epi8(_mm256_permute2x128_si256(q2, q3, 0x20), p2, spare));
            _mm256_storeu_si256(p + 3,
                                _mm256_blendv_epi8(_mm256_permute2x128_si256(q2, q3, 0x31), p3, spare));
        }
        if (i < count)
            for (int j = 0; j < n; ++j)
                flattenRowSse2(dst + i, d[j] + i, count - i, colours[first + j], opacities[first + j]);
    }
}

AVX2 void flattenRowAvx2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity)
{
    flattenRowsAvx2(dst, &density, &colour, &opacity, 1, count);
}

AVX2 void flattenAlphaRowAvx2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity)
{
    if (opacity <= 0) return;
    const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5), full = _mm256_set1_pd(255.0);
    const __m256d cb = _mm256_set1_pd(double(colour & 255u));
    const __m256d cg = _mm256_set1_pd(double((colour >> 8) & 255u));
    const __m256d cr = _mm256_set1_pd(double((colour >> 16) & 255u));
    const __m128i op = _mm_set1_epi32(opacity);
    const double* fractions = byteFractions.data();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        int d4;
        __builtin_memcpy(&d4, density + i, 4);
        if (d4 == 0) continue;
        const __m128i a = _mm_srli_epi32(_mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(d4)), op), 7);
        const __m128i untouched = _mm_cmpeq_epi32(a, _mm_setzero_si128());
        if (_mm_movemask_epi8(untouched) == 0xffff) continue;
        __m128i* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i px = _mm_loadu_si128(p);
        const __m256d f = fractionsOf(fractions, a);
        const __m256d g = fractionsOf(fractions, _mm_srli_epi32(px, 24));
        const __m256d h = _mm256_sub_pd(_mm256_add_pd(f, g), _mm256_mul_pd(f, g));
        const __m256d g2 = _mm256_mul_pd(g, _mm256_sub_pd(one, f));
        const __m128i s = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(h, full), half));
        const __m128i r = mixChannel(_mm_srli_epi32(px, 16), cr, f, g2, h);
        const __m128i gg = mixChannel(_mm_srli_epi32(px, 8), cg, f, g2, h);
        const __m128i b = mixChannel(px, cb, f, g2, h);
        __m128i v = _mm_or_si128(_mm_slli_epi32(s, 24), _mm_slli_epi32(r, 16));
        v = _mm_or_si128(v, _mm_or_si128(_mm_slli_epi32(gg, 8), b));
        _mm_storeu_si128(p, _mm_blendv_epi8(v, px, untouched));
    }
    if (i < count) flattenAlphaRowScalar(dst + i, density + i, count - i, colour, opacity);
}

#undef AVX2
