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
    return true;
}

// The backup plane holds the layer from before the interaction over all of dirty; when dirty grows to
// grown, the new part is copied from the layer before anything is drawn there. So a click costs the
// area it touches, whatever the size of the image.
void ShapeSession::backUpNewArea(const Rect& grown)
{
    DensityPlane& backup = doc_->backupPlane;
    const DensityPlane& layer = doc_->current->plane;
    auto copy = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        if (r > l && b > t) backup.pasteClipped(l, t, r - l, b - t, layer, l, t);
    };
    if (isEmptyDirty(dirty_)) {
        copy(grown.x, grown.y, grown.right(), grown.bottom());
        return;
    }
    const Rect& d = dirty_;
    copy(grown.x, grown.y, grown.right(), d.y);                // above
    copy(grown.x, d.bottom(), grown.right(), grown.bottom());  // below
    copy(grown.x, d.y, d.x, d.bottom());                       // left
    copy(d.right(), d.y, grown.right(), d.bottom());           // right
}

Rect ShapeSession::add(const ShapePath& path, const ShapeBrush& brush)
{
    // The layer or the document size may have changed under a long interaction; then it ends here.
    if (!doc_ || doc_->current != layer_ || !planesReady(*doc_)) return {};
    const std::optional<Rect> r = shapePathBounds(path, doc_->strokePlane, brush.params.maxDiameter);
    if (!r) return {};
    const Rect grown = isEmptyDirty(dirty_) ? *r : rectUnion(dirty_, *r);
    backUpNewArea(grown);
    dirty_ = grown;
    mergePath(*doc_, *r, path, brush);
    return *r;
}

PixelUndo ShapeSession::finish()
{
    Document* doc = doc_;
    doc_ = nullptr;
    if (!doc || isEmptyDirty(dirty_) || doc->current != layer_ || !planesReady(*doc)) return {};
    return {dirty_, &doc->backupPlane};
}
