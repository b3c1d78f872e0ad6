/*
 * Turns font requests into sized FreeType faces and serves glyph bitmaps, boxes and advances from
 * them. createFont maps the requested name to an installed family, has fontconfig pick the file,
 * sizes the face and wraps it in a FreeTypeFont. A glyph request then loads the outline, slants or
 * thickens it if the face lacks the style, and renders it into the face's single glyph slot. The
 * metrics and pixels are read back from that slot, so they must be taken before the same font
 * loads another glyph. Fonts share ownership of the FreeType library with the source and may
 * outlive it.
 */
#include "platform/freetype_glyph_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/text_codec.h"
#include "platform/font_mapping.h"
#include "platform/vertical_glyphs.h"

// Held by shared pointer from the source and from each font, so the library is closed only after
// the last of them has gone.
struct FreeTypeGlyphSource::Impl {
    FT_Library library = nullptr;
    bool fontconfigReady = false;
    ~Impl()
    {
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

struct FontFile {
    // A file can hold several faces; index picks the one to open.
    std::string path;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    // What fontconfig synthesises for a face that lacks the asked weight or slant.
    bool embolden = false;
    bool hasMatrix = false;
    FcMatrix matrix{1, 0, 0, 1};
};

// A fontconfig matrix in FreeType's 16.16 form.
FT_Matrix toFreeTypeMatrix(const FcMatrix& m)
{
    // 1.0 becomes 65536 and 0.2 becomes 13107. The clamp keeps a strange matrix well within the
    // range of a 16.16 number.
    auto fixed = [](double v) { return FT_Fixed(std::lround(std::clamp(v, -8.0, 8.0) * 65536.0)); };
    return FT_Matrix{fixed(m.xx), fixed(m.xy), fixed(m.yx), fixed(m.yy)};
}

// An exact comparison is enough: the test only keeps a matrix that changes nothing from being
// taken as a request for synthetic slant.
bool isIdentity(const FcMatrix& m)
{
    return m.xx == 1 && m.xy == 0 && m.yx == 0 && m.yy == 1;
}

void readSynthesis(FcPattern* match, FontFile& out)
{
    FcBool embolden = FcFalse;
    out.embolden = FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
    FcMatrix* m = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &m) == FcResultMatch && m && !isIdentity(*m)) {
        // The matrix belongs to the pattern, which findFont destroys soon after, so it is copied
        // by value.
        out.hasMatrix = true;
        out.matrix = *m;
    }
}

// The slant for an italic asked of a roman face when fontconfig offers no matrix: about 12 degrees.
constexpr FT_Matrix kFallbackShear{0x10000, 0x0366A, 0, 0x10000};

// FcFontMatch answers with the nearest font even when the family is absent, so the name has to be
// checked. A font may carry several names, for instance in different languages; the loop ends at
// the first index that has none.
bool familyMatches(FcPattern* match, const std::string& family)
{
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
    return false;
}

// Finds a font file for the family; when the family is missing (or empty), a Japanese sans-serif.
bool findFont(const std::string& family, bool bold, bool italic, FontFile& out)
{
    // The first round asks for the family and accepts only a font that bears its name; the second
    // asks for a Japanese sans-serif and accepts whatever matches. An empty family goes straight
    // to the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 0 && family.empty()) continue;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return false;
        if (attempt == 0) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        } else {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        }
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) continue;
        bool ok = attempt == 1 || familyMatches(match, family);
        FcChar8* file = nullptr;
        if (ok && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            out.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
            // These are the weight and slant of the font found, not those asked for; createFont
            // compares the two to decide what must be synthesised.
            if (FcPatternGetInteger(match, FC_WEIGHT, 0, &out.weight) != FcResultMatch)
                out.weight = FC_WEIGHT_REGULAR;
            if (FcPatternGetInteger(match, FC_SLANT, 0, &out.slant) != FcResultMatch)
                out.slant = FC_SLANT_ROMAN;
            readSynthesis(match, out);
        } else {
            ok = false;
        }
        FcPatternDestroy(match);
        if (ok) return true;
    }
    return false;
}

