// Fills for colouring line art: gaps in the boundary closed, the boundary taken from the visible
// layers, and the erase fill bounded by other layers' lines.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/document.h"
#include "paint/fill.h"
#include "paint/fill_options.h"
#include "paint/gap_close.h"
#include "paint_test_util.h"

namespace {

constexpr int kSize = 80;
constexpr uint8_t kCore = 255, kRamp = 120, kFill = 200;

void setPixel(DensityPlane& p, int x, int y, uint8_t v)
{
    if (p.contains(x, y)) p.row(y)[x] = v;
}

// A square outline from (lo, lo) to (hi, hi): a core two pixels thick with an antialiased ramp of
// one pixel on both sides. gapColumns empty columns are cut through the top side at gapX.
void drawSquare(DensityPlane& p, int lo, int hi, int gapX = 0, int gapColumns = 0)
{
    for (int y = lo - 1; y <= hi + 1; ++y)
        for (int x = lo - 1; x <= hi + 1; ++x) {
            // How far inside the square's edge the pixel lies: -1 and 2 are the ramps, 0 and 1 the core.
            const int inside = std::min(std::min(x - lo, hi - x), std::min(y - lo, hi - y));
            if (inside == -1 || inside == 2) setPixel(p, x, y, kRamp);
            if (inside == 0 || inside == 1) setPixel(p, x, y, kCore);
        }
    for (int x = gapX; x < gapX + gapColumns; ++x)
        for (int y = lo - 1; y <= lo + 2; ++y) setPixel(p, x, y, 0);
}

// A diamond of one-pixel 8-connected lines, |x - c| + |y - c| = r, with `gapPixels` pixels of its
// upper-right side left out.
void drawDiamond(DensityPlane& p, int c, int r, int gapPixels = 0)
{
    for (int k = 0; k <= r; ++k) {
        setPixel(p, c + k, c - r + k, kCore);
        setPixel(p, c + r - k, c + k, kCore);
        setPixel(p, c - k, c + r - k, kCore);
        setPixel(p, c - r + k, c - k, kCore);
    }
    for (int k = r / 2; k < r / 2 + gapPixels; ++k) setPixel(p, c + k, c - r + k, 0);
}

DensityPlane squareWithGap(int gapX, int gapColumns)
{
    DensityPlane p;
    EXPECT_TRUE(p.create(kSize, kSize));
    p.clear();
    drawSquare(p, 20, 59, gapX, gapColumns);
    return p;
}

struct OneLayer {
    Document doc;
    OneLayer()
    {
        EXPECT_TRUE(doc.create(kSize, kSize, true));
        doc.current->plane.clear();
    }
    DensityPlane& L() { return doc.current->plane; }
    std::optional<Rect> fill(int x, int y, const FillOptions& o)
    {
        return fillToolWith(doc, x + 0.5, y + 0.5, false, kFill, o, nullptr);
    }
};

FillOptions gapOf(int n)
{
    FillOptions o;
    o.gap = n;
    return o;
}

TEST(GapClosingFill, GapsUpToTheSettingHoldAndWiderOnesLeak)
{
    constexpr int kGap = 4;
    for (int g = kGap - 1; g <= kGap + 1; ++g) {
        OneLayer square;
        drawSquare(square.L(), 20, 59, 38, g);
        ASSERT_TRUE(square.fill(40, 40, gapOf(kGap))) << g;
        EXPECT_EQ(square.L().at(40, 40), kFill) << g;
        EXPECT_EQ(square.L().at(3, 3), g <= kGap ? 0 : kFill) << "horizontal gap of " << g;

        OneLayer diamond;
        drawDiamond(diamond.L(), 40, 30, g);
        ASSERT_TRUE(diamond.fill(40, 40, gapOf(kGap))) << g;
        EXPECT_EQ(diamond.L().at(3, 3), g <= kGap ? 0 : kFill) << "diagonal gap of " << g;
    }
    // Without gap closing the smallest gap floods the page.
    OneLayer plain;
    drawSquare(plain.L(), 20, 59, 38, 1);
    ASSERT_TRUE(plain.fill(40, 40, FillOptions{}));
    EXPECT_EQ(plain.L().at(3, 3), kFill);
}

TEST(GapClosingFill, ReachesTheLinesEverywhereAsThePlainFillDoes)
{
    // A closed shape: gap closing changes nothing at all.
    for (int n : {1, 4, 8, 20}) {
        OneLayer closed, plain;
        drawSquare(closed.L(), 20, 59);
        drawSquare(plain.L(), 20, 59);
        ASSERT_TRUE(closed.fill(40, 40, gapOf(n)));
        ASSERT_TRUE(plain.fill(40, 40, FillOptions{}));
        EXPECT_TRUE(planesEqual(closed.L(), plain.L())) << n;
        OneLayer diamond, plainDiamond;
        drawDiamond(diamond.L(), 40, 30);
        drawDiamond(plainDiamond.L(), 40, 30);
        ASSERT_TRUE(diamond.fill(40, 40, gapOf(n)));
        ASSERT_TRUE(plainDiamond.fill(40, 40, FillOptions{}));
        EXPECT_TRUE(planesEqual(diamond.L(), plainDiamond.L())) << n;
    }
    // With a gap: inside the shape every pixel away from the gap is at least as dense as the closed
    // shape's fill makes it, the climbed inner ramp included (no pale ring along the lines). (Through
    // the gap the fill may walk a ramp row the closed shape's fill never starts on.)
    constexpr int kGap = 8, kGapX = 36, kGapW = 6;
    OneLayer open, reference;
    drawSquare(open.L(), 20, 59, kGapX, kGapW);
    drawSquare(reference.L(), 20, 59);
    ASSERT_TRUE(open.fill(40, 40, gapOf(kGap)));
    ASSERT_TRUE(reference.fill(40, 40, FillOptions{}));
    int ramps = 0;
    for (int y = 22; y <= 57; ++y)
        for (int x = 22; x <= 57; ++x) {
            const bool nearGap = x >= kGapX - kGap - 2 && x < kGapX + kGapW + kGap + 2 && y <= 20 + kGap + 2;
            if (nearGap) continue;
            ASSERT_GE(open.L().at(x, y), reference.L().at(x, y)) << x << "," << y;
            ramps += reference.L().at(x, y) == kFill && (x == 22 || y == 57);
        }
    EXPECT_GT(ramps, 0);
    // Behind the gap at most a stub shows: nothing farther than the widening from the line.
    for (int y = 0; y < 20 - kGap; ++y)
        for (int x = 0; x < kSize; ++x) ASSERT_EQ(open.L().at(x, y), 0) << x << "," << y;
}

TEST(GapClosingFill, BoundaryRefusalsAndAClickInsideAGap)
{
    const DensityPlane s = squareWithGap(38, 4);
    DensityPlane out;
    EXPECT_EQ(gapClosedBoundary(s, 40, 40, 0, out), GapBoundary::Refused);
    EXPECT_EQ(gapClosedBoundary(s, 40, 40, kMaxFillGap + 1, out), GapBoundary::Refused);
    EXPECT_EQ(gapClosedBoundary(s, -1, 40, 4, out), GapBoundary::Refused);
    EXPECT_EQ(gapClosedBoundary(s, 20, 20, 4, out), GapBoundary::Refused);  // on ink
    EXPECT_EQ(gapClosedBoundary(s, 40, 19, 4, out), GapBoundary::SeedInGap);
    EXPECT_EQ(gapClosedBoundary(s, 40, 40, 4, out), GapBoundary::Ready);
    EXPECT_EQ(out.at(3, 3), 255);      // outside: a wall
    EXPECT_EQ(out.at(40, 40), 0);      // the region
    EXPECT_EQ(out.at(20, 20), kCore);  // ink as it was
    // The tool still fills from a click inside a closed gap, as the plain fill would.
    OneLayer square;
    drawSquare(square.L(), 20, 59, 38, 4);
    ASSERT_TRUE(square.fill(40, 19, gapOf(4)));
    EXPECT_EQ(square.L().at(3, 3), kFill);
}

// Bottom to top: the colour layer (current), a hidden sketch and the line art.
struct ThreeLayers {
    Document doc;
    Layer* colour = nullptr;
    Layer* sketch = nullptr;
    Layer* lines = nullptr;
    ThreeLayers()
    {
        EXPECT_TRUE(doc.create(kSize, kSize, false));
        colour = doc.appendLayer(false);
        sketch = doc.appendLayer(false);
        lines = doc.appendLayer(false);
        for (Layer* l : {colour, sketch, lines}) l->plane.clear();
        drawSquare(lines->plane, 20, 59);
        for (int x = 0; x < kSize; ++x) setPixel(sketch->plane, x, 40, kCore);  // would cut the square in two
        sketch->setVisible(false);
        doc.select(2);  // the colour layer, counted from the top
    }
};

TEST(ReferenceFill, FillsTheCurrentLayerUpToTheLinesOfTheVisibleLayers)
{
    ThreeLayers d;
    ASSERT_EQ(d.doc.current, d.colour);
    DensityPlane linesBefore, sketchBefore;
    ASSERT_TRUE(linesBefore.create(kSize, kSize) && sketchBefore.create(kSize, kSize));
    linesBefore.copyFrom(d.lines->plane);
    sketchBefore.copyFrom(d.sketch->plane);
    FillOptions refer;
    refer.referVisible = true;
    ASSERT_TRUE(fillToolWith(d.doc, 40.5, 30.5, false, kFill, refer, nullptr));

    // What the plain fill gives on a layer holding the lines themselves, without the lines: the
    // region and every ramp pixel it climbed, so the colour meets the lines with no seam.
    OneLayer expected;
    drawSquare(expected.L(), 20, 59);
    ASSERT_TRUE(expected.fill(40, 30, FillOptions{}));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint8_t want = expected.L().at(x, y) != linesBefore.at(x, y) ? kFill : 0;
            ASSERT_EQ(d.colour->plane.at(x, y), want) << x << "," << y;
        }
    EXPECT_TRUE(planesEqual(d.lines->plane, linesBefore));
    EXPECT_TRUE(planesEqual(d.sketch->plane, sketchBefore));  // hidden: no boundary, not written

