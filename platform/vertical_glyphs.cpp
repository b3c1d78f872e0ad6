#include "platform/vertical_glyphs.h"

#include <hb-ft.h>
#include <hb.h>

#include <cmath>

namespace {
// The vertical forms a Japanese typesetter expects: punctuation, brackets, the long vowel mark,
// the small kana placed high and to the right.
const hb_feature_t kVerticalFeatures[] = {
    {HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

int pixels(FT_Pos v)
{
    return int(std::lround(double(v) / 64.0));
}
}  // namespace

bool takeVerticalMark(std::string& name)
{
    if (name.empty() || name[0] != kVerticalFontMark) return false;
    name.erase(0, 1);
    return true;
}

VerticalForms::VerticalForms(FT_Face face) : face_(face)
{
    font_ = hb_ft_font_create_referenced(face);
    buffer_ = hb_buffer_create();
}

VerticalForms::~VerticalForms()
{
    hb_buffer_destroy(buffer_);
    hb_font_destroy(font_);
}

FT_UInt VerticalForms::glyphFor(uint32_t codePoint)
{
    if (const auto it = cache_.find(codePoint); it != cache_.end()) return it->second;
    FT_UInt glyph = FT_Get_Char_Index(face_, codePoint);
    if (glyph != 0 && hb_buffer_allocation_successful(buffer_)) {
        hb_buffer_reset(buffer_);
        hb_buffer_add_codepoints(buffer_, &codePoint, 1, 0, 1);
        hb_buffer_set_direction(buffer_, HB_DIRECTION_TTB);
        hb_buffer_set_script(buffer_, HB_SCRIPT_HIRAGANA);
        hb_buffer_set_language(buffer_, hb_language_from_string("ja", -1));
        hb_shape(font_, buffer_, kVerticalFeatures, unsigned(std::size(kVerticalFeatures)));
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        // One character in, one glyph out; anything else keeps the plain glyph.
        if (count == 1 && info[0].codepoint != 0) glyph = FT_UInt(info[0].codepoint);
    }
    try {
        cache_.emplace(codePoint, glyph);
    } catch (...) {
    }
    return glyph;
}

void uprightMetrics(FT_GlyphSlot slot, int ascent, int height, GlyphMetrics& m)
{
    const FT_Glyph_Metrics& g = slot->metrics;
    // The vertical origin (the top of the glyph's column, on its middle line) in the horizontal
    // layout's coordinates, y up from the baseline.
    const int originX = pixels(g.horiBearingX - g.vertBearingX);
    const int originY = pixels(g.horiBearingY + g.vertBearingY);
    const int columnMiddle = (ascent - (height - ascent)) / 2;
    m.blackBoxX = int(slot->bitmap.width);
    m.blackBoxY = int(slot->bitmap.rows);
    m.originX = columnMiddle + slot->bitmap_left - originX;
    m.originY = slot->bitmap_top - originY;
    m.cellIncX = 0;
    m.cellIncY = -pixels(g.vertAdvance);
}
