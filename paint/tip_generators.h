#pragma once
// Generators of the built-in tips and the built-in tip set.
#include <cstdint>
#include "paint/brush_shape.h"

// 100 x 100 texels of the hard disc (radius 49.5, 5 x 5 samples per texel).
void generateHardDisc(uint8_t texels[kTipTexels]);
// 100 x 100 texels of the radial gradient from centre (middle) to outer (rim), 0 outside.
void generateGradient(uint8_t texels[kTipTexels], int outer, int centre);

// Fill tip index (0..15) of the set; other indices are ignored.
void makeHardTip(TipSet& set, int index);
void makeGradientTip(TipSet& set, int index, int outer, int centre);

// Tip 0 "ペン/硬" hard disc, 1 "ペン/柔" gradient 64..255, 2 "ブラシ" gradient 0..192,
// 3..15 "------" empty. Sets the modified mark so that the set gets written.
void installBuiltinTipSet(TipSet& set);
