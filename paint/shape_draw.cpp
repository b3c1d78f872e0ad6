#include "paint/shape_draw.h"

#include <vector>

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

ShapeChange drawShape(Document& doc, const ShapePath& path, const ShapeBrush& brush,
                      std::span<const PathTransform> copies)
{
    ShapeChange c;
    if (!planesReady(doc)) return c;
    std::vector<ShapePath> paths{path};
    for (const PathTransform& t : copies) paths.push_back(path.transformed(t));
    std::vector<Rect> rects;
    Rect all{};
    for (const ShapePath& p : paths) {
        const std::optional<Rect> r = shapePathBounds(p, doc.strokePlane, brush.params.maxDiameter);
        rects.push_back(r ? *r : Rect{});
        all = rectUnion(all, rects.back());
    }
    if (all.isEmpty()) return c;
    doc.backupPlane.pasteClipped(all.x, all.y, all.w, all.h, doc.current->plane, all.x, all.y);
    for (size_t i = 0; i < paths.size(); ++i)
        if (!rects[i].isEmpty()) mergePath(doc, rects[i], paths[i], brush);
    c.changed = all;
    c.undo = {all, &doc.backupPlane};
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

Rect ShapeSession::add(const ShapePath& path, const ShapeBrush& brush, std::span<const PathTransform> copies)
{
    // The layer or the document size may have changed under a long interaction; then it ends here.
    if (!doc_ || doc_->current != layer_ || !planesReady(*doc_)) return {};
    Rect all{};
    for (size_t i = 0; i <= copies.size(); ++i) {
        const ShapePath p = i == 0 ? path : path.transformed(copies[i - 1]);
        const std::optional<Rect> r = shapePathBounds(p, doc_->strokePlane, brush.params.maxDiameter);
        if (!r) continue;
        tiles_.prepare(*r);
        dirty_ = isEmptyDirty(dirty_) ? *r : rectUnion(dirty_, *r);
        mergePath(*doc_, *r, p, brush);
        all = rectUnion(all, *r);
    }
    return all;
}

PixelUndo ShapeSession::finish()
{
    Document* doc = doc_;
    doc_ = nullptr;
    if (!doc || isEmptyDirty(dirty_) || doc->current != layer_ || !planesReady(*doc)) return {};
    tiles_.prepare(dirty_);  // the tiles between the clicks were not drawn on: taken as they are
    return {dirty_, &doc->backupPlane};
}
