/*
 * Turns presses, moves and releases in window pixels into work on the document by three engines:
 * the whole-layer move, the area selection and the text placement. A press returns the interaction
 * state, and the caller hands that state back to move() and release(), which branch on it. The
 * selection outline is an inverted drawing, so it is taken off before the pixels under it change
 * and put back afterwards. An image move, a new area or a new text first commits a selection that
 * exists.
 */
#include "canvas/area_tools.h"

#include "canvas/shape_constraints.h"

#include <algorithm>
#include <cmath>

#include "core/document.h"
#include "core/text_codec.h"
#include "settings/app_settings.h"
#include "settings/text_settings.h"

namespace {
// Corners are inclusive, so corners 3 and 7 give width 5, and a click without a drag gives a 1 x 1
// rectangle.
Rect cornersToRect(const ViewCorners& c)
{
    return Rect{c.x1, c.y1, c.x2 - c.x1 + 1, c.y2 - c.y1 + 1};
}
ViewCorners rectToCorners(const Rect& r)
{
    return ViewCorners{r.x, r.y, r.right() - 1, r.bottom() - 1};
}
}  // namespace

AreaTools::AreaTools(Document& doc, const ViewGeometry& view, AreaToolHost& host, const AppSettings& settings,
                     GlyphSource& glyphs)
    : doc_(doc), view_(view), host_(host), settings_(settings), glyphs_(glyphs)
{
}

AreaTools::~AreaTools() = default;

void AreaTools::showOutline(const ViewCorners& c)
{
    outline_ = c;
    host_.xorImageRect(c);
    // The host gets a pointer to the member, not to the argument, so it stays valid until outline_
    // is emptied and null is passed.
    host_.setPersistentOutline(&*outline_);
}

// Inverts the stored corners a second time, which restores the pixels. With no outline shown it
// does nothing, so callers need not check.
void AreaTools::hideOutline()
{
    if (!outline_) return;
    host_.xorImageRect(*outline_);
    outline_.reset();
    host_.setPersistentOutline(nullptr);
}

ViewCorners AreaTools::selectionCorners() const
{
    return rectToCorners(selection_.current());
}

InteractionState AreaTools::pressImageMove(ViewPoint client)
{
    commitSelection();
    if (!imageMove_.begin(doc_)) return InteractionState::idle;
    lastWindow_ = client;
    dragWindow_ = {};
    return InteractionState::imageMove;
}

InteractionState AreaTools::pressAreaSelection(AreaSubMode mode, ViewPoint client)
{
    commitSelection();
    subMode_ = mode;
    anchor_ = view_.windowToImageInt(client.x, client.y);
    rubber_ = ViewCorners{anchor_.x, anchor_.y, anchor_.x, anchor_.y};
    showOutline(rubber_);
    return InteractionState::areaSelection;
}

InteractionState AreaTools::pressAreaMove(ViewPoint client, ToolKeys keys)
{
    const ViewPoint p = view_.windowToImageInt(client.x, client.y);
    // Outside the selection the press starts a new one, which commits the old one first.
    if (!selection_.contains(p.x, p.y)) return pressAreaSelection(areaMoveCopy, client);
    lastWindow_ = client;
    if (!selection_.floating()) {
        // Only the first drag lifts the pixels. Later drags move what already floats, so the keys
        // held at their press have no effect.
        selection_.lift(doc_, !keys.ctrl, keys.alt);
        dragWindow_ = {};
    } else {
        // The displacement so far in window pixels, so that this drag continues the last one.
        double g = selection_.offsetX() * view_.scale;
        // In a mirrored view an image offset to the right is a window offset to the left.
        if (view_.mirror) g = -g;
        const double h = selection_.offsetY() * view_.scale;
        // Example: offset (10, 0) at scale 2 gives g = 20 and h = 0, so (20, 0) without rotation,
        // and (0, 20) with cosA 0 and sinA 1.
        if (view_.angleDegrees != 0)
            dragWindow_ = {int32_t(std::trunc(g * view_.cosA - h * view_.sinA)),
                           int32_t(std::trunc(h * view_.cosA + g * view_.sinA))};
        else
            dragWindow_ = {int32_t(std::trunc(g)), int32_t(std::trunc(h))};
    }
    if (!selection_.floating()) return InteractionState::idle;
    host_.dragCursor(true);
    return InteractionState::areaDrag;
}

void AreaTools::move(InteractionState state, ViewPoint client, ToolKeys keys)
{
    switch (state) {
        case InteractionState::imageMove: {
            int32_t dx = client.x - lastWindow_.x, dy = client.y - lastWindow_.y;
            lastWindow_ = client;
            // lastWindow_ has already advanced, so motion dropped by a key is lost: 10 pixels
            // right with Ctrl held, then 4 without it, shift the layer by 4.
            if (keys.ctrl) dx = 0;
            if (keys.shift) dy = 0;
            if (dx == 0 && dy == 0) return;
            dragWindow_.x += dx;
            dragWindow_.y += dy;
            // The whole offset since the press is converted each time, not the single step, so
            // rounding errors do not add up.
            const ViewPoint off = view_.windowDeltaToImage(dragWindow_.x, dragWindow_.y);
            imageMove_.moveTo(doc_, off.x, off.y);
            host_.redrawWhole(false);
            host_.repaintNow();
            return;
        }
        case InteractionState::areaSelection: {
            const ViewPoint p = view_.windowToImageInt(client.x, client.y);
            hideOutline();
            // Rebuilt from the press point on each move, so the pointer may cross the anchor and
            // Shift may change midway.
            rubber_ = dragRectangle(anchor_, p, keys.shift);
            showOutline(rubber_);
            host_.repaintNow();
            return;
        }
        case InteractionState::areaDrag: {
            dragWindow_.x += client.x - lastWindow_.x;
            dragWindow_.y += client.y - lastWindow_.y;
            lastWindow_ = client;
            const ViewPoint off = view_.windowDeltaToImage(dragWindow_.x, dragWindow_.y);
            // The outline must go before the pixels are redrawn; inverting it after that would
            // leave traces of the old position.
            hideOutline();
            const Rect changed = selection_.moveTo(doc_, off.x, off.y);
            if (!changed.isEmpty()) host_.redrawImageRect(changed);
            showOutline(selectionCorners());
            host_.repaintNow();
            return;
        }
        default:
            return;
    }
}

