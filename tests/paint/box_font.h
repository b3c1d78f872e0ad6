#pragma once
// A glyph font for the text tests whose every glyph is a filled box: deterministic placement.
#include <cstring>
#include <map>

#include "paint/glyph_source.h"

// A font whose every glyph is a filled box: deterministic placement checks.
class BoxFont : public GlyphFont {
public:
    int h = 10, a = 8;
    int boxW = 3, boxH = 4, ox = 1, oy = 6, adv = 5;
    uint8_t grey = 64;
    std::map<uint16_t, int> asked;
    int bitmaps = 0;  // glyphBitmap calls
    int height() const override { return h; }
    int ascent() const override { return a; }
    long glyphMetrics(uint16_t code, GlyphFormat f, bool vertical, GlyphMetrics& m) override
    {
        ++asked[code];
        if (code == '#') return -1;  // cannot be rendered
        fill(code, vertical, m);
        if (code == 32 || code == 0x8140 || code == '_') return 0;  // empty glyphs
        return long(glyphBitmapSize(f, m.blackBoxX, m.blackBoxY));
    }
    bool glyphBitmap(uint16_t code, GlyphFormat f, bool vertical, uint8_t* buf, size_t size,
                     GlyphMetrics& m) override
    {
        ++bitmaps;
        fill(code, vertical, m);
        size_t need = glyphBitmapSize(f, m.blackBoxX, m.blackBoxY);
        if (need > size) return false;
        std::memset(buf, 0, need);
        size_t pitch = glyphBitmapPitch(f, m.blackBoxX);
        for (int r = 0; r < m.blackBoxY; ++r)
            for (int c = 0; c < m.blackBoxX; ++c) {
                if (f == GlyphFormat::Grey65)
                    buf[r * pitch + c] = grey;
                else
                    buf[r * pitch + c / 8] |= uint8_t(0x80 >> (c % 8));
            }
        return true;
    }
    void fill(uint16_t, bool vertical, GlyphMetrics& m) const
    {
        m.blackBoxX = vertical ? boxH : boxW;
        m.blackBoxY = vertical ? boxW : boxH;
        m.originX = vertical ? -2 : ox;
        m.originY = vertical ? -1 : oy;
        m.cellIncX = vertical ? 0 : adv;
        m.cellIncY = vertical ? -adv : 0;
    }
};
