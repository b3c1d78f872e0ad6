#pragma once
// Flood fills of the fill tool: the ink fill that climbs antialiased edges and the erase fill.
#include <optional>

#include "core/density_plane.h"
#include "core/document.h"
#include "core/rect.h"
#include "paint/paint_observer.h"

// Fills the empty region of L around (x, y) with density v (1..255), climbing the rising side of
// the surrounding soft edges, in a pass of horizontal spans and then one of vertical spans. V is a
// work plane, K a copy of L taken before the fill; all three have the same size. Returns the
// bounding box of every pixel written, or nothing when (x, y) is outside, L(x, y) is not 0 or the
// span queue cannot be allocated.
std::optional<Rect> fillInk(DensityPlane& L, int x, int y, int v, DensityPlane& V, const DensityPlane& K);

// Clears every inked pixel 4-connected to (x, y). Nothing when (x, y) is outside or L(x, y) is 0.
// K, when given, is a copy of L taken before the fill (used to restore L if the fill fails).
std::optional<Rect> fillErase(DensityPlane& L, int x, int y, const DensityPlane* K = nullptr);

// The fill tool on the current layer: the layer is copied into the stroke plane, the fill runs
// (erase fill in eraser mode, else the ink fill with density), and a changed rectangle is recorded
// for undo from the stroke plane and shown. Returns the rectangle.
std::optional<Rect> fillTool(Document& doc, double x, double y, bool eraser, int density,
                             PaintObserver* observer);

// The end of a fill tool's change r (nothing: no change): r recorded for undo from the stroke
// plane, which holds the layer as it was before the fill, and shown through the observer.
std::optional<Rect> commitFillTool(Document& doc, const std::optional<Rect>& r, PaintObserver* observer);

// How the vertical pass of the ink fill reads the planes; both give the same bytes. Automatic
// works on transposed copies when the plane is large and memory allows (cache-friendly), else in
// place.
enum class FillVerticalMode { Automatic, InPlace, Transposed };
void setFillVerticalMode(FillVerticalMode mode);

// Largest number of pending spans a fill may hold (0 = as many as memory allows); for tests of a
// queue that cannot grow. A fill whose queue cannot grow leaves the layer as it was and reports
// nothing.
void setFillQueueLimit(size_t spans);
