#pragma once
// Vertical writing with a font's vertical variant (its name marked with a leading "@"): full-width
// characters stand upright and take the font's vertical forms (the 'vert' and 'vrt2'
// substitutions, through HarfBuzz); everything else stays turned a quarter clockwise.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include "paint/glyph_source.h"

struct hb_font_t;
struct hb_buffer_t;

constexpr char kVerticalFontMark = '@';

// Whether a font name (UTF-8 or Shift-JIS) names a vertical variant; strips the mark when it does.
bool takeVerticalMark(std::string& name);

// Whether a character (a single byte or a Shift-JIS double-byte code) stands upright in vertical
// writing with a vertical variant: the full-width ones, which are the double-byte ones.
inline bool standsUpright(uint16_t code)
{
    return code > 0xFF;
}

// The vertical forms of one face, which must outlive it.
class VerticalForms {
public:
    explicit VerticalForms(FT_Face face);
    ~VerticalForms();
    VerticalForms(const VerticalForms&) = delete;
    VerticalForms& operator=(const VerticalForms&) = delete;

    // The glyph the code point takes in vertical writing (its vertical form or itself); 0 when the
    // font has none.
    FT_UInt glyphFor(uint32_t codePoint);

private:
    FT_Face face_;
    hb_font_t* font_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    std::unordered_map<uint32_t, FT_UInt> cache_;
};

// The metrics of the upright glyph rendered in slot, in a column whose turned glyphs span ascent
// to the right of the pen and height - ascent to its left: centred on that column, its top at the
// pen, the pen going down by the glyph's vertical advance.
void uprightMetrics(FT_GlyphSlot slot, int ascent, int height, GlyphMetrics& m);
