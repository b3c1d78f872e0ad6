#pragma once
// Drawing finished shape paths into the current layer: through the stroke plane as a mask, merged
// as ink or erasure. The layer's pixels from before are kept in the document's backup plane and
// handed back as the undo record, which the caller adds to the history (commitUndo).
#include <optional>
#include <span>

#include "core/document.h"
#include "core/rect.h"
#include "paint/pixel_undo.h"
#include "paint/shape_path.h"
#include "paint/stroke_params.h"
#include "paint/stroke_tiles.h"

struct ShapeBrush {
    StrokeParams params;  // from paramsForShape
    bool erase = false;
};

// The changed rectangle of the layer (empty when nothing) and the record that undoes it.
struct ShapeChange {
    Rect changed{};
    PixelUndo undo;
};

// One shape, one undo record, also with copies: the path is drawn again through each of them
// (symmetryCopies), and changed is the union. Nothing changes (an empty change) when the path and
// its copies lie wholly outside the image or the document has no current layer with matching
// work planes.
ShapeChange drawShape(Document& doc, const ShapePath& path, const ShapeBrush& brush,
                      std::span<const PathTransform> copies = {});

// The polyline and the concentrated lines: every click merges one more path, and the finish hands
// back one record for the whole interaction, from the layer as it was at the start (kept in the
// backup plane, which is filled only where the clicks reach).
class ShapeSession {
public:
    // Starts on the current layer. False when the document cannot take shapes.
    bool begin(Document& doc);
    // Draws one more path and its copies; returns the changed rectangle (empty when nothing).
    Rect add(const ShapePath& path, const ShapeBrush& brush, std::span<const PathTransform> copies = {});
    // The record of everything drawn since begin; empty when nothing was drawn. Ends the session.
    PixelUndo finish();
    bool active() const { return doc_ != nullptr; }
    const Rect& dirty() const { return dirty_; }

private:
    Document* doc_ = nullptr;
    const Layer* layer_ = nullptr;
    Rect dirty_ = emptyDirtyRect();
    StrokeTiles tiles_;
};
