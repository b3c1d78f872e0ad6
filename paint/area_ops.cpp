/*
 * Edits the pixels of a document's current layer within rectangles clipped to the image. The two
 * drag tools never work from already moved pixels: the stroke plane keeps the layer as it was at
 * the start, and each moveTo rebuilds the affected pixels from it. That same plane then supplies
 * the undo record at the end, so nothing else may write to it while a drag is in progress. The
 * floating selection also needs the backup plane, which holds what shows where the selection is
 * not.
 */
#include "paint/area_ops.h"

#include <algorithm>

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
    // Recorded before the clear, while the layer still holds the old pixels.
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
    // This copy is both the source of every later moveTo and the undo source in finish.
    if (active_) doc.strokePlane.copyFrom(doc.current->plane);
    return active_;
}

void ImageMove::moveTo(Document& doc, int32_t dx, int32_t dy)
{
    // Offsets count from the start of the drag, not from the last call, so a repeated offset needs
    // no redraw.
    if (!active_ || (dx == dx_ && dy == dy_)) return;
    DensityPlane& layer = doc.current->plane;
    layer.clear();
    // Pasting from the saved copy brings back pixels that an earlier offset had pushed outside the
    // image.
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
    // The layer already shows the moved image, so the old pixels must come from the stroke plane.
    doc.history.recordPixelsFrom(doc, doc.strokePlane, Rect{0, 0, doc.width, doc.height});
    return true;
}

bool AreaSelection::choose(const Document& doc, const Rect& r)
{
    if (floating()) return false;
    // A rectangle that is rejected below has therefore already dropped the previous choice.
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
    // For a move, the chosen place becomes a hole in the background; the layer itself stays
    // unchanged until the first moveTo.
    if (!copy) doc.backupPlane.clearRect(chosen_.x, chosen_.y, chosen_.w, chosen_.h);
}

Rect AreaSelection::moveTo(Document& doc, int32_t dx, int32_t dy)
{
    if (!floating() || !planesReady(doc)) return Rect{};
    // Right after lift() the layer still equals the source, which is what the selection at offset 0
    // over the background gives.
    if (dx == dx_ && dy == dy_) return Rect{};
    // Must be taken before dx_ and dy_ change, because current() is computed from them.
    const Rect old = rectClip(current(), doc.width, doc.height);
    dx_ = dx;
    dy_ = dy;
    const Rect now = current();
    const Rect shown = rectClip(now, doc.width, doc.height);
    DensityPlane& layer = doc.current->plane;
    // Row by row, so that each row of the background and the source is read once while it is in
    // the cache: the old position gives the background back where the new one does not cover it,
    // and the new position is the background with the source on top.
    auto restore = [&](int32_t y, int32_t x0, int32_t x1) {
        if (x1 > x0) layer.pasteClipped(x0, y, x1 - x0, 1, doc.backupPlane, x0, y);
    };
    for (int32_t y = old.y; y < old.bottom(); ++y) {
        if (y < shown.y || y >= shown.bottom() || shown.isEmpty()) {
            restore(y, old.x, old.right());
        } else {
            // The left and right remainders of the row: with old spanning x 10..30 and shown
            // 20..40, this restores 10..20 and the next call has nothing to do.
            restore(y, old.x, std::min(old.right(), shown.x));
            restore(y, std::max(old.x, shown.right()), old.right());
        }
    }
    // Skips source columns cut off at the image edge: chosen at x 10 and moved to x -5, the
    // visible part starts at 0 and reads from column 15.
    const int32_t sx = chosen_.x + (shown.x - now.x);
    for (int32_t y = shown.y; y < shown.bottom(); ++y) {
        const int32_t sy = chosen_.y + (y - now.y);
        if (blend_) {
            // The background goes back first, otherwise the union would also keep pixels left from
            // the previous position.
            restore(y, shown.x, shown.right());
            layer.unionPasteClipped(shown.x, y, shown.w, 1, doc.strokePlane, sx, sy);
        } else {
            layer.pasteClipped(shown.x, y, shown.w, 1, doc.strokePlane, sx, sy);
        }
    }
    return rectUnion(old, shown);
}

Rect AreaSelection::touched(const Document& doc) const
{
    // Positions passed through in between need no place here, since moveTo has already given their
    // background back.
    return rectClip(rectUnion(chosen_, current()), doc.width, doc.height);
}

Rect AreaSelection::commit(Document& doc)
{
    Rect changed;
    if (floating() && planesReady(doc)) {
        // Computed before reset(), which clears the rectangle and the offsets it depends on.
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
