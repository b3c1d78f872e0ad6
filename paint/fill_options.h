#pragma once
// Fills beyond the plain ones, for colouring line art: the boundary taken from every visible layer
// while the fill writes into the current layer, and gaps in the boundary closed. With the default
// options every fill is exactly the plain one.
#include <optional>

#include "core/density_plane.h"
#include "core/document.h"
#include "core/rect.h"
#include "paint/gap_close.h"
#include "paint/paint_observer.h"

struct FillOptions {
    bool referVisible = false;  // the boundary is the union of the visible layers and the current one
    int gap = 0;                // 0: off; 1..kMaxFillGap: gaps up to this many pixels count as closed
    bool plain() const { return !referVisible && gap == 0; }
};

// A line on another layer stops the bounded erase fill where its density reaches this.
constexpr uint8_t kReferenceLineCore = 128;

// The union of the densities of the visible layers and of the current layer (visible or not), into
// out (made the document's size). except, when given, is left out. False when memory is short.
bool layerUnion(const Document& doc, DensityPlane& out, const Layer* except = nullptr);

// Clears the inked pixels of L 4-connected to (x, y), where the connection may not pass a pixel at
// which `others` (the other visible layers) is at least kReferenceLineCore: a colour flat is erased
// up to the lines drawn on other layers, not together with the flats that touch it under them.
// Nothing when (x, y) is outside, L(x, y) is 0 or others(x, y) is at least kReferenceLineCore.
std::optional<Rect> fillEraseBounded(DensityPlane& L, int x, int y, const DensityPlane& others);

// The fill tool with options (the plain fill tool with the default ones): the ink fill climbs into
// the edges of the boundary and writes the brush density into the current layer only; the erase
// fill with referVisible is the bounded one (gap closing does not apply to it). One undo record.
std::optional<Rect> fillToolWith(Document& doc, double x, double y, bool eraser, int density,
                                 const FillOptions& options, PaintObserver* observer);
