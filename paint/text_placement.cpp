/*
 * Draws text straight into the current layer while the backup plane holds the untouched pixels.
 * Every new preview, and the final stamp, first puts the old preview's rectangle back from there,
 * so texts never pile up. The backup must therefore stay unchanged from begin to finish.
 */
#include "paint/text_placement.h"

#include "core/document.h"

namespace {
bool layerReady(const Document& doc, const DensityPlane& work)
{
    return doc.current && !doc.current->plane.isEmpty() && work.width == doc.width &&
           work.height == doc.height && !work.isEmpty();
}

// The inclusive box of rendered text as a rectangle clipped to the image.
std::optional<Rect> clippedBox(const Document& doc, const std::optional<TextBox>& box)
{
    if (!box) return std::nullopt;
    // The box's right and bottom are inclusive, hence + 1: from 4 to 9 is 6 pixels.
    const Rect r = rectClip(Rect{box->left, box->top, box->right - box->left + 1, box->bottom - box->top + 1},
                            doc.width, doc.height);
    if (r.isEmpty()) return std::nullopt;
    return r;
}
}  // namespace

bool TextPlacement::begin(Document& doc)
{
    preview_.reset();
    active_ = layerReady(doc, doc.backupPlane);
    if (active_) doc.backupPlane.copyFrom(doc.current->plane);
    return active_;
}

Rect TextPlacement::restore(Document& doc)
{
    if (!preview_) return Rect{};
    // Copied out because the reset on the next line empties preview_.
    const Rect r = *preview_;
    preview_.reset();
    doc.current->plane.pasteClipped(r.x, r.y, r.w, r.h, doc.backupPlane, r.x, r.y);
    return r;
}

std::optional<Rect> TextPlacement::render(Document& doc, int32_t x, int32_t y, std::string_view text,
                                          GlyphFont& font, const TextSettings& settings)
{
    return clippedBox(doc, renderText(doc.current->plane, x, y, text, font, settings));
}

Rect TextPlacement::preview(Document& doc, int32_t x, int32_t y, std::string_view text, GlyphFont* font,
                            const TextSettings& settings)
{
    if (!active_ || !layerReady(doc, doc.backupPlane)) return Rect{};
    // Must precede the rendering, which blends into whatever the layer holds. Without a font, this
    // removal is all that happens.
    Rect redraw = restore(doc);
    if (font) {
        preview_ = render(doc, x, y, text, *font, settings);
        if (preview_) redraw = rectUnion(redraw, *preview_);
    }
    return redraw;
}

TextPlacement::Finished TextPlacement::finish(Document& doc, int32_t x, int32_t y, std::string_view text,
                                              GlyphFont* font, const TextSettings& settings)
{
    Finished done;
    if (!active_) return done;
    active_ = false;
    // If the layer or the backup no longer fits, the preview is forgotten without being copied
    // back.
    if (!layerReady(doc, doc.backupPlane)) {
        preview_.reset();
        return done;
    }
    done.redraw = restore(doc);
    if (font) {
        if (const std::optional<Rect> r = render(doc, x, y, text, *font, settings)) {
            // The old pixels come from the backup, and only within the text's rectangle; restore()
            // has already undone the preview outside it.
            doc.history.recordPixelsFrom(doc, doc.backupPlane, *r);
            done.redraw = rectUnion(done.redraw, *r);
            done.drawn = true;
        }
    }
    return done;
}

std::optional<Rect> stampText(Document& doc, int32_t x, int32_t y, std::string_view text, GlyphFont& font,
                              const TextSettings& settings)
{
    TextPlacement placement;
    if (!placement.begin(doc)) return std::nullopt;
    const TextPlacement::Finished done = placement.finish(doc, x, y, text, &font, settings);
    if (!done.drawn) return std::nullopt;
    // With no preview to remove, the redraw area is exactly the stamped rectangle.
    return done.redraw;
}
