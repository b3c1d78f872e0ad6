#pragma once
// The four view samplers that carry the display composite into the canvas back buffer. Source
// positions are kept in 14-bit fixed point (16384 = one source pixel); window pixels whose position
// falls outside the source take the full 32-bit outside colour.
#include <cstdint>

#include "core/rect.h"

class Image32;

// The image point (imgX, imgY) lands on the window point (winX, winY).
struct SampleOrigin {
    int32_t imgX = 0;
    int32_t imgY = 0;
    int32_t winX = 0;
    int32_t winY = 0;
};

// Rotation coefficients of the view: cos and sin of the negated angle and 1 / scale.
struct SampleRotation {
    double cosNegA = 1.0;
    double sinNegA = 0.0;
    double invScale = 1.0;
};

// destRect is in window pixels and is clipped to dest. The zoom of the scale samplers is kept inside
// 10..1000 percent.

// Nearest pixel at zoomPercent; the source pixel is copied whole.
void sampleNearestScaled(Image32& dest, const Image32& source, const Rect& destRect,
                         const SampleOrigin& origin, int zoomPercent, bool mirror, uint32_t outside);
// Mean of the covered block of blue, green and red (for zoom below 100 %), spare byte 0. A window
// pixel whose block covers no source pixel (enlarged views) is left as it was.
void sampleAreaScaled(Image32& dest, const Image32& source, const Rect& destRect, const SampleOrigin& origin,
                      int zoomPercent, bool mirror, uint32_t outside);
// Nearest pixel through the rotation; the source pixel is copied whole.
void sampleNearestRotated(Image32& dest, const Image32& source, const Rect& destRect,
                          const SampleOrigin& origin, const SampleRotation& rotation, bool mirror,
                          uint32_t outside);
// Bilinear through the rotation with weights summing to 255; spare byte 0.
void sampleBilinearRotated(Image32& dest, const Image32& source, const Rect& destRect,
                           const SampleOrigin& origin, const SampleRotation& rotation, bool mirror,
                           uint32_t outside);