// Takes the outline off for all three modes. Only an accepted move/copy selection gets it back,
// drawn from the selection's own rectangle rather than from the dragged one.
void AreaTools::releaseAreaSelection()
{
    hideOutline();
    const Rect r = cornersToRect(rubber_);
    switch (subMode_) {
        case areaMoveCopy:
            if (selection_.choose(doc_, r)) showOutline(selectionCorners());
            break;
        case areaErase:
            if (const std::optional<Rect> cleared = eraseArea(doc_, r))
                doc_.notify(RefreshArea | RefreshLayerRow, doc_.currentIndex, *cleared);
            break;
        case areaTrim: {
            host_.waitCursor(true);
            trimDocument(doc_, r);  // the document tells of its new size
            host_.waitCursor(false);
            break;
        }
    }
    host_.repaintNow();
}

void AreaTools::release(InteractionState state)
{
    switch (state) {
        case InteractionState::imageMove:
            if (imageMove_.finish(doc_)) doc_.notify(RefreshCanvas | RefreshLayerRow, doc_.currentIndex);
            return;
        case InteractionState::areaSelection:
            releaseAreaSelection();
            return;
        case InteractionState::areaDrag:
            // Only the cursor changes: the selection keeps floating until commitSelection() or
            // cancelSelection().
            host_.dragCursor(false);
            return;
        default:
            return;
    }
}

void AreaTools::commitSelection()
{
    if (!selection_.exists()) return;
    hideOutline();
    const Rect changed = selection_.commit(doc_);
    // No area refresh, unlike in cancelSelection(): the drag has already redrawn the canvas with
    // the contents in place.
    if (!changed.isEmpty()) doc_.notify(RefreshLayerRow, doc_.currentIndex);
    host_.repaintNow();
}

void AreaTools::cancelSelection()
{
    if (!selection_.exists()) return;
    hideOutline();
    const Rect changed = selection_.cancel(doc_);
    if (!changed.isEmpty()) doc_.notify(RefreshArea | RefreshLayerRow, doc_.currentIndex, changed);
    host_.repaintNow();
}

// Forgets the outline without inverting it again, since the pixels it was drawn over belong to the
// old document. The text itself is kept.
void AreaTools::documentReplaced()
{
    selection_.reset();
    outline_.reset();
    host_.setPersistentOutline(nullptr);
    textPlacement_ = TextPlacement();
    font_.reset();
}

void AreaTools::setText(std::string_view sjis)
{
    // A plain cut at 2047 bytes could split a two-byte character, so cutSjisLength gives the
    // length.
    text_.assign(sjis.substr(0, cutSjisLength(sjis, kTextCapacity - 1)));
}

InteractionState AreaTools::pressText(ViewPoint client)
{
    // Set before either branch, because previewText() reads it.
    textPoint_ = view_.windowToImageInt(client.x, client.y);
    if (textPlacement_.active()) {
        previewText(false);
        return InteractionState::textPlacement;
    }
    commitSelection();
    if (!textPlacement_.begin(doc_)) return InteractionState::idle;
    host_.showTextDialog();
    previewText(true);
    return InteractionState::textPlacement;
}

// The pointer is valid until the next renewal, finishText() or documentReplaced().
GlyphFont* AreaTools::font(bool renew)
{
    if (renew || !font_) font_ = createFont(textSettingsFrom(settings_), glyphs_);
    return font_.get();
}

void AreaTools::previewText(bool newFont)
{
    if (!textPlacement_.active()) return;
    const TextSettings ts = textSettingsFrom(settings_);
    GlyphFont* f = (ts.flags & kTextPreview) ? font(newFont) : nullptr;
    // Also called with the preview switched off, then with a null font; an empty result means
    // there is nothing to redraw.
    const Rect r = textPlacement_.preview(doc_, textPoint_.x, textPoint_.y, text_, f, ts);
    if (r.isEmpty()) return;
    host_.redrawImageRect(r);
    host_.repaintNow();
}

void AreaTools::finishText(bool draw)
{
    if (!textPlacement_.active()) return;
    const TextSettings ts = textSettingsFrom(settings_);
    // A new font is made for the final drawing, so it follows the settings at closing even if no
    // preview was shown.
    GlyphFont* f = draw ? font(true) : nullptr;
    const TextPlacement::Finished done =
        textPlacement_.finish(doc_, textPoint_.x, textPoint_.y, text_, f, ts);
    font_.reset();
    if (done.drawn)
        doc_.notify(RefreshArea | RefreshLayerRow, doc_.currentIndex, done.redraw);
    else if (!done.redraw.isEmpty())
        host_.redrawImageRect(done.redraw);  // the preview taken away
    host_.repaintNow();
}
