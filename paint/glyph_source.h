#pragma once
// The font rasteriser the text renderer draws with. The platform layer implements it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct FontRequest {
    std::string faceName;  // Shift-JIS face name
    int charSet = 1;       // 1 default, 2 symbol
    int height = -16;      // negative: character height without internal leading, in pixels
    int weight = 400;      // 400 normal, 700 bold
    bool italic = false;
};

enum class GlyphFormat {
    Mono,    // 1 bit per pixel, most significant bit leftmost, rows padded to 4 bytes
    Grey65,  // one byte 0..64 per pixel, rows padded to 4 bytes
};

// Glyph placement in the conventions of the text renderer: y grows upwards from the pen position.
struct GlyphMetrics {
    int blackBoxX = 0;  // bitmap width
    int blackBoxY = 0;  // bitmap rows
    int originX = 0;    // upper-left corner of the black box relative to the pen
    int originY = 0;
    int cellIncX = 0;  // pen advance
    int cellIncY = 0;
};

class GlyphFont {
public:
    virtual ~GlyphFont() = default;
    virtual int height() const = 0;  // cell height (ascent + descent)
    virtual int ascent() const = 0;
    // Metrics of the glyph of a character code (single byte, or lead << 8 | trail of a Shift-JIS
    // double-byte character); vertical turns the glyph a quarter clockwise, so that its advance
    // runs downwards. Returns the bitmap size in bytes (0 for an empty glyph), or -1 when the
    // character cannot be rendered.
    virtual long glyphMetrics(uint16_t code, GlyphFormat format, bool vertical, GlyphMetrics& m) = 0;
    // Writes the bitmap (rows top-down) into buffer of size bytes; false when it does not fit or
    // the glyph cannot be rendered.
    virtual bool glyphBitmap(uint16_t code, GlyphFormat format, bool vertical, uint8_t* buffer, size_t size,
                             GlyphMetrics& m) = 0;
    // What glyphMetrics would say of the advance (cellIncX, cellIncY) and of the result (-1, 0 for an
    // empty glyph, else positive), without rendering where the font can: for glyphs that land
    // wholly off the plane. The other fields of m are left undefined.
    virtual long glyphAdvance(uint16_t code, GlyphFormat format, bool vertical, GlyphMetrics& m)
    {
        return glyphMetrics(code, format, vertical, m);
    }
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Nothing when no font at all can be found.
    virtual std::unique_ptr<GlyphFont> createFont(const FontRequest& request) = 0;
};

// Bytes of a glyph bitmap of w x h pixels in a format.
inline size_t glyphBitmapSize(GlyphFormat format, int w, int h)
{
    if (w <= 0 || h <= 0) return 0;
    const size_t pitch =
        format == GlyphFormat::Mono ? ((size_t(w) + 31) / 32) * 4 : (size_t(w) + 3) & ~size_t(3);
    return pitch * size_t(h);
}
inline size_t glyphBitmapPitch(GlyphFormat format, int w)
{
    return format == GlyphFormat::Mono ? ((size_t(w) + 31) / 32) * 4 : (size_t(w) + 3) & ~size_t(3);
}
