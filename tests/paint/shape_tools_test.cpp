#include <gtest/gtest.h>

#include <cmath>

#include "core/layer.h"
#include "paint/builtin_brushes.h"
#include "paint/pixel_undo.h"
#include "paint/shape_draw.h"
#include "paint/shape_geometry.h"
#include "paint/tip_generators.h"
#include "paint_test_util.h"

// The shape and curve paths on small planes: taper profiles, curve pressures, shapes partly or
// wholly outside the image, and the undo records of single and multi-click shapes.

namespace {

class ShapeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        installBuiltinTipSet(tips);
        ASSERT_TRUE(doc.create(120, 40, true));
        BrushEntry e = builtinBrushEntry(0);
        e.size = 100;  // 10 pixels
        brush.params = paramsForShape(e, tips);
    }
    // One shape with its undo step, as the canvas records it; false when nothing changed.
    bool draw(const ShapePath& path)
    {
        const ShapeChange c = drawShape(doc, path, brush);
        commitUndo(doc, c.undo);
        changed = c.changed;
        return !c.changed.isEmpty();
    }
    // Inked rows in column x of the current layer.
    int thickness(int x) const
    {
        int n = 0;
        for (int y = 0; y < doc.height; ++y) n += doc.current->plane.at(x, y) > 127;
        return n;
    }

    TipSet tips;
    Document doc;
    ShapeBrush brush;
    Rect changed;
};

}  // namespace

TEST_F(ShapeFixture, TaperedLineProfiles)
{
    struct Case {
        Taper taper;
        int thinAt[2];   // columns expected thinner than the thickest column
        int thickAt[2];  // columns expected at full size
    };
    const Case cases[] = {
        {{0, 0}, {-1, -1}, {20, 100}},     // constant size
        {{50, 50}, {20, 100}, {60, 60}},   // thickest only at the middle
        {{100, 0}, {20, 60}, {109, 109}},  // grows over the whole length
        {{75, 75}, {100, 100}, {83, 83}},  // rises until three quarters, then drops at once
    };
    for (const Case& c : cases) {
        doc.current->plane.clear();
        ASSERT_TRUE(draw(straightLinePath({10, 20}, {110, 20}, c.taper)));
        int full = 0;
        for (int x = 0; x < doc.width; ++x) full = std::max(full, thickness(x));
        EXPECT_GE(full, 8);
        for (int x : c.thickAt) EXPECT_GE(thickness(x), full - 1) << c.taper.inPercent << " at " << x;
        for (int x : c.thinAt) {
            if (x < 0) continue;
            EXPECT_LT(thickness(x), full - 2) << c.taper.inPercent << " at " << x;
        }
    }
    // 75/75: past three quarters the taper-out rule gives (1 - f) / 0.75, a third and less; at
    // f = 0.82 (beyond the reach of the last full-size dab) about 2.4 pixels.
    const int after = thickness(92);
    EXPECT_GE(after, 1);
    EXPECT_LE(after, 4);
}

TEST_F(ShapeFixture, ShapesOutsideTheImageDrawNothingAndRecordNothing)
{
    EXPECT_FALSE(draw(straightLinePath({-50, -50}, {-20, -30}, {})));
    const PointF far[4] = {{200, 200}, {260, 200}, {260, 240}, {200, 240}};
    EXPECT_FALSE(draw(framePath(far)));
    EXPECT_FALSE(draw(ellipsePath({60, 20}, 0, 0, 1, 0, false)));
    EXPECT_EQ(doc.history.undoCount(), 0);
    EXPECT_EQ(countNonZero(doc.current->plane), 0);
}

TEST_F(ShapeFixture, PartlyOutsideShapeIsClippedAndUndoneInOneStep)
{
    const PointF corners[4] = {{-30, 5}, {60, 5}, {60, 60}, {-30, 60}};
    ASSERT_TRUE(draw(framePath(corners)));
    EXPECT_EQ(changed, (Rect{0, 0, 67, 40}));       // 60 + trunc(10 / 2 + 1.5) = 66 is the last column
    EXPECT_GT(doc.current->plane.at(30, 5), 200);   // the visible top edge
    EXPECT_GT(doc.current->plane.at(60, 30), 200);  // the right edge
    EXPECT_EQ(doc.current->plane.at(30, 30), 0);    // inside the frame
    EXPECT_EQ(doc.history.undoCount(), 1);
    doc.history.undo(doc);
    EXPECT_EQ(countNonZero(doc.current->plane), 0);
}

TEST_F(ShapeFixture, EraseModeSubtractsTheShape)
{
    DensityPlane& layer = doc.current->plane;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) layer.setPixel(x, y, 200);
    brush.erase = true;
    ASSERT_TRUE(draw(straightLinePath({10, 20}, {110, 20}, {})));
    EXPECT_EQ(doc.current->plane.at(60, 20), 0);
    EXPECT_EQ(doc.current->plane.at(60, 2), 200);
}

