// Lasso fill and enclose-and-fill on the current layer, against the line art of another layer.
#include <gtest/gtest.h>

#include <utility>

#include "core/document.h"
#include "paint/fill.h"
#include "paint/fill_options.h"
#include "paint/lasso_fill.h"
#include "paint_test_util.h"

namespace {

constexpr int kW = 200, kH = 100;

// A square outline with a soft edge: ramp 90, two core pixels of 255, ramp 90.
void drawSquare(DensityPlane& p, int lo, int hi, int top, int bottom)
{
    for (int y = top - 2; y <= bottom + 1; ++y)
        for (int x = lo - 2; x <= hi + 1; ++x) {
            const int d = std::min(std::min(x - lo, hi - 1 - x), std::min(y - top, bottom - 1 - y));
            if (d == -2 || d == 1) p.row(y)[x] = std::max<uint8_t>(p.at(x, y), 90);
            if (d == -1 || d == 0) p.row(y)[x] = 255;
        }
}

// From the top: the line art with three squares side by side (visible), the colour layer (current).
struct Page {
    Document doc;
    Page()
    {
        EXPECT_TRUE(doc.create(kW, kH, false));
        EXPECT_NE(doc.appendLayer(true), nullptr);
        EXPECT_NE(doc.appendLayer(true), nullptr);
        for (int i = 0; i < 3; ++i) drawSquare(doc.layerAt(0)->plane, 20 + i * 60, 60 + i * 60, 20, 80);
        doc.select(1);
    }
    DensityPlane& colour() { return doc.layerAt(1)->plane; }
};

std::vector<LassoPoint> rectPath(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(EncloseFill, FillsTheRegionsWhollyInsideAsTheFillWould)
{
    Page page;
    // Around the first square and through the middle of the second.
    const std::optional<Rect> r = encloseFill(page.doc, rectPath(10, 10, 110, 90), 200);
    ASSERT_TRUE(r.has_value());
    // The reference: the fill from a click inside the first square, on the visible layers.
    Page reference;
    FillOptions refer;
    refer.referVisible = true;
    ASSERT_TRUE(fillToolWith(reference.doc, 40, 50, false, 200, refer, nullptr).has_value());
    EXPECT_TRUE(planesEqual(page.colour(), reference.colour()));
    EXPECT_EQ(page.colour().at(40, 50), 200);
    EXPECT_EQ(page.colour().at(100, 50), 0);  // the square the path cuts
    EXPECT_EQ(page.colour().at(5, 5), 0);     // the open page, cut too
    EXPECT_EQ(page.doc.history.undoCount(), 1);
    EXPECT_TRUE(page.doc.history.undo(page.doc).applied);
    EXPECT_EQ(countNonZero(page.colour()), 0);
}

TEST(EncloseFill, APathAroundEverythingFillsEveryRegionOnce)
{
    Page page;
    ASSERT_TRUE(encloseFill(page.doc, rectPath(-5, -5, kW + 5, kH + 5), 255).has_value());
    // The open page wraps around the squares: one region, as one click fills it.
    Page reference;
    FillOptions refer;
    refer.referVisible = true;
    for (const auto& [x, y] : {std::pair{40, 50}, std::pair{100, 50}, std::pair{160, 50}, std::pair{5, 5}})
        ASSERT_TRUE(fillToolWith(reference.doc, x, y, false, 255, refer, nullptr).has_value());
    EXPECT_TRUE(planesEqual(page.colour(), reference.colour()));
    EXPECT_EQ(page.doc.history.undoCount(), 1);
}

TEST(EncloseFill, NothingWhollyInsideChangesNothing)
{
    struct Case {
        const char* name;
        std::vector<LassoPoint> path;
    };
    const Case cases[] = {
        {"inside one square", rectPath(30, 30, 50, 50)},
        {"across two squares", rectPath(40, 40, 100, 60)},
        {"two points", {{10, 10}, {190, 90}}},
        {"outside the picture", rectPath(300, 300, 400, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        EXPECT_FALSE(encloseFill(page.doc, c.path, 255).has_value());
        EXPECT_EQ(countNonZero(page.colour()), 0);
        EXPECT_EQ(page.doc.history.undoCount(), 0);
    }
}

TEST(LassoFill, FillsTheInsideWithAnAntialiasedEdgeAndTheEraserErases)
{
    Page page;
    const std::optional<Rect> r = lassoFill(page.doc, rectPath(10.5, 10, 30, 20.25), false, 255);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (Rect{10, 10, 20, 11}));
    DensityPlane& c = page.colour();
    EXPECT_EQ(c.at(20, 15), 255);
    EXPECT_EQ(c.at(10, 15), 128);  // half of the pixel's column lies inside
    EXPECT_EQ(c.at(20, 20), 64);   // a quarter of its rows
    EXPECT_EQ(c.at(30, 15), 0);
    EXPECT_EQ(c.at(20, 9), 0);
    // The eraser takes the same density out again.
    ASSERT_TRUE(lassoFill(page.doc, rectPath(10.5, 10, 30, 20.25), true, 255).has_value());
    EXPECT_EQ(countNonZero(c), 0);
    EXPECT_EQ(page.doc.history.undoCount(), 2);
    EXPECT_TRUE(page.doc.history.undo(page.doc).applied);
    EXPECT_EQ(c.at(20, 15), 255);
}

TEST(LassoFill, UnitesWithTheLayerAndAPathCrossingItselfStaysFilled)
{
    Page page;
    DensityPlane& c = page.colour();
    c.row(15)[15] = 100;
    // Two rounds of the same square: winding 2 inside, still filled once with the brush density.
    std::vector<LassoPoint> twice = rectPath(10, 10, 20, 20);
    const std::vector<LassoPoint> again = rectPath(10, 10, 20, 20);
    twice.insert(twice.end(), again.begin(), again.end());
    ASSERT_TRUE(lassoFill(page.doc, twice, false, 100).has_value());
    EXPECT_EQ(c.at(12, 12), 100);
    EXPECT_EQ(c.at(15, 15), 100 + 100 - (100 * 100 + 127) / 255);
    EXPECT_FALSE(lassoFill(page.doc, {{1, 1}, {5, 5}}, false, 255).has_value());
}

}  // namespace
