/*
 * Checks how brush settings become stroke parameters and how those parameters turn into dabs along
 * lines, tapered lines and ellipses. Expected planes are built by calling dab() directly at
 * positions worked out by hand, then compared byte for byte with the segment functions. Other
 * tests probe single pixels or the returned rectangles. Lengths in brush entries are tenths of a
 * pixel, while dab() takes sixteenths.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "paint/builtin_brushes.h"
#include "paint/dab.h"
#include "paint/pressure_curve.h"
#include "paint/segment.h"
#include "paint/stroke_params.h"
#include "paint/tip_generators.h"
#include "paint_test_util.h"

namespace {
// Installed on first use and kept until the process ends, so all tests here share one set.
TipSet& builtinTips()
{
    static TipSet* set = [] {
        auto* s = new TipSet;
        installBuiltinTipSet(*s);
        return s;
    }();
    return *set;
}

// A builtin entry with tip 0 and the given settings. The default minSize of 100 percent makes the
// diameter independent of pressure, which keeps dab spacing constant.
BrushEntry entryWith(uint16_t size, uint8_t interval, uint8_t minSize = 100, uint8_t pressure = 50)
{
    BrushEntry e = builtinBrushEntry(0);
    e.size = size;
    e.interval = interval;
    e.minSize = minSize;
    e.pressure = pressure;
    e.tip = 0;
    return e;
}
}  // namespace

TEST(PressureCurve, ValuesForSettings)
{
    PressureCurve c;
    c.build(50);
    EXPECT_FLOAT_EQ(127 / 255.0f, c[127]);
    EXPECT_FLOAT_EQ(1.0f, c[255]);
    EXPECT_FLOAT_EQ(0.0f, c[0]);
    c.build(0);
    // Setting 50 is linear, 0 gives the exponent 1 / 0.03, about 33, and 100 gives a cube root.
    // Low settings therefore need nearly full pressure: 229 of 255 yields only about 0.028.
    EXPECT_NEAR(1 / 0.03, PressureCurve::exponentFor(0), 1e-9);
    EXPECT_NEAR(std::pow(229 / 255.0, 1 / 0.03), c[229], 1e-6);
    EXPECT_NEAR(0.028, c[229], 0.002);
    c.build(100);
    // The index truncates to 127, so dividing by the cube root of 127/255 cancels the curve and
    // leaves the cube root of 0.5 on both sides.
    EXPECT_NEAR(std::cbrt(0.5), c[int(0.5 * 255)] / std::cbrt(127 / 255.0) * std::cbrt(0.5), 1e-5);
    EXPECT_NEAR(std::cbrt(127 / 255.0), c[127], 1e-6);
    EXPECT_EQ(100, c.builtFor());
}

TEST(StrokeParams, DerivedFromEntry)
{
    BrushEntry e = builtinBrushEntry(0);
    e.size = 123;
    e.minSize = 40;
    e.density = 200;
    e.minDensity = 33;
    e.smoothing = 0;
    e.flags = kBrushOverpaint | kBrushCurve;
    StrokeParams p = paramsForStroke(e, builtinTips(), 7);
    EXPECT_DOUBLE_EQ(12.3, p.maxDiameter);
    EXPECT_DOUBLE_EQ(12.3 * 40 * 0.01, p.minDiameter);
    EXPECT_EQ(66, p.minDensity);  // 33 * 200 / 100
    // Smoothing 0 takes the level from the last argument, 7 giving 2 * 7 = 14. Other settings give
    // twice the setting minus one, so 1 means 0 and 26 means 50, and the argument is ignored.
    EXPECT_EQ(14, p.smoothingCount);
    EXPECT_TRUE(p.overpaint);
    EXPECT_FALSE(p.antialias);
    EXPECT_TRUE(p.curve);
    e.smoothing = 1;
    EXPECT_EQ(0, paramsForStroke(e, builtinTips(), 7).smoothingCount);
    e.smoothing = 26;
    EXPECT_EQ(50, paramsForStroke(e, builtinTips(), 7).smoothingCount);
    e.pressure = 0;
    // Shapes ignore the entry's minSize of 40 and pressure of 0: they start from diameter 0 and
    // use the linear curve.
    StrokeParams s = paramsForShape(e, builtinTips());
    EXPECT_EQ(0.0, s.minDiameter);
    EXPECT_EQ(50, s.pressure.builtFor());
}

TEST(StrokeParams, EachKeepsItsOwnPressureCurve)
{
    // Parameters built for another brush, or for a shape, leave earlier parameters as they were.
    BrushEntry soft = builtinBrushEntry(0);
    soft.pressure = 0;
    BrushEntry hard = soft;
    hard.pressure = 100;
    // The soft parameters are built first and checked last, so a curve shared between parameters
    // would show up here.
    const StrokeParams a = paramsForStroke(soft, builtinTips(), 0);
    const StrokeParams b = paramsForStroke(hard, builtinTips(), 0);
    const StrokeParams shape = paramsForShape(soft, builtinTips());
    EXPECT_EQ(0, a.pressure.builtFor());
    EXPECT_NEAR(std::pow(229 / 255.0, 1 / 0.03), a.pressure[229], 1e-6);
    EXPECT_NEAR(std::cbrt(127 / 255.0), b.pressure[127], 1e-6);
    EXPECT_FLOAT_EQ(127 / 255.0f, shape.pressure[127]);
}

TEST(SegmentWalker, IntervalAndCarry)
{
    // Interval 100 % with size 10.0: dabs every 10 px; a 25 px segment gets dabs at 0, 10, 20 and
    // carries 5 into the next one.
    StrokeParams p = paramsForStroke(entryWith(100, 100), builtinTips(), 0);
    DensityPlane a, b;
    ASSERT_TRUE(a.create(80, 20));
    ASSERT_TRUE(b.create(80, 20));
    a.clear();
    b.clear();
    // Dabs fall at x = 5, 15 and 25. The next would be at 35, which is 5 past the end at 30.
    double carry = drawPlainSegment(a, 5, 10, 30, 10, 0.0, p);
    EXPECT_NEAR(5.0, carry, 1e-9);
    carry = drawPlainSegment(a, 30, 10, 50, 10, carry, p);
    EXPECT_NEAR(5.0, carry, 1e-9);  // dabs at 35 and 45, the next would be at 55
    // In sixteenths, 160 is both the row y = 10 and the diameter of 10 pixels.
    for (int x : {5, 15, 25, 35, 45}) dab(b, x * 16, 160, 160, 255, p);
    EXPECT_TRUE(planesEqual(a, b));
    // A zero-length segment draws nothing and keeps the carry.
    EXPECT_EQ(3.5, drawPlainSegment(a, 7, 7, 7, 7, 3.5, p));
}

TEST(SegmentWalker, PressureScalesDiameter)
{
    // Pressure 50, minSize 0: at pressure 0.5 the diameter is 127/255 of the size.
    StrokeParams p = paramsForStroke(entryWith(320, 100, 0), builtinTips(), 0);
    p.pressureFrom = p.pressureTo = 0.5f;
    DensityPlane a, b;
    ASSERT_TRUE(a.create(60, 40));
    ASSERT_TRUE(b.create(60, 40));
    a.clear();
    b.clear();
    // The next dab would come a full diameter later, about 15.9 pixels, so this 1-pixel segment
    // holds just the one at its start.
    drawPlainSegment(a, 20, 20, 21, 20, 0.0, p);
    const double diameter = 127 / 255.0 * 32.0;
    dab(b, 320, 320, int(diameter * 16 + 0.5), 255, p);
    EXPECT_TRUE(planesEqual(a, b));
}

TEST(SegmentBounds, WidenedTruncatedAndClipped)
{
    DensityPlane pl;
    ASSERT_TRUE(pl.create(100, 50));
    auto r = segmentBounds(pl, 10.9, 20.2, 30.5, 5.7, 8.0);  // m = trunc(4 + 1.5) = 5
    ASSERT_TRUE(r);
    // Coordinates are truncated before the margin is applied: x runs from 10 - 5 = 5 to 30 + 5 =
    // 35, which is 31 columns, and y from 5 - 5 = 0 to 20 + 5 = 25.
    EXPECT_EQ((Rect{5, 0, 31, 26}), *r);
    r = segmentBounds(pl, -20, -20, -8, -8, 8.0);
    EXPECT_FALSE(r);
    r = segmentBounds(pl, -6, -6, -6, -6, 8.0);  // -6 + 5 = -1: still outside
    EXPECT_FALSE(r);
    r = segmentBounds(pl, -5, -5, -5, -5, 8.0);
    ASSERT_TRUE(r);
    EXPECT_EQ((Rect{0, 0, 1, 1}), *r);
}

TEST(TaperedSegment, RisesAndFalls)
{
    StrokeParams p = paramsForShape(entryWith(100, 10), builtinTips());
    DensityPlane pl;
    ASSERT_TRUE(pl.create(120, 30));
    pl.clear();
    // The tapers are percentages of the length, so the line widens from x = 10 to 40 and narrows
    // from 80 to 110.
    drawTaperedSegment(pl, 10, 15, 110, 15, p, 30, 30);
    // Thin at both ends, full width in the middle.
    auto height = [&](int x) {
        int n = 0;
        for (int y = 0; y < 30; ++y) n += pl.at(x, y) != 0;
        return n;
    };
    EXPECT_GE(height(60), 10);
    EXPECT_LT(height(14), height(60));
    EXPECT_LT(height(106), height(60));
    EXPECT_GT(height(109), 0);  // t = 1 itself is drawn
    // No taper: like a plain run over the whole length.
    pl.clear();
    drawTaperedSegment(pl, 10, 15, 110, 15, p, 0, 0);
    EXPECT_EQ(height(60), height(12));
}

TEST(Ellipse, ClosedRingAndBounds)
{
    StrokeParams p = paramsForShape(entryWith(30, 10), builtinTips());
    DensityPlane pl;
    ASSERT_TRUE(pl.create(100, 100));
    pl.clear();
    auto r = drawEllipse(pl, 50, 50, 30, 20, 1.0, 0.0, false, p);
    ASSERT_TRUE(r);
    // m = trunc(1.5 + 1.5) = 3 around x 20..80, y 30..70.
    EXPECT_EQ((Rect{17, 27, 67, 47}), *r);
    EXPECT_NE(0, pl.at(80, 50));
    EXPECT_NE(0, pl.at(20, 50));
    EXPECT_NE(0, pl.at(50, 30));
    EXPECT_NE(0, pl.at(50, 70));
    EXPECT_EQ(0, pl.at(50, 50));
    // Mirror flips it about the centre's column; a quarter turn swaps the radii.
    DensityPlane q;
    ASSERT_TRUE(q.create(100, 100));
    q.clear();
    // Cosine 0 and sine 1 turn the long radius of 30 upright, so the ring passes (50, 80) and
    // misses (80, 50).
    drawEllipse(q, 50, 50, 30, 20, 0.0, 1.0, true, p);
    EXPECT_NE(0, q.at(50, 80));
    EXPECT_EQ(0, q.at(80, 50));
    EXPECT_FALSE(drawEllipse(q, -300, -300, 10, 10, 1, 0, false, p));
}
