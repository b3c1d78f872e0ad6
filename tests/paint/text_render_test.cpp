#include <gtest/gtest.h>

#include "core/union_table.h"
#include "paint/text_render.h"
#include "box_font.h"
#include "paint_test_util.h"
#include "platform/freetype_glyph_source.h"

namespace {

struct TextFixture : ::testing::Test {
    DensityPlane plane;
    BoxFont font;
    TextSettings settings;
    void SetUp() override
    {
        ASSERT_TRUE(plane.create(60, 40));
        plane.clear();
        settings.flags = kTextAntialias;
    }
    // Top-left corners of the drawn boxes, read back from the plane (boxes do not touch).
    std::vector<std::pair<int, int>> corners() const
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x)
                if (plane.at(x, y) && (x == 0 || !plane.at(x - 1, y)) && (y == 0 || !plane.at(x, y - 1)))
                    out.emplace_back(x, y);
        return out;
    }
};

}  // namespace

TEST_F(TextFixture, ExtremeSpacingStaysDefined)
{
    settings.charSpace = 2000000000;
    settings.lineSpace = -2000000000;
    std::string text(200, 'A');
    text += "\r\r\rA";
    auto box = renderText(plane, 0, 0, text, font, settings);
    ASSERT_TRUE(box);
    EXPECT_EQ(1u, corners().size());  // only the first glyph lands on the plane
}

TEST(TextRender, FontRequestFromSettings)
{
    TextSettings s;
    EXPECT_EQ(-16, fontRequestFor(s).height);
    EXPECT_EQ(400, fontRequestFor(s).weight);
    s.size = 0;
    EXPECT_EQ(-1, fontRequestFor(s).height);
    s.size = 9;
    s.flags = kTextBold | kTextItalic;
    FontRequest r = fontRequestFor(s);
    EXPECT_EQ(-12, r.height);
    EXPECT_EQ(700, r.weight);
    EXPECT_TRUE(r.italic);
    EXPECT_EQ("\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e",
              fontRequestFor(TextSettings{}).faceName);
}

