/*
 * Turns a loaded picture into a brush tip by way of a temporary density plane, touching the tip
 * set only after the index, the size and the plane's allocation have been accepted.
 */
#include "paint/tip_from_image.h"

#include <cstring>

#include "core/density_plane.h"

TipImageResult tipFromImage(TipSet& set, int index, const Image32& image, bool hasAlpha)
{
    if (index < 0 || index >= kTipCount || image.isEmpty() || image.width != kTipSide ||
        image.height != kTipSide)
        return TipImageResult::WrongSize;
    DensityPlane plane;
    if (!plane.create(kTipSide, kTipSide)) return TipImageResult::OutOfMemory;
    image.imageToPlane(plane, hasAlpha);
    // The copy goes row by row because the plane has its own stride, while the texels are packed
    // at kTipSide bytes per row.
    for (int v = 0; v < kTipSide; ++v)
        std::memcpy(set.tips[index].texels + v * kTipSide, plane.row(v), kTipSide);
    return TipImageResult::Done;
}
