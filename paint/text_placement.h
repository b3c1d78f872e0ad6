#pragma once
// Text placed on the current layer: previewed in the layer while the text dialog is open, then
// stamped with one undo record or taken away. The layer as it was at the start is kept in the
// document's backup plane; the preview is never part of the undo history.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/rect.h"
#include "paint/text_render.h"

class Document;

class TextPlacement {
public:
    // Saves the current layer; false when the document has no current layer.
    bool begin(Document& doc);
    bool active() const { return active_; }
    // Removes the previous preview and, with font, renders text at (x, y). Returns the rectangle to
    // redraw (old and new preview), empty when nothing changed.
    Rect preview(Document& doc, int32_t x, int32_t y, std::string_view text, GlyphFont* font,
                 const TextSettings& settings);
    // Ends the placement: removes the preview and, with font, stamps the text at (x, y) with one
    // undo record. Returns the rectangle to redraw and whether text was stamped.
    struct Finished {
        Rect redraw;
        bool drawn = false;
    };
    Finished finish(Document& doc, int32_t x, int32_t y, std::string_view text, GlyphFont* font,
                    const TextSettings& settings);
    // The preview on the layer (image pixels, clipped), if any.
    std::optional<Rect> previewRect() const { return preview_; }

private:
    Rect restore(Document& doc);
    std::optional<Rect> render(Document& doc, int32_t x, int32_t y, std::string_view text, GlyphFont& font,
                               const TextSettings& settings);

    bool active_ = false;
    std::optional<Rect> preview_;
};

// Stamps text onto the current layer with one undo record (no preview involved). Returns the
// rectangle changed (clipped to the image); nothing when no pixel of the text lands in the image.
std::optional<Rect> stampText(Document& doc, int32_t x, int32_t y, std::string_view text, GlyphFont& font,
                              const TextSettings& settings);
