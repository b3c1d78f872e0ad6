#include "paint/shape_draw.h"

#include "core/layer.h"

namespace {
bool planesReady(const Document& doc)
{
    if (!doc.current) return false;
    const DensityPlane& layer = doc.current->plane;
    return !layer.isEmpty() && doc.strokePlane.width == layer.width &&
           doc.strokePlane.height == layer.height && doc.backupPlane.width == layer.width &&
           doc.backupPlane.height == layer.height;
}

// Clears the mask in r, stamps the path and merges the mask into the layer.
void mergePath(Document& doc, const Rect& r, const ShapePath& path, const ShapeBrush& brush)
{
    doc.strokePlane.clearRectAligned(r.x, r.y, r.w, r.h);
    stampShapePath(doc.strokePlane, path, brush.params);
    DensityPlane& layer = doc.current->plane;
    if (brush.erase)
        layer.subtractRectAligned(doc.strokePlane, r.x, r.y, r.w, r.h);
    else
        layer.unionRectAligned(doc.strokePlane, r.x, r.y, r.w, r.h);
}
}  // namespace

ShapeChange drawShape(Document& doc, const ShapePath& path, const ShapeBrush& brush)
{
    ShapeChange c;
    if (!planesReady(doc)) return c;
    const std::optional<Rect> r = shapePathBounds(path, doc.strokePlane, brush.params.maxDiameter);
    if (!r) return c;
    doc.backupPlane.pasteClipped(r->x, r->y, r->w, r->h, doc.current->plane, r->x, r->y);
    mergePath(doc, *r, path, brush);
    c.changed = *r;
    c.undo = {*r, &doc.backupPlane};
    return c;
}

bool ShapeSession::begin(Document& doc)
{
    doc_ = nullptr;
    dirty_ = emptyDirtyRect();
    if (!planesReady(doc)) return false;
    doc_ = &doc;
    layer_ = doc.current;
    // The backup holds the layer from before the first click wherever a click reaches, tile by tile.
    tiles_.reset(doc.current->plane, nullptr, doc.backupPlane);
    return true;
}

Rect ShapeSession::add(const ShapePath& path, const ShapeBrush& brush)
{
    // The layer or the document size may have changed under a long interaction; then it ends here.
    if (!doc_ || doc_->current != layer_ || !planesReady(*doc_)) return {};
    const std::optional<Rect> r = shapePathBounds(path, doc_->strokePlane, brush.params.maxDiameter);
    if (!r) return {};
    tiles_.prepare(*r);
    dirty_ = isEmptyDirty(dirty_) ? *r : rectUnion(dirty_, *r);
    mergePath(*doc_, *r, path, brush);
    return *r;
}

PixelUndo ShapeSession::finish()
{
    Document* doc = doc_;
    doc_ = nullptr;
    if (!doc || isEmptyDirty(dirty_) || doc->current != layer_ || !planesReady(*doc)) return {};
    tiles_.prepare(dirty_);  // the tiles between the clicks were not drawn on: taken as they are
    return {dirty_, &doc->backupPlane};
}
