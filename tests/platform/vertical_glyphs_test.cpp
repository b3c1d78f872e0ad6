#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

#include "core/density_plane.h"
#include "paint/text_render.h"
#include "platform/font_mapping.h"
#include "platform/freetype_glyph_source.h"
#include "platform/vertical_fonts.h"

// Vertical writing with a font's "@" variant: full-width characters upright and in their vertical
// forms, half-width ones turned as with any font.

namespace {

// The ink of a plane cropped to its bounding box, row by row.
struct Ink {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    bool operator==(const Ink&) const = default;
};

Ink inkOf(const DensityPlane& p)
{
    int l = p.width, t = p.height, r = -1, b = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y)) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    Ink ink;
    if (r < 0) return ink;
    ink.w = r - l + 1;
    ink.h = b - t + 1;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) ink.pixels.push_back(p.at(x, y));
    return ink;
}

// The ink turned a quarter clockwise.
Ink turned(const Ink& in)
{
    Ink out;
    out.w = in.h;
    out.h = in.w;
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.pixels.push_back(in.pixels[size_t(in.h - 1 - x) * in.w + y]);
    return out;
}

class VerticalText : public ::testing::Test {
protected:
    // Draws Shift-JIS text with the face at 24 points, antialiased; the plane's ink and its box.
    DensityPlane draw(const char* face, const std::string& sjis, bool vertical, TextBox* box = nullptr,
                      int top = 20)
    {
        TextSettings s;
        std::snprintf(s.faceName, sizeof s.faceName, "%s", face);
        s.size = 24;
        s.flags = kTextAntialias | (vertical ? kTextVertical : 0);
        DensityPlane plane;
        EXPECT_TRUE(plane.create(160, 160));
        std::unique_ptr<GlyphFont> font = createFont(s, source);
        EXPECT_TRUE(font) << face;
        if (!font) return plane;
        const std::optional<TextBox> b = renderText(plane, 80, top, sjis, *font, s);
        if (box && b) *box = *b;
        return plane;
    }
    FreeTypeGlyphSource source;
};

}  // namespace

TEST_F(VerticalText, FullWidthStandsUprightHalfWidthStaysTurned)
{
    const std::string a = "\x82\xa0";  // あ
    const Ink flat = inkOf(draw("IPAGothic", a, false));
    ASSERT_GT(flat.w, 10);
    EXPECT_EQ(inkOf(draw("@IPAGothic", a, true)), flat);
    EXPECT_EQ(inkOf(draw("@IPAGothic", a, false)), flat);
    // Without the mark every glyph is turned, as before.
    EXPECT_EQ(inkOf(draw("IPAGothic", a, true)), turned(flat));
    // Half-width Latin stays turned with the mark too.
    const Ink ab = inkOf(draw("IPAGothic", "AB", false));
    ASSERT_GT(ab.w, ab.h);
    EXPECT_EQ(inkOf(draw("@IPAGothic", "AB", true)), turned(ab));
    EXPECT_EQ(inkOf(draw("@IPAGothic", "AB", true)), inkOf(draw("IPAGothic", "AB", true)));
}

TEST_F(VerticalText, UprightCharactersFollowEachOtherDownOneColumn)
{
    // あい: the second character right below the first, both in the column of the turned ones.
    TextBox two, one, latin;
    const DensityPlane both = draw("@IPAGothic", "\x82\xa0\x82\xa2", true, &two);
    draw("@IPAGothic", "\x82\xa0", true, &one);
    draw("@IPAGothic", "A", true, &latin);
    EXPECT_GT(two.bottom - two.top, 2 * (one.bottom - one.top));
    const int middle = (one.left + one.right) / 2, latinMiddle = (latin.left + latin.right) / 2;
    EXPECT_NEAR(middle, latinMiddle, 6);
    EXPECT_GE(one.top, 20);  // not above the pen
}

TEST_F(VerticalText, ACharacterAboveThePlaneStillMovesTheRestDown)
{
    // 「あいう」 begun 60 rows higher, its first characters above the plane: what shows is the same
    // ink 60 rows up.
    const std::string text = "\x81\x75\x82\xa0\x82\xa2\x82\xa4\x81\x76";
    const DensityPlane low = draw("@IPAGothic", text, true);
    const DensityPlane high = draw("@IPAGothic", text, true, nullptr, 20 - 60);
    int inked = 0;
    for (int y = 0; y + 60 < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            ASSERT_EQ(high.at(x, y), low.at(x, y + 60)) << x << "," << y;
            inked += high.at(x, y) != 0;
        }
    EXPECT_GT(inked, 100);
}

TEST_F(VerticalText, PunctuationBracketsAndSmallKanaTakeTheirVerticalForms)
{
    // Against あ, which fills the middle of its cell: a vertical comma sits high on the right, a
    // vertical bracket opens downwards, a vertical long vowel mark runs down.
    enum Form { upperRight, wide, tall };
    struct Case {
        const char* sjis;
        Form form;
    };
    const Case cases[] = {
        {"\x81\x41", upperRight}, {"\x81\x42", upperRight}, {"\x82\xc1", upperRight},  // 、。っ
        {"\x81\x75", wide},       {"\x81\x76", wide},       {"\x81\x69", wide},        // 「」（
        {"\x81\x5b", tall},       {"\x81\x63", tall},                                  // ー…
    };
    TextBox a;
    draw("@IPAGothic", "\x82\xa0", true, &a);
    const int ax = a.left + a.right, ay = a.top + a.bottom;  // twice its middle
    draw("@IPAGothic", "\x82\xa0", false, &a);
    const int fx = a.left + a.right;
    for (const Case& c : cases) {
        TextBox box;
        const Ink v = inkOf(draw("@IPAGothic", c.sjis, true, &box));
        TextBox flatBox;
        const Ink flat = inkOf(draw("@IPAGothic", c.sjis, false, &flatBox));
        ASSERT_GT(v.w, 0) << c.sjis;
        switch (c.form) {
            case upperRight:
                EXPECT_GT(box.left + box.right, ax) << c.sjis;
                EXPECT_LT(box.top + box.bottom, ay) << c.sjis;
                // Written across it sits further left.
                EXPECT_LT(flatBox.left + flatBox.right, fx) << c.sjis;
                break;
            case wide:
                EXPECT_GT(v.w, v.h) << c.sjis;
                EXPECT_LT(flat.w, flat.h) << c.sjis;
                break;
            case tall:
                EXPECT_GT(v.h, 2 * v.w) << c.sjis;
                EXPECT_GT(flat.w, 2 * flat.h) << c.sjis;
                break;
        }
    }
}

TEST(VerticalFonts, JapaneseFontsGetAnAtVariantNextToThem)
{
    const std::vector<std::string> names = withVerticalVariants(fontListNames());
    auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has("IPAGothic"));
    EXPECT_TRUE(has("@IPAGothic"));
    EXPECT_TRUE(has("@ＭＳ Ｐゴシック"));  // through its stand-in
    EXPECT_TRUE(has("Liberation Sans"));
    EXPECT_FALSE(has("@Liberation Sans"));  // no Japanese glyphs
    EXPECT_FALSE(has("@Arial"));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
}