    // A click on a line of another layer fills nothing; one undo step takes the fill back.
    EXPECT_FALSE(fillToolWith(d.doc, 20.5, 30.5, false, kFill, refer, nullptr));
    EXPECT_EQ(d.doc.history.undoCount(), 1);
    d.doc.history.undo(d.doc);
    EXPECT_EQ(countNonZero(d.colour->plane), 0);

    // Gap closing and the reference together: the line art's gap is closed for the colour layer.
    drawSquare(d.lines->plane, 20, 59, 38, 3);
    FillOptions both = refer;
    both.gap = 4;
    ASSERT_TRUE(fillToolWith(d.doc, 40.5, 30.5, false, kFill, both, nullptr));
    EXPECT_EQ(d.colour->plane.at(40, 30), kFill);
    EXPECT_EQ(d.colour->plane.at(3, 3), 0);
}

TEST(ReferenceFill, BoundedEraseStopsAtTheLinesOfOtherLayers)
{
    ThreeLayers d;
    // Two colour flats that touch under a vertical line of the line art.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) setPixel(d.colour->plane, x, y, x < 40 ? 90 : 150);
    for (int y = 0; y < kSize; ++y) {
        setPixel(d.lines->plane, 39, y, kRamp);
        setPixel(d.lines->plane, 40, y, kCore);
        setPixel(d.lines->plane, 41, y, kRamp);
    }
    FillOptions refer;
    refer.referVisible = true;
    const auto r = fillToolWith(d.doc, 10.5, 70.5, true, kFill, refer, nullptr);
    ASSERT_TRUE(r);
    for (int y = 0; y < kSize; ++y) {
        EXPECT_EQ(d.colour->plane.at(10, y), 0) << y;
        EXPECT_EQ(d.colour->plane.at(39, y), 0) << y;    // under the line's soft edge: erased
        EXPECT_EQ(d.colour->plane.at(40, y), 150) << y;  // under its core: the other flat begins
        EXPECT_EQ(d.colour->plane.at(70, y), 150) << y;
    }
    // Without the reference the erase fill takes both flats.
    d.doc.history.undo(d.doc);
    EXPECT_EQ(d.colour->plane.at(10, 10), 90);
    ASSERT_TRUE(fillToolWith(d.doc, 10.5, 70.5, true, kFill, FillOptions{}, nullptr));
    EXPECT_EQ(countNonZero(d.colour->plane), 0);
}

}  // namespace