TEST_F(TextFixture, HorizontalPlacementLineBreaksAndSpacing)
{
    settings.charSpace = 2;
    settings.lineSpace = 3;
    auto box = renderText(plane, 10, 5, "AB\r\nC\rD", font, settings);
    ASSERT_TRUE(box);
    // left = px + originX, top = py + ascent - originY.
    const std::vector<std::pair<int, int>> expect = {{11, 7}, {18, 7}, {11, 20}, {11, 33}};
    auto got = corners();
    std::sort(got.begin(), got.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(expect, got);
    EXPECT_EQ(10, box->left);
    EXPECT_EQ(5, box->top);
    EXPECT_EQ(20, box->right);
    EXPECT_EQ(36, box->bottom);
    EXPECT_EQ(255, plane.at(11, 7));  // grey 64 -> 255
}

TEST_F(TextFixture, VerticalColumnsRunDownAndLeft)
{
    settings.flags |= kTextVertical;
    settings.charSpace = 1;
    settings.lineSpace = 2;
    auto box = renderText(plane, 40, 3, "AB\rC", font, settings);
    ASSERT_TRUE(box);
    // left = px + originX (-2), top = py - originY (+1); next character 5 + 1 lower; next column
    // 10 + 2 to the left.
    auto got = corners();
    std::sort(got.begin(), got.end());
    const std::vector<std::pair<int, int>> expect = {{26, 4}, {38, 4}, {38, 10}};
    EXPECT_EQ(expect, got);
}

TEST_F(TextFixture, SpacesAdvanceEmptyAndUnrenderableGlyphsDoNot)
{
    renderText(plane, 0, 0, "A \x81\x40_#B", font, settings);
    auto got = corners();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(1, got[0].first);
    EXPECT_EQ(1 + 3 * 5, got[1].first);  // space and full-width space advance; '_' and '#' do not
    EXPECT_EQ(1, font.asked[0x8140]);
}

TEST_F(TextFixture, GreyOneBitUnionAndOverlap)
{
    font.grey = 32;
    renderText(plane, 0, 0, "A", font, settings);
    EXPECT_EQ(127, plane.at(1, 2));  // 32 * 255 >> 6
    plane.clear();
    settings.flags = 0;  // 1-bit
    renderText(plane, 0, 0, "A", font, settings);
    EXPECT_EQ(255, plane.at(1, 2));
    // Over ink 128 a coverage of 128 unites to 192; overlapping glyphs unite.
    plane.clear();
    for (int x = 0; x < 60; ++x) plane.row(2)[x] = 128;
    font.grey = 128 * 64 / 255 + 1;  // coverage (33 * 255) >> 6 = 131
    settings.flags = kTextAntialias;
    settings.charSpace = -3;  // advance 2: boxes of width 3 overlap by one column
    renderText(plane, 0, 0, "AA", font, settings);
    const int c = (33 * 255) >> 6;
    EXPECT_EQ(UnionTable::at(uint8_t(c), 128), plane.at(1, 2));
    EXPECT_EQ(UnionTable::at(uint8_t(c), UnionTable::at(uint8_t(c), 128)), plane.at(3, 2));
    EXPECT_EQ(UnionTable::at(uint8_t(c), 0), plane.at(4, 3));
}

TEST_F(TextFixture, EmptyTextAndCutDoubleByte)
{
    EXPECT_FALSE(renderText(plane, 0, 0, "", font, settings));
    auto box = renderText(plane, 0, 0, "A\x82", font, settings);  // a lead byte without its pair
    ASSERT_TRUE(box);
    EXPECT_EQ(1u, corners().size());
    // Glyphs outside the plane are dropped but still widen the box.
    plane.clear();
    box = renderText(plane, -50, -50, "AAA", font, settings);
    ASSERT_TRUE(box);
    EXPECT_EQ(0, countNonZero(plane));
    EXPECT_EQ(-50, box->left);
}

TEST(TextRenderRealFont, PlacementWithAnInstalledFont)
{
    TextSettings s;
    std::strcpy(s.faceName, "Noto Sans CJK JP");
    s.flags = 0;
    auto font = createFont(s, systemGlyphSource());
    ASSERT_TRUE(font) << "no font found";
    EXPECT_GE(font->height(), 16);
    EXPECT_LE(font->height(), 26);
    // The em box is 16 pixels: a full-width ideograph is about that tall and advances 16.
    GlyphMetrics m;
    const uint16_t kanji = 0x8e9a;  // 字
    ASSERT_GT(font->glyphMetrics(kanji, GlyphFormat::Mono, false, m), 0);
    EXPECT_EQ(16, m.cellIncX);
    EXPECT_GE(m.blackBoxY, 12);
    EXPECT_LE(m.blackBoxY, 17);
    GlyphMetrics sp;
    EXPECT_GE(font->glyphMetrics(0x8140, GlyphFormat::Mono, false, sp), 0);
    EXPECT_EQ(16, sp.cellIncX);

    DensityPlane plane;
    ASSERT_TRUE(plane.create(80, 60));
    plane.clear();
    auto box = renderText(plane, 4, 2, "A\r\nB", *font, s);
    ASSERT_TRUE(box);
    // 1-bit: only 0 and 255.
    bool binary = true;
    int firstRowA = -1, firstRowB = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            binary = binary && (plane.at(x, y) == 0 || plane.at(x, y) == 255);
            if (plane.at(x, y) && y < 2 + font->height() && firstRowA < 0) firstRowA = y;
            if (plane.at(x, y) && y >= 2 + font->height() && firstRowB < 0) firstRowB = y;
        }
    EXPECT_TRUE(binary);
    ASSERT_GE(firstRowA, 0);
    ASSERT_GE(firstRowB, 0);
    // A and B have the same cap height, so B's top is one line height lower.
    EXPECT_EQ(font->height(), firstRowB - firstRowA);

    // Antialiased, vertical: the second character lies one advance (16) lower.
    s.flags = kTextAntialias | kTextVertical;
    plane.clear();
    box = renderText(plane, 40, 0, "\x88\xea\x88\xea", *font, s);  // 一一
    ASSERT_TRUE(box);
    std::vector<int> rowsWithInk;
    for (int y = 0; y < 60; ++y) {
        int n = 0;
        for (int x = 0; x < 80; ++x) n += plane.at(x, y) != 0;
        if (n > 0) rowsWithInk.push_back(y);
    }
    ASSERT_GE(rowsWithInk.size(), 2u);
    bool grey = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) grey = grey || (plane.at(x, y) > 0 && plane.at(x, y) < 255);
    EXPECT_TRUE(grey);
    // "一" turned a quarter: a vertical bar; two of them, 16 rows apart.
    int firstBar = rowsWithInk.front();
    int secondBar = -1;
    for (int y : rowsWithInk)
        if (y >= firstBar + 16) {
            secondBar = y;
            break;
        }
    EXPECT_EQ(firstBar + 16, secondBar);
}