// Decodes the first code point of UTF-8 text; 0 when malformed.
uint32_t firstCodePoint(const std::string& s)
{
    if (s.empty()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    if (p[0] < 0x80) return p[0];
    int len = (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : (p[0] & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || s.size() < size_t(len)) return 0;
    // The shift leaves just the payload bits of the lead byte. For E3 81 82, len is 3 and the mask
    // 0x0F, giving 3, then 0xC1, then 0x3042.
    uint32_t cp = p[0] & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return cp;
}

// Owns the face it is given, which must already have its pixel size set because the constructor
// reads the scaled metrics.
class FreeTypeFont : public GlyphFont {
public:
    FreeTypeFont(std::shared_ptr<FreeTypeGlyphSource::Impl> owner, FT_Face face, bool synthBold,
                 bool synthItalic, const FT_Matrix& slant, bool symbol, bool verticalForms)
        : owner_(std::move(owner)),
          face_(face),
          synthBold_(synthBold),
          synthItalic_(synthItalic),
          slant_(slant),
          symbol_(symbol)
    {
        if (verticalForms && !symbol) verticalForms_ = std::make_unique<VerticalForms>(face_);
        const FT_Size_Metrics& sm = face_->size->metrics;
        // Face metrics are in 64ths of a pixel and are rounded up so that no part row is lost: 705
        // gives 12. With a descender of -150, descent is 3 and the height 15.
        ascent_ = int((sm.ascender + 63) >> 6);
        const int descent = int((-sm.descender + 63) >> 6);
        height_ = ascent_ + std::max(descent, 0);
    }
    ~FreeTypeFont() override
    {
        // The vertical forms were built on this face, so they go before it. The library reference
        // is a member and is released only after this body, when the face is already closed.
        verticalForms_.reset();
        FT_Done_Face(face_);
    }

    int height() const override { return height_; }
    int ascent() const override { return ascent_; }

    long glyphMetrics(uint16_t code, GlyphFormat format, bool vertical, GlyphMetrics& m) override
    {
        // Vertical text has two cases: a character that stands upright uses its vertical form, and
        // the others are the horizontal glyph turned a quarter clockwise.
        const bool upright = vertical && verticalForms_ && standsUpright(code);
        if (!render(code, format, upright)) return -1;
        fillMetrics(vertical, upright, m);
        return long(glyphBitmapSize(format, m.blackBoxX, m.blackBoxY));
    }

    bool glyphBitmap(uint16_t code, GlyphFormat format, bool vertical, uint8_t* buffer, size_t size,
                     GlyphMetrics& m) override
    {
        const bool upright = vertical && verticalForms_ && standsUpright(code);
        if (!render(code, format, upright)) return false;
        fillMetrics(vertical, upright, m);
        // Must agree with fillMetrics, which swaps the box for the same case. A glyph 3 wide and 5
        // high fills a box 5 wide and 3 high, and its top left pixel lands at column 4, row 0.
        const bool turned = vertical && !upright;
        const size_t need = glyphBitmapSize(format, m.blackBoxX, m.blackBoxY);
        // The metrics are already filled in when a short buffer is refused.
        if (need > size) return false;
        // Mono pixels are only ever ORed in, so the buffer has to start at zero.
        std::memset(buffer, 0, need);
        const FT_Bitmap& bm = face_->glyph->bitmap;
        const int w = int(bm.width), h = int(bm.rows);
        const size_t pitch = glyphBitmapPitch(format, m.blackBoxX);
        for (int r = 0; r < h; ++r) {
            const unsigned char* src = bm.buffer + ptrdiff_t(r) * bm.pitch;
            for (int c = 0; c < w; ++c) {
                int v;
                // Both kinds of source pixel are brought to the scale 0 to 64: a grey value of 255
                // gives 64 and 128 gives 32, the lowest level that sets a bit in mono output.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (src[c >> 3] & (0x80 >> (c & 7))) ? 64 : 0;
                else
                    v = (src[c] * 64 + 127) / 255;
                // Upright pixel (c, r); turned a quarter clockwise it lands at column h-1-r, row c.
                const int oc = turned ? h - 1 - r : c;
                const int orow = turned ? c : r;
                uint8_t* dst = buffer + size_t(orow) * pitch;
                if (format == GlyphFormat::Grey65)
                    dst[oc] = uint8_t(v);
                else if (v >= 32)
                    dst[oc >> 3] |= uint8_t(0x80 >> (oc & 7));
            }
        }
        return true;
    }

    // The cheap path for measuring text: it sets only the cell increments in m, and a positive
    // result means "has an outline", not a byte count.
    long glyphAdvance(uint16_t code, GlyphFormat format, bool vertical, GlyphMetrics& m) override
    {
        // Upright glyphs advance by their vertical metrics: those come from rendering them.
        if (vertical && verticalForms_ && standsUpright(code)) return glyphMetrics(code, format, vertical, m);
        // The format is part of the key because hinting for mono can change the advance. Code
        // 0x82A0 in mono gives 0x10541.
        const uint32_t key = uint32_t(code) << 1 | (format == GlyphFormat::Mono ? 1u : 0u);
        auto it = advances_.find(key);
        // Failures are stored too, so a character the font lacks is looked up once.
        if (it == advances_.end()) it = advances_.emplace(key, loadAdvance(code, format)).first;
        const CachedAdvance& a = it->second;
        m.cellIncX = vertical ? 0 : a.advance;
        m.cellIncY = vertical ? -a.advance : 0;
        return a.result;
    }

private:
    // The advance of a glyph and whether it has any outline, from loading it without rendering.
    struct CachedAdvance {
        long result = -1;  // as glyphMetrics: -1 cannot be rendered, 0 empty, else positive
        int advance = 0;
    };

    CachedAdvance loadAdvance(uint16_t code, GlyphFormat format)
    {
        if (!load(code, format, false)) return {};
        const FT_GlyphSlot slot = face_->glyph;
        const bool empty = slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points == 0;
        return {empty ? 0 : 1, advanceOf(slot)};
    }

    int advanceOf(const FT_GlyphSlot slot) const
    {
        // Rounds 64ths to the nearest pixel, so 680 gives 11. Synthetic bold then adds a sixteenth
        // of the size, at least one pixel: 2 at 32 pixels per em, 1 at 12.
        int advance = int((slot->advance.x + 32) >> 6);
        if (synthBold_) advance += std::max(1, int(face_->size->metrics.y_ppem) / 16);
        return advance;
    }

    bool load(uint16_t code, GlyphFormat format, bool upright)
    {
        const FT_UInt g = glyphIndex(code, upright);
        // Index 0 means the face does not map the character. It is refused, so that callers get -1
        // or false instead of a placeholder glyph; code 32 is exempt.
        if (g == 0 && code != 32) return false;
        const bool mono = format == GlyphFormat::Mono;
        // Embedded bitmaps are skipped because slanting and thickening need an outline. The
        // hinting target follows the mode render will use.
        const FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        return FT_Load_Glyph(face_, g, flags) == 0;
    }

    FT_UInt glyphIndex(uint16_t code, bool upright)
    {
        if (symbol_) {
            // Symbol maps usually place their characters at U+F000 to U+F0FF, so code 0x41 is
            // tried as 0xF041 first and then as 0x41.
            FT_UInt g = FT_Get_Char_Index(face_, 0xF000u | (code & 0xFF));
            return g ? g : FT_Get_Char_Index(face_, code & 0xFF);
        }
        if (code < 0x80) return FT_Get_Char_Index(face_, code);
        const uint32_t cp = codePoint(code);
        if (cp == 0) return 0;
        // Here verticalForms_ cannot be null: callers pass upright as true only after testing it.
        return upright ? verticalForms_->glyphFor(cp) : FT_Get_Char_Index(face_, cp);
    }

    // The Unicode code point of a character code; 0 when it has none.
    static uint32_t codePoint(uint16_t code)
    {
        if (code < 0x80) return code;
        std::string sjis;
        // Codes above 0xFF are two bytes with the lead byte first: 0x82A0 becomes 82 A0, which
        // decodes to U+3042.
        if (code > 0xFF) sjis.push_back(char(code >> 8));
        sjis.push_back(char(code & 0xFF));
        std::string utf8;
        if (!cp932ToUtf8(sjis, utf8)) return 0;
        const uint32_t cp = firstCodePoint(utf8);
        // Plain ASCII has returned above, so a question mark here is a substitute for an unmapped
        // character and counts as none.
        if (cp == '?' && sjis != "?") return 0;
        return cp;
    }

    // On success the bitmap is in the glyph slot and its advance in advance_, which is what
    // fillMetrics reads.
    bool render(uint16_t code, GlyphFormat format, bool upright)
    {
        if (!load(code, format, upright)) return false;
        const bool mono = format == GlyphFormat::Mono;
        FT_GlyphSlot slot = face_->glyph;
        // The outline must be altered before rendering, which replaces it with a bitmap.
        // Thickening is horizontal only, in 64ths of a pixel: 24 pixels per em gives 48, and the
        // least is 32, half a pixel.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (synthItalic_) FT_Outline_Transform(&slot->outline, &slant_);
            if (synthBold_)
                FT_Outline_EmboldenXY(&slot->outline, std::max<FT_Pos>(face_->size->metrics.y_ppem * 2, 32),
                                      0);
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return false;
        advance_ = advanceOf(slot);
        return true;
    }

    void fillMetrics(bool vertical, bool upright, GlyphMetrics& m) const
    {
        const FT_GlyphSlot slot = face_->glyph;
        if (upright) {
            uprightMetrics(slot, ascent_, height_, m);
            return;
        }
        const int w = int(slot->bitmap.width), h = int(slot->bitmap.rows);
        const int L = slot->bitmap_left, T = slot->bitmap_top;
        if (!vertical) {
            m.blackBoxX = w;
            m.blackBoxY = h;
            m.originX = L;
            m.originY = T;
            m.cellIncX = advance_;
            m.cellIncY = 0;
        } else {
            // Turned clockwise, the bottom edge becomes the left one and the left edge the top.
            // With w 3, h 5, L 1, T 4 and advance 10, the box is 5 by 3, the origin (-1, -1) and
            // the step -10 in y.
            m.blackBoxX = h;
            m.blackBoxY = w;
            m.originX = T - h;
            m.originY = -L;
            m.cellIncX = 0;
            m.cellIncY = -advance_;
        }
    }

    std::shared_ptr<FreeTypeGlyphSource::Impl> owner_;  // keeps the library alive
    FT_Face face_;
    bool synthBold_, synthItalic_;
    FT_Matrix slant_;
    bool symbol_;
    std::unique_ptr<VerticalForms> verticalForms_;  // for a vertical variant ("@" name)
    int height_ = 0, ascent_ = 0, advance_ = 0;
    std::unordered_map<uint32_t, CachedAdvance> advances_;  // by code and format
};

}  // namespace

FreeTypeGlyphSource::FreeTypeGlyphSource() : impl_(std::make_shared<Impl>())
{
    // A failed start is only recorded here; createFont then returns null for each request.
    if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
    impl_->fontconfigReady = startFontconfig();
}

FreeTypeGlyphSource::~FreeTypeGlyphSource() = default;

std::unique_ptr<GlyphFont> FreeTypeGlyphSource::createFont(const FontRequest& request)
{
    if (!impl_->library || !impl_->fontconfigReady) return nullptr;
    std::string name;
    cp932ToUtf8(request.faceName, name);
    // Taken off before the lookup, since the mark is not part of an installed family's name.
    const bool verticalForms = takeVerticalMark(name);
    const std::string family = installedFontFor(name);
    const bool bold = request.weight >= 600;
    FontFile file;
    if (!findFont(family, bold, request.italic, file)) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(impl_->library, file.path.c_str(), file.index, &face) != 0) return nullptr;
    // A negative height gives the em size directly, and zero becomes one pixel.
    int pixels = std::clamp(std::abs(request.height), 1, 2000);
    // With 1000 units per em, ascender 1160 and descender -320, a height of 20 gives 20 * 1000 /
    // 1480, rounded to 14. The guards avoid dividing by zero for faces without such metrics.
    if (request.height > 0 && face->units_per_EM > 0 && face->ascender - face->descender > 0) {
        // A positive height is the whole cell: scale so that ascent + descent fit it.
        pixels = std::max(1, int(std::lround(double(request.height) * face->units_per_EM /
                                             (face->ascender - face->descender))));
    }
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    bool symbol = false;
    // When the face has no symbol map, the request falls back to the Unicode map and codes are
    // converted from code page 932.
    if (request.charSet == 2 && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
        symbol = true;
    else
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // Fontconfig says when it stands in for a missing bold or italic face; without its rules a roman
    // or light face is made bold or slanted here.
    const bool synthBold = file.embolden || (bold && file.weight < FC_WEIGHT_DEMIBOLD);
    // A face that is already italic or oblique is not slanted again unless fontconfig supplies a
    // matrix.
    const bool synthItalic = file.hasMatrix || (request.italic && file.slant == FC_SLANT_ROMAN);
    const FT_Matrix slant = file.hasMatrix ? toFreeTypeMatrix(file.matrix) : kFallbackShear;
    // If construction throws, the font's destructor does not run, so the face is still ours to
    // close. The caller sees null, not an exception.
    try {
        return std::make_unique<FreeTypeFont>(impl_, face, synthBold, synthItalic, slant, symbol, verticalForms);
    } catch (...) {
        FT_Done_Face(face);
        return nullptr;
    }
}

GlyphSource& systemGlyphSource()
{
    // Created at the first call and shared by all later ones.
    static FreeTypeGlyphSource source;
    return source;
}
