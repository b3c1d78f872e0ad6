#include <immintrin.h>

#include "core/blend.h"
#include "core/cpu_check.h"
#include "core/flatten_row.h"

// The flatten with transparency of several layers, eight pixels per step, in exact integers carried in
// float lanes. With a = the layer weight and s = the spare byte, f = a / 255 and g = s / 255, the
// definition's colour byte trunc((p g' + c f) / h + 0.5) is the rounding of N / D with the integers
//   D = 255 (a + s) - a s  (at most 65025)  and  N = p s (255 - a) + c 255 a  (at most 255 D),
// all below 2^24 and so exact in floats. Unless N / D lies exactly halfway between two integers, it
// is at least 1 / (2 D) away from that, far more than the error of the definition's doubles: the
// byte is the integer nearest to N / D. Here N / D comes from a float reciprocal, off by less than
// kQuotientError; where it lands that close to a halfway point (a true halfway case or one near it),
// the eight pixels take that layer through the scalar definition. The spare byte trunc(h 255 + 0.5) is
// floor((D + 127.5) / 255), whose value is never closer than 1 / 510 to an integer.
// Compiled for AVX2 and FMA (the fused products are exact here, integers below 2^24) function by
// function so that the rest of the program keeps the baseline set.

namespace {

#define AVX2 __attribute__((target("avx2,fma")))

// Bound on the error of the quotient from the reciprocal: 2^-24 relative twice, on values up to 255.
constexpr float kQuotientError = 4e-5f;

// One colour channel: the nearest integer to N / D (as a float); the distance of the quotient from
// it goes into the largest distance so far, dist.
AVX2 inline __m256 mixChannel(__m256 p, __m256 cB, __m256 A, __m256 rD, __m256& dist)
{
    const __m256 x = _mm256_mul_ps(_mm256_fmadd_ps(p, A, cB), rD);
    const __m256 q = _mm256_round_ps(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 away = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(x, q));
    // Lanes without ink may be NaN: max gives its second operand then, so they are left out.
    dist = _mm256_max_ps(away, dist);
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

// What one layer brings to every group of pixels.
struct LayerLanes {
    const uint8_t* density;
    __m128i opacity;  // in every 16-bit lane
    __m256 c255[3];   // 255 times the colour's blue, green and red
    __m256 c[3];      // the colour's blue, green and red
};

// One layer over eight pixels; false (v unchanged) when a lane came near a rounding edge.
__attribute__((always_inline)) AVX2 inline bool flattenLayer8(Pixels8& v, __m128i d8, const LayerLanes& layer)
{
    const __m128i a16 = _mm_srli_epi16(_mm_mullo_epi16(_mm_cvtepu8_epi16(d8), layer.opacity), 7);
    const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(a16));
    const __m256 keep = _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ);
    const int inked = _mm256_movemask_ps(keep);
    // Over nothing yet (the paper of a drawing) the layer gives its colour with its weight as coverage.
    if (_mm256_movemask_ps(_mm256_cmp_ps(v.s, _mm256_setzero_ps(), _CMP_EQ_OQ)) == 0xff) {
        v = Pixels8{_mm256_blendv_ps(v.b, layer.c[0], keep), _mm256_blendv_ps(v.g, layer.c[1], keep),
                    _mm256_blendv_ps(v.r, layer.c[2], keep), _mm256_blendv_ps(v.s, a, keep)};
        return true;
    }
    const __m256 full = _mm256_set1_ps(255.0f);
    const __m256 A = _mm256_mul_ps(_mm256_sub_ps(full, a), v.s);  // s (255 - a)
    const __m256 D = _mm256_fmadd_ps(full, a, A);
    // Lanes without ink may divide by zero; their results are not kept.
    const __m256 rD = _mm256_div_ps(_mm256_set1_ps(1.0f), D);
    __m256 dist = _mm256_setzero_ps();
    const __m256 b = mixChannel(v.b, _mm256_mul_ps(layer.c255[0], a), A, rD, dist);
    const __m256 g = mixChannel(v.g, _mm256_mul_ps(layer.c255[1], a), A, rD, dist);
    const __m256 r = mixChannel(v.r, _mm256_mul_ps(layer.c255[2], a), A, rD, dist);
    // Near a halfway point the float quotient cannot tell the rounding.
    const int near =
        _mm256_movemask_ps(_mm256_cmp_ps(dist, _mm256_set1_ps(0.5f - kQuotientError), _CMP_GT_OQ));
    if (near & inked) return false;
    const __m256 s = _mm256_floor_ps(
        _mm256_mul_ps(_mm256_add_ps(D, _mm256_set1_ps(127.5f)), _mm256_set1_ps(1.0f / 255.0f)));
    if (inked == 0xff) {
        v = Pixels8{b, g, r, s};
        return true;
    }
    v.b = _mm256_blendv_ps(v.b, b, keep);
    v.g = _mm256_blendv_ps(v.g, g, keep);
    v.r = _mm256_blendv_ps(v.r, r, keep);
    v.s = _mm256_blendv_ps(v.s, s, keep);
    return true;
}

