#pragma once
// The lasso fills of the current layer: the inside of a path filled with the brush (lasso fill), and
// every closed region of the visible line art that lies wholly inside a path filled as the ink fill
// fills it from a click (enclose and fill). Each is one undo step, recorded from the stroke plane.
#include <optional>
#include <vector>

#include "core/document.h"
#include "core/rect.h"
#include "paint/path_raster.h"

// The lines' soft edges a fill climbs are read this far around the path at most.
constexpr int32_t kEncloseClimbMargin = 32;

// The inside of path on the current layer, its edge antialiased: density (1..255) united with the
// layer, or with eraser subtracted from it. The changed rectangle, or nothing when nothing changed.
std::optional<Rect> lassoFill(Document& doc, const std::vector<LassoPoint>& path, bool eraser, int density);

// Every region of empty pixels of the boundary (the visible layers and the current layer) whose
// pixels all have their centre inside path, filled on the current layer with density (1..255) as the
// ink fill does: climbing the rising side of the lines around it. Regions the path cuts stay as they
// are. The changed rectangle, or nothing when no region lies inside.
std::optional<Rect> encloseFill(Document& doc, const std::vector<LassoPoint>& path, int density);
