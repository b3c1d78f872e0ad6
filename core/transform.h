#pragma once
// Geometry operations on density planes: flips, quarter turns, canvas resize with an anchor, crop
// and the Lanczos-3 scale.
//
// The forms that change the size come in two flavours: one that builds the result into a separate
// plane and leaves the source alone (so that a document can transform every layer first and commit
// only when all succeeded), and one that replaces the plane in place. Every form returns false when
// memory is short and then leaves its planes as they were.
#include <cstdint>

#include "core/rect.h"

class DensityPlane;

// Every row reversed over its width; the padding stays.
void flipHorizontal(DensityPlane& plane);
// Rows exchanged top with bottom over the whole stride.
void flipVertical(DensityPlane& plane);

// Width and height swap. Clockwise: old (x, y) goes to (old height - 1 - y, x); counter-clockwise:
// old (x, y) goes to (y, old width - 1 - x).
bool quarterTurned(const DensityPlane& src, bool clockwise, DensityPlane& out);
bool quarterTurn(DensityPlane& plane, bool clockwise);

// A fresh buffer of w x h with undefined contents (before every pixel is decoded again).
bool reallocate(DensityPlane& plane, int32_t w, int32_t h);

// New canvas of w x h, cleared, with the old content anchored: anchorX 0 left, 1 centre, 2 right;
// anchorY 0 top, 1 middle, 2 bottom. A shrinking axis is cut on the side opposite the anchor.
bool resizedCanvas(const DensityPlane& src, int32_t w, int32_t h, int anchorX, int anchorY,
                   DensityPlane& out);
// Nothing (true) when the size is unchanged.
bool resizeCanvas(DensityPlane& plane, int32_t w, int32_t h, int anchorX, int anchorY);

// The rectangle r of src, which must lie inside src (false otherwise).
bool cropped(const DensityPlane& src, const Rect& r, DensityPlane& out);
// Nothing (true) when r has the plane's size.
bool crop(DensityPlane& plane, const Rect& r);

// Lanczos-3 resampling to w x h.
bool scaled(const DensityPlane& src, int32_t w, int32_t h, DensityPlane& out);
// Nothing (true) when the size is unchanged.
bool scale(DensityPlane& plane, int32_t w, int32_t h);
