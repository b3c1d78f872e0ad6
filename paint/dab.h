#pragma once
// One stamp of the brush tip, scaled to a diameter and placed at a sub-pixel position.
#include <cstdint>

#include "core/density_plane.h"
#include "paint/stroke_params.h"

// Stamps a dab centred at (X, Y) with diameter D, all in sixteenths of a pixel, into plane.
// dabDensity is the pressure-scaled density (0 draws nothing). Below 64 sixteenths the fine
// rasteriser (16 x 16 samples per pixel) is used, from 64 the coarse one (8 x 8 samples, one
// look-up where a pixel lies within one texel). Uses params.tip, density, antialias and overpaint.
// Never writes outside the plane. The tables it reuses are the calling thread's own.
// A key of the tip texels (never 0). paramsForStroke stores it in StrokeParams::tipKey, which lets
// dabs reuse tables built for that tip; parameters with tipKey 0 are drawn without them.
uint64_t tipKey(const uint8_t* texels);

void dab(DensityPlane& plane, int32_t X, int32_t Y, int32_t D, int32_t dabDensity,
         const StrokeParams& params);