TEST_F(ShapeFixture, MultiClickSessionIsOneUndoRecord)
{
    // Ink everywhere but under the lines, so that undo shows whether the area between the far-apart
    // clicks was kept from before.
    DensityPlane& layer = doc.current->plane;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) layer.setPixel(x, y, uint8_t((x * 7 + y * 3) % 97));
    DensityPlane before;
    ASSERT_TRUE(before.create(layer.width, layer.height));
    before.copyFrom(layer);
    doc.backupPlane.clear();
    ShapeSession session;
    ASSERT_TRUE(session.begin(doc));
    EXPECT_TRUE(session.add(straightLinePath({-40, -40}, {-30, -30}, {}), brush).isEmpty());
    const PointF centre{60, 20};
    for (PointF p : {PointF{2, 2}, PointF{10, 5}, PointF{110, 5}, PointF{60, 38}})
        ASSERT_FALSE(
            session.add(p.x == 2 ? straightLinePath(p, {8, 3}, {}) : straightLinePath(centre, p, {}), brush)
                .isEmpty());
    EXPECT_EQ(doc.history.undoCount(), 0);
    ASSERT_TRUE(commitUndo(doc, session.finish()));
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_GT(doc.current->plane.at(12, 5), 100);
    EXPECT_GT(doc.current->plane.at(108, 5), 100);
    doc.history.undo(doc);
    EXPECT_TRUE(planesEqual(doc.current->plane, before));

    // Finishing without a drawn segment records nothing.
    ASSERT_TRUE(session.begin(doc));
    EXPECT_TRUE(session.finish().empty());
    EXPECT_EQ(doc.history.undoCount(), 0);
}

TEST(ShapeGeometry, BezierPressureFollowsTheStepsNotTheArcLength)
{
    // Control points crowd the first steps near the start, so a long part of the arc lies in the
    // last steps; the ramp still covers exactly the first 30 steps.
    const ShapePath p = bezierPath({0, 0}, {0, 0}, {100, 0}, {100, 0}, {30, 0});
    const auto& pts = p.points();
    ASSERT_EQ(pts.size(), 101u);
    EXPECT_EQ(pts[0].pressure, 0.0f);
    for (int i = 1; i < 30; ++i) EXPECT_NEAR(pts[i].pressure, i / 30.0, 1e-6) << i;
    for (int i = 30; i <= 100; ++i) EXPECT_EQ(pts[i].pressure, 1.0f) << i;
    EXPECT_DOUBLE_EQ(pts[100].x, 100.0);

    const ShapePath flat = bezierPath({0, 0}, {10, 40}, {60, -40}, {100, 0}, {0, 0});
    for (const PathPoint& q : flat.points()) EXPECT_EQ(q.pressure, 1.0f);
}

TEST(ShapeGeometry, SplineInterpolatesItsPoints)
{
    // Two points: natural ends give the straight segment, walked in equal steps.
    const ShapePath two = splinePath({{10, 10}, {50, 40}});
    ASSERT_EQ(two.points().size(), 21u);
    for (int k = 0; k <= 20; ++k) {
        EXPECT_NEAR(two.points()[k].x, 10 + 2.0 * k, 1e-9);
        EXPECT_NEAR(two.points()[k].y, 10 + 1.5 * k, 1e-9);
    }
    // Every 20th sample is one of the points; repeated points are skipped.
    const std::vector<PointF> in = {{0, 0}, {30, 40}, {30, 40}, {80, 10}, {120, 60}};
    const ShapePath s = splinePath(in);
    ASSERT_EQ(s.points().size(), 61u);
    const PointF distinct[] = {{0, 0}, {30, 40}, {80, 10}, {120, 60}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s.points()[i * 20].x, distinct[i].x, 1e-9);
        EXPECT_NEAR(s.points()[i * 20].y, distinct[i].y, 1e-9);
    }
    // Smooth through the inner points: the polyline turns by 1.47 radians at (30, 40), the steps of
    // the spline before and after it by a small fraction of that.
    const auto& q = s.points();
    const double a1 = std::atan2(q[20].y - q[19].y, q[20].x - q[19].x);
    const double a2 = std::atan2(q[21].y - q[20].y, q[21].x - q[20].x);
    EXPECT_NEAR(a1, a2, 0.25);
    EXPECT_TRUE(splinePath({{5, 5}, {5, 5}}).empty());
}

TEST(ShapeGeometry, TransformedPathKeepsPiecesAndPressures)
{
    ShapePath p = bezierPath({10, 0}, {20, 10}, {30, 10}, {40, 0}, {50, 0});
    p.addTapered(0, 0, 10, 5, 20, 30);
    const ShapePath m = p.transformed({-1, 0, 0, 1, 100, 0});  // mirrored about x = 50
    ASSERT_EQ(m.points().size(), p.points().size());
    ASSERT_EQ(m.pieces().size(), 2u);
    EXPECT_TRUE(m.pieces()[1].tapered);
    EXPECT_EQ(m.pieces()[1].outPercent, 30);
    for (size_t i = 0; i < p.points().size(); ++i) {
        EXPECT_DOUBLE_EQ(m.points()[i].x, 100 - p.points()[i].x);
        EXPECT_DOUBLE_EQ(m.points()[i].y, p.points()[i].y);
        EXPECT_EQ(m.points()[i].pressure, p.points()[i].pressure);
    }
}
