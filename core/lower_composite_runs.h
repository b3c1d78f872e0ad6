#pragma once
// The display blend of many layers into the short runs of pixels a stroke sample recomposites.
#include "core/blend.h"

// blendRowsAvx2 for any count, with what is left after whole blocks of 32 pixels (16 and 8 at a
// time) kept in registers through every layer instead of being blended one layer after another.
// The same bytes as blendRowsScalarLoop; only call when the processor has AVX2.
void blendShortRowsAvx2(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                        const int* opacities, int layers, int count);
// The fastest form of this processor, chosen once.
BlendRowsFn blendShortRowsBest();
