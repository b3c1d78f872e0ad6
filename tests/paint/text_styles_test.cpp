// Bold and italic with installed faces that have neither: the default face and a family with one
// regular file get emboldened and slanted outlines.
#include <gtest/gtest.h>

#include <cstring>

#include "paint/text_render.h"
#include "platform/freetype_glyph_source.h"

namespace {

struct Ink {
    long total = 0;
    double topX = 0, bottomX = 0;  // mean column of the ink in the top and bottom thirds
};

Ink renderInk(const char* face, int styleFlags)
{
    TextSettings s;
    if (face) std::strcpy(s.faceName, face);
    s.size = 40;
    s.flags = kTextAntialias | styleFlags;
    auto font = createFont(s, systemGlyphSource());
    EXPECT_TRUE(font);
    if (!font) return {};
    DensityPlane plane;
    EXPECT_TRUE(plane.create(200, 90));
    plane.clear();
    EXPECT_TRUE(renderText(plane, 10, 4, "H\x8e\x9a", *font, s));  // H字
    int top = plane.height, bottom = -1;
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            if (plane.at(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Ink ink;
    if (bottom < 0) return ink;
    const int third = (bottom - top + 1) / 3;
    double topSum = 0, topWeight = 0, bottomSum = 0, bottomWeight = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < plane.width; ++x) {
            const int v = plane.at(x, y);
            ink.total += v;
            if (y < top + third) {
                topSum += double(v) * x;
                topWeight += v;
            } else if (y > bottom - third) {
                bottomSum += double(v) * x;
                bottomWeight += v;
            }
        }
    ink.topX = topWeight > 0 ? topSum / topWeight : 0;
    ink.bottomX = bottomWeight > 0 ? bottomSum / bottomWeight : 0;
    return ink;
}

TEST(TextStyles, BoldAndItalicChangeFacesWithoutSuchStyles)
{
    // The default face (mapped to a family of one regular file each) and an explicit one.
    for (const char* face : {static_cast<const char*>(nullptr), "IPAPGothic"}) {
        SCOPED_TRACE(face ? face : "default");
        const Ink regular = renderInk(face, 0);
        const Ink bold = renderInk(face, kTextBold);
        const Ink italic = renderInk(face, kTextItalic);
        const Ink both = renderInk(face, kTextBold | kTextItalic);
        ASSERT_GT(regular.total, 0);
        // Emboldened strokes carry clearly more ink; a slant leaves the amount nearly as it was.
        EXPECT_GT(bold.total, regular.total * 23 / 20);
        EXPECT_GT(both.total, regular.total * 23 / 20);
        EXPECT_LT(std::abs(italic.total - regular.total), regular.total / 10);
        // Slanted: the top leans right of the bottom by a few pixels more than upright.
        const double upright = regular.topX - regular.bottomX;
        EXPECT_GT(italic.topX - italic.bottomX, upright + 3);
        EXPECT_GT(both.topX - both.bottomX, upright + 3);
        EXPECT_LT(std::abs(bold.topX - bold.bottomX - upright), 1.5);
    }
}

}  // namespace