// The layer over the eight pixels v at x through the scalar definition: out of line, it is rare.
__attribute__((noinline)) AVX2 void flattenGroupScalar(Pixels8& v, const uint8_t* density, uint32_t colour,
                                                       int opacity)
{
    uint32_t held[8];
    storePixels(held, v);
    flattenAlphaRowScalar(held, density, 8, colour, opacity);
    v = loadPixels(held);
}

// Layer j over the eight pixels v at x, through the scalar definition where the vector form
// declines.
__attribute__((always_inline)) AVX2 inline void flattenGroup(Pixels8& v, const LayerLanes& layer,
                                                             uint32_t colour, int opacity, int x)
{
    const __m128i d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(layer.density + x));
    if (_mm_cvtsi128_si64(d8) == 0) return;
    if (!flattenLayer8(v, d8, layer)) flattenGroupScalar(v, layer.density + x, colour, opacity);
}

// Up to kChunkLayers layers (with opacity) over the row.
AVX2 void flattenAlphaChunk(uint32_t* dst, const LayerLanes* lanes, const uint32_t* colour,
                            const int* opacity, int n, int count)
{
    // Pairs of groups of eight pixels go through every layer together: one group's layers form a
    // chain of dependent steps, and the other group fills its wait.
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        Pixels8 v0 = loadPixels(dst + i), v1 = loadPixels(dst + i + 8);
        for (int j = 0; j < n; ++j) {
            flattenGroup(v0, lanes[j], colour[j], opacity[j], i);
            flattenGroup(v1, lanes[j], colour[j], opacity[j], i + 8);
        }
        storePixels(dst + i, v0);
        storePixels(dst + i + 8, v1);
    }
    for (; i + 8 <= count; i += 8) {
        Pixels8 v = loadPixels(dst + i);
        for (int j = 0; j < n; ++j) flattenGroup(v, lanes[j], colour[j], opacity[j], i);
        storePixels(dst + i, v);
    }
    if (i < count)
        for (int j = 0; j < n; ++j)
            flattenAlphaRowScalar(dst + i, lanes[j].density + i, count - i, colour[j], opacity[j]);
}

}  // namespace

AVX2 void flattenAlphaRowsAvx2(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                               const int* opacities, int layers, int count)
{
    constexpr int kChunkLayers = 64;
    LayerLanes lanes[kChunkLayers];
    uint32_t colour[kChunkLayers];
    int opacity[kChunkLayers];
    int n = 0;
    for (int j = 0; j < layers; ++j) {
        // Layers without opacity change nothing.
        if (opacities[j] > 0) {
            const uint32_t c = colours[j];
            const float blue = float(c & 255u), green = float((c >> 8) & 255u), red = float((c >> 16) & 255u);
            lanes[n] = LayerLanes{
                density[j],
                _mm_set1_epi16(int16_t(opacities[j])),
                {_mm256_set1_ps(255.0f * blue), _mm256_set1_ps(255.0f * green), _mm256_set1_ps(255.0f * red)},
                {_mm256_set1_ps(blue), _mm256_set1_ps(green), _mm256_set1_ps(red)}};
            colour[n] = c;
            opacity[n] = opacities[j];
            ++n;
        }
        if (n == kChunkLayers || (j + 1 == layers && n > 0)) {
            flattenAlphaChunk(dst, lanes, colour, opacity, n, count);
            n = 0;
        }
    }
}

#undef AVX2

bool flattenAlphaRowsAvx2Available()
{
    return processorHasAvx2() && __builtin_cpu_supports("fma");
}

void flattenAlphaRowsSse2Loop(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                              const int* opacities, int layers, int count)
{
    for (int j = 0; j < layers; ++j) flattenAlphaRowSse2(dst, density[j], count, colours[j], opacities[j]);
}

