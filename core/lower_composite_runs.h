#pragma once
// The display blend of many layers into the short runs of pixels a stroke sample recomposites.
#include "core/blend.h"

// The multi-layer display blend with 16 pixels at a time (then 8, then one layer after another for
// the last few) kept in registers through every layer: the same bytes as blendRowsScalarLoop. Only
// call when the processor has AVX2.
void blendShortRowsAvx2(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                        const int* opacities, int layers, int count);
// The form of the program's table (simd_kernels.h).
BlendRowsFn blendShortRowsBest();