TEST(TextRenderRealFont, MissingFamilyFallsBackToJapaneseSans)
{
    TextSettings s;
    std::strcpy(s.faceName, "No Such Family Here");
    auto font = createFont(s, systemGlyphSource());
    ASSERT_TRUE(font);
    GlyphMetrics m;
    EXPECT_GT(font->glyphMetrics(0x82a0, GlyphFormat::Grey65, false, m), 0);  // あ
    s.size = 0;
    auto tiny = createFont(s, systemGlyphSource());
    ASSERT_TRUE(tiny);
    EXPECT_GE(tiny->height(), 1);
}

TEST(TextRenderRealFont, VerticalGlyphsAreTurnedClockwise)
{
    // Turned a quarter clockwise: upright pixel (column c, row r) lands at column h - 1 - r, row c;
    // the black box's upper-left moves from (x, y) to (y - h, -x), y upwards; the advance runs down.
    TextSettings s;
    std::strcpy(s.faceName, "Noto Sans CJK JP");
    auto font = createFont(s, systemGlyphSource());
    ASSERT_TRUE(font);
    for (GlyphFormat format : {GlyphFormat::Grey65, GlyphFormat::Mono}) {
        GlyphMetrics up, turned;
        const long upSize = font->glyphMetrics('F', format, false, up);
        ASSERT_GT(upSize, 0);
        ASSERT_GT(font->glyphMetrics('F', format, true, turned), 0);
        EXPECT_EQ(up.blackBoxX, turned.blackBoxY);
        EXPECT_EQ(up.blackBoxY, turned.blackBoxX);
        EXPECT_EQ(up.originY - up.blackBoxY, turned.originX);
        EXPECT_EQ(-up.originX, turned.originY);
        EXPECT_EQ(0, turned.cellIncX);
        EXPECT_EQ(-up.cellIncX, turned.cellIncY);
        std::vector<uint8_t> a(static_cast<size_t>(upSize));
        std::vector<uint8_t> b(glyphBitmapSize(format, turned.blackBoxX, turned.blackBoxY));
        ASSERT_TRUE(font->glyphBitmap('F', format, false, a.data(), a.size(), up));
        ASSERT_TRUE(font->glyphBitmap('F', format, true, b.data(), b.size(), turned));
        const size_t pa = glyphBitmapPitch(format, up.blackBoxX),
                     pb = glyphBitmapPitch(format, turned.blackBoxX);
        auto px = [&](const std::vector<uint8_t>& buf, size_t pitch, int c, int r) {
            return format == GlyphFormat::Grey65 ? int(buf[r * pitch + c])
                                                 : (buf[r * pitch + c / 8] >> (7 - c % 8)) & 1;
        };
        int ink = 0;
        for (int r = 0; r < up.blackBoxY; ++r)
            for (int c = 0; c < up.blackBoxX; ++c) {
                ASSERT_EQ(px(a, pa, c, r), px(b, pb, up.blackBoxY - 1 - r, c)) << c << "," << r;
                ink += px(a, pa, c, r) != 0;
            }
        EXPECT_GT(ink, 10);
        // 'F' has its bar on the left and its arms at the top: turned, the bar is the top row
        // and the arms point down from the right edge.
        int topRow = 0, leftColumn = 0;
        for (int c = 0; c < turned.blackBoxX; ++c) topRow += px(b, pb, c, 0) != 0;
        for (int r = 0; r < turned.blackBoxY; ++r) leftColumn += px(b, pb, 0, r) != 0;
        EXPECT_GT(topRow, turned.blackBoxX / 2);
        EXPECT_LT(leftColumn, turned.blackBoxY / 2);
    }
}

