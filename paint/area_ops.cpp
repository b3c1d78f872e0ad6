#include "paint/area_ops.h"

#include "core/document.h"
#include "core/transform_document.h"

namespace {
// The current layer and both work planes have the document's size (the tools rely on it).
bool planesReady(const Document& doc)
{
    if (!doc.current) return false;
    const DensityPlane& layer = doc.current->plane;
    auto fits = [&](const DensityPlane& p) {
        return !p.isEmpty() && p.width == doc.width && p.height == doc.height;
    };
    return fits(layer) && fits(doc.strokePlane) && fits(doc.backupPlane);
}
}  // namespace

std::optional<Rect> eraseArea(Document& doc, const Rect& r)
{
    if (!doc.current || doc.current->plane.isEmpty()) return std::nullopt;
    const Rect c = rectClip(r, doc.width, doc.height);
    if (c.isEmpty()) return std::nullopt;
    doc.history.recordPixels(doc, c);
    doc.current->plane.clearRect(c.x, c.y, c.w, c.h);
    return c;
}

bool trimDocument(Document& doc, const Rect& r)
{
    const Rect c = rectClip(r, doc.width, doc.height);
    if (c.isEmpty() || (c.w == doc.width && c.h == doc.height)) return false;
    return documentCrop(doc, c);
}

bool ImageMove::begin(Document& doc)
{
    active_ = planesReady(doc);
    moved_ = false;
    dx_ = dy_ = 0;
    if (active_) doc.strokePlane.copyFrom(doc.current->plane);
    return active_;
}

void ImageMove::moveTo(Document& doc, int32_t dx, int32_t dy)
{
    if (!active_ || (dx == dx_ && dy == dy_)) return;
    DensityPlane& layer = doc.current->plane;
    layer.clear();
    layer.pasteClipped(dx, dy, doc.width, doc.height, doc.strokePlane, 0, 0);
    dx_ = dx;
    dy_ = dy;
    moved_ = true;
}

bool ImageMove::finish(Document& doc)
{
    if (!active_) return false;
    active_ = false;
    if (!moved_) return false;
    doc.history.recordPixelsFrom(doc, doc.strokePlane, Rect{0, 0, doc.width, doc.height});
    return true;
}

bool AreaSelection::choose(const Document& doc, const Rect& r)
{
    if (floating()) return false;
    reset();
    const Rect c = rectClip(r, doc.width, doc.height);
    if (c.isEmpty() || (c.w == 1 && c.h == 1)) return false;
    chosen_ = c;
    state_ = SelectionState::chosen;
    return true;
}

void AreaSelection::lift(Document& doc, bool blend, bool copy)
{
    if (state_ != SelectionState::chosen || !planesReady(doc)) return;
    state_ = SelectionState::floating;
    blend_ = blend;
    dx_ = dy_ = 0;
    doc.strokePlane.copyFrom(doc.current->plane);
    doc.backupPlane.copyFrom(doc.strokePlane);
    if (!copy) doc.backupPlane.clearRect(chosen_.x, chosen_.y, chosen_.w, chosen_.h);
}

Rect AreaSelection::moveTo(Document& doc, int32_t dx, int32_t dy)
{
    if (!floating() || !planesReady(doc)) return Rect{};
    DensityPlane& layer = doc.current->plane;
    // Right after lift() the layer still equals the source, which is what the selection at offset 0
    // over the background gives.
    if (dx == dx_ && dy == dy_) return Rect{};
    const Rect old = rectClip(current(), doc.width, doc.height);
    layer.pasteClipped(old.x, old.y, old.w, old.h, doc.backupPlane, old.x, old.y);
    dx_ = dx;
    dy_ = dy;
    const Rect now = current();
    if (blend_)
        layer.unionPasteClipped(now.x, now.y, now.w, now.h, doc.strokePlane, chosen_.x, chosen_.y);
    else
        layer.pasteClipped(now.x, now.y, now.w, now.h, doc.strokePlane, chosen_.x, chosen_.y);
    return rectUnion(old, rectClip(now, doc.width, doc.height));
}

Rect AreaSelection::touched(const Document& doc) const
{
    return rectClip(rectUnion(chosen_, current()), doc.width, doc.height);
}

Rect AreaSelection::commit(Document& doc)
{
    Rect changed;
    if (floating() && planesReady(doc)) {
        changed = touched(doc);
        doc.history.recordPixelsFrom(doc, doc.strokePlane, changed);
    }
    reset();
    return changed;
}

Rect AreaSelection::cancel(Document& doc)
{
    Rect changed;
    if (floating() && planesReady(doc)) {
        changed = touched(doc);
        doc.current->plane.pasteClipped(changed.x, changed.y, changed.w, changed.h, doc.strokePlane,
                                        changed.x, changed.y);
    }
    reset();
    return changed;
}
