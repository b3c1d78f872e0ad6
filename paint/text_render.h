#pragma once
// Shift-JIS text written into a density plane as ink, horizontally or vertically.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/density_plane.h"
#include "paint/glyph_source.h"

constexpr int kTextBold = 0x01;
constexpr int kTextItalic = 0x02;
constexpr int kTextVertical = 0x04;
constexpr int kTextAntialias = 0x08;
constexpr int kTextPreview = 0x100;  // the text dialog previews on the canvas

struct TextSettings {
    char faceName[32] = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ Ｐゴシック
    int charSet = 1;
    int size = 12;      // points; 0 is treated as 1
    int charSpace = 0;  // extra pixels after every character
    int lineSpace = 0;  // extra pixels between lines
    int flags = kTextPreview;
};

// Inclusive corners.
struct TextBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The font request of the settings: height -round(size * 96 / 72), weight 700 when bold, italic.
FontRequest fontRequestFor(const TextSettings& settings);
// A new font from the source (the caller replaces its previous font with it); nothing on failure.
std::unique_ptr<GlyphFont> createFont(const TextSettings& settings, GlyphSource& source);

// Draws text with the first line's origin at (x, y) (the top-left of the first character cell for
// horizontal text). Carriage return, optionally followed by line feed, starts a new line (a new
// column to the left for vertical text). Returns the box covered by glyph boxes, which may extend
// beyond the plane; nothing when the text is empty.
std::optional<TextBox> renderText(DensityPlane& plane, int x, int y, std::string_view text, GlyphFont& font,
                                  const TextSettings& settings);