TEST_F(TextFixture, GlyphsFarOffThePlaneAreAdvancedOverWithoutRendering)
{
    // Long lines that start far left of (or above) the plane, cross it and run far beyond, with a
    // second line that must still land where it belongs: the pixels equal a render on a plane wide
    // enough for every glyph, and only the glyphs near the plane are rendered.
    const std::string line(3000, 'A');
    const std::string text = line + "\r\n" + line;
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        settings.flags = kTextAntialias | (vertical ? kTextVertical : 0);
        const int x = vertical ? 30 : -5000, y = vertical ? -5000 : 5;
        DensityPlane wide;
        ASSERT_TRUE(vertical ? wide.create(60, 16000) : wide.create(16000, 40));
        wide.clear();
        BoxFont reference;
        const int shiftX = vertical ? 0 : 6000, shiftY = vertical ? 6000 : 0;
        renderText(wide, x + shiftX, y + shiftY, text, reference, settings);
        plane.clear();
        font.bitmaps = 0;
        renderText(plane, x, y, text, font, settings);
        for (int py = 0; py < plane.height; ++py)
            for (int px = 0; px < plane.width; ++px)
                ASSERT_EQ(plane.at(px, py), wide.at(px + shiftX, py + shiftY)) << px << "," << py;
        EXPECT_GT(countNonZero(plane), 0);
        EXPECT_LT(font.bitmaps, 200);  // of 6000 glyphs
    }
}

TEST(TextRenderRealFont, AdvanceWithoutRenderingMatchesTheRenderedGlyph)
{
    // The cheap advance used for glyphs off the plane must be the rendered glyph's, in every style.
    const uint16_t codes[] = {'A', 'g', 'i', ' ', 0x8140, 0x82a0 /* あ */, 0x8e9a /* 字 */, 0x815b /* ー */};
    for (const int flags : {0, kTextBold, kTextItalic, kTextBold | kTextItalic, kTextAntialias}) {
        TextSettings s;
        s.size = 37;
        s.flags = flags;
        auto font = createFont(s, systemGlyphSource());
        ASSERT_TRUE(font);
        const GlyphFormat format = flags & kTextAntialias ? GlyphFormat::Grey65 : GlyphFormat::Mono;
        for (const uint16_t code : codes)
            for (const bool vertical : {false, true}) {
                GlyphMetrics rendered, cheap;
                const long full = font->glyphMetrics(code, format, vertical, rendered);
                const long quick = font->glyphAdvance(code, format, vertical, cheap);
                EXPECT_EQ(full < 0, quick < 0) << code;
                if (code != ' ' && code != 0x8140) {  // spaces advance whether empty or not
                    EXPECT_EQ(full == 0, quick == 0) << code;
                }
                EXPECT_EQ(rendered.cellIncX, cheap.cellIncX) << code << " flags " << flags;
                EXPECT_EQ(rendered.cellIncY, cheap.cellIncY) << code << " flags " << flags;
            }
    }
}
