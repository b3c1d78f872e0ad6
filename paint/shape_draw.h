#pragma once
// Drawing finished shape paths into the current layer: through the stroke plane as a mask, merged
// as ink or erasure, with one undo record per shape or per multi-click interaction.
#include <optional>

#include "core/document.h"
#include "core/rect.h"
#include "paint/paint_observer.h"
#include "paint/shape_path.h"
#include "paint/stroke_params.h"

struct ShapeBrush {
    StrokeParams params;  // from paramsForShape
    bool erase = false;
};

// One shape, one undo record (the layer before the merge). Returns the changed rectangle; nothing
// (no record, no change) when the path lies wholly outside the image or the document has no
// current layer with matching work planes.
std::optional<Rect> drawShape(Document& doc, const ShapePath& path, const ShapeBrush& brush,
                              PaintObserver* observer);

// The polyline and the concentrated lines: every click merges one more path, and the finish records
// the whole interaction from the layer as it was at the start (kept in the backup plane, which is
// filled only where the clicks reach).
class ShapeSession {
public:
    // Starts on the current layer. False when the document cannot take shapes.
    bool begin(Document& doc);
    // Draws one more path (no undo record); returns its rectangle.
    std::optional<Rect> add(const ShapePath& path, const ShapeBrush& brush, PaintObserver* observer);
    // Records the union of everything drawn since begin; false when nothing was drawn.
    bool finish(PaintObserver* observer);
    bool active() const { return doc_ != nullptr; }
    const Rect& dirty() const { return dirty_; }

private:
    void backUpNewArea(const Rect& grown);

    Document* doc_ = nullptr;
    const Layer* layer_ = nullptr;
    Rect dirty_ = emptyDirtyRect();
};
