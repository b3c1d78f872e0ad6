#pragma once
// Row kernels of the display blend.
//
// For every pixel i of a row: a = (density[i] * opacity) >> 7 and each of the four bytes p of
// dst[i] becomes p + floor((c - p) * a / 256), with c the matching byte of colour. opacity must be
// 0..128 so that a stays within 0..255. The vector forms produce exactly the bytes of the scalar one.
#include <cstdint>

using BlendRowFn = void (*)(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);

// Reference definition, one pixel and one byte at a time.
void blendRowScalar(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);
// Four pixels per step in 16-bit lanes; x86-64 baseline.
void blendRowSse2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);
// Eight pixels per step; only call when the processor has AVX2 (processorHasAvx2()).
void blendRowAvx2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);

// The kernel of the program's table (simd_kernels.h).
BlendRowFn blendRowBest();

// Several layers blended in order into the same row: density[j], colours[j] and opacities[j] for
// j = 0..layers-1, bottom first. The result equals blending the layers one after another.
using BlendRowsFn = void (*)(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                             const int* opacities, int layers, int count);
// One layer after another through blendRowSse2.
void blendRowsScalarLoop(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                         const int* opacities, int layers, int count);
// Groups of four layers per pass over the row; only with AVX2.
void blendRowsAvx2(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                   const int* opacities, int layers, int count);
BlendRowsFn blendRowsBest();

// One pixel blended with a constant weight a (0..255), every byte: p + floor((c - p) * a / 256).
inline uint32_t blendPixelConst(uint32_t pixel, uint32_t colour, int a)
{
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        int p = int((pixel >> k) & 255u);
        int c = int((colour >> k) & 255u);
        p += ((c - p) * a) >> 8;
        out |= uint32_t(p) << k;
    }
    return out;
}
