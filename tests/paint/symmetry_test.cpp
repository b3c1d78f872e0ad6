#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "paint/dab.h"
#include "paint/shape_draw.h"
#include "paint/stroke.h"
#include "paint/symmetry.h"
#include "paint_test_util.h"

// A copy is exactly the original's plane mapped pixel for pixel when (1) the axes lie on whole
// pixels, so that the mirror of a pixel is a pixel, and every dab position, a whole sixteenth,
// mirrors to a whole sixteenth; (2) the dab's diameter is an even number of sixteenths below the
// coarse rasteriser (3 px = 48), so that the sample grid of a mirrored dab is the mirrored grid;
// (3) the tip is uniform, so that no texel rounding tells the sides apart. Quarter turns are
// mirrors of the axes composed, and hold under the same conditions.

namespace {

constexpr int kW = 96, kH = 80;

std::vector<uint8_t> uniformTip()
{
    return std::vector<uint8_t>(kTipTexels, 255);
}

struct SymmetryFixture : ::testing::Test {
    std::vector<uint8_t> tip = uniformTip();
    StrokeParams params;

    void SetUp() override
    {
        params.tip = tip.data();
        params.tipKey = tipKey(tip.data());
        params.maxDiameter = params.minDiameter = 3.0;
        params.interval = 0.15f;
    }
    void fresh(Document& doc)
    {
        ASSERT_TRUE(doc.create(kW, kH, true));
        doc.history.clear();
    }
    // A wavy stroke inside the top-left quarter (x 8..34, y 6..30), away from the axes.
    void stroke(Document& doc, const std::vector<PathTransform>& copies, bool eraser = false)
    {
        std::vector<StrokePoint> pts{{8.3, 6.7, 1}};
        for (int i = 1; i < 14; ++i) pts.push_back({8.3 + i * 2.0, 6.7 + 12 + 10 * std::sin(i * 0.7), 1});
        pts.push_back({34.1, 30.2, 1});
        stroke(doc, copies, pts, eraser);
    }
    void stroke(Document& doc, const std::vector<PathTransform>& copies, const std::vector<StrokePoint>& pts,
                bool eraser = false)
    {
        StrokeContext ctx;
        ctx.doc = &doc;
        ctx.params = params;
        ctx.copies = copies;
        StrokeSession s;
        ASSERT_TRUE(s.beginStroke(ctx, pts[0], eraser, 100));
        for (size_t i = 1; i + 1 < pts.size(); ++i) s.continueStroke(pts[i], uint32_t(100 + 4 * i));
        commitUndo(doc, s.endStroke(pts.back(), 200));
    }
};

// plane(x, y) = max of the original and its pixel maps (the copies here never overlap).
using PixelMap = std::function<void(int& x, int& y)>;
DensityPlane withCopies(const DensityPlane& p, const std::vector<PixelMap>& maps)
{
    DensityPlane out;
    out.create(p.width, p.height);
    out.clear();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!p.at(x, y)) continue;
            out.setPixel(x, y, std::max(out.at(x, y), p.at(x, y)));
            for (const PixelMap& m : maps) {
                int mx = x, my = y;
                m(mx, my);
                if (mx >= 0 && my >= 0 && mx < p.width && my < p.height)
                    out.setPixel(mx, my, std::max(out.at(mx, my), p.at(x, y)));
            }
        }
    return out;
}

}  // namespace

TEST_F(SymmetryFixture, EachModesCopiesArePixelExactMapsOfThePlainStroke)
{
    Document plain;
    fresh(plain);
    stroke(plain, {});
    ASSERT_GT(countNonZero(plain.current->plane), 100);

    // Axes at x = 48, y = 40: pixel i mirrors to 95 - i and row j to 79 - j. The quarter turn
    // about (48, 40) takes pixel (i, j) to (87 - j, i - 8).
    const PixelMap mirrorX = [](int& x, int&) { x = 95 - x; };
    const PixelMap mirrorY = [](int&, int& y) { y = 79 - y; };
    const PixelMap halfTurn = [](int& x, int& y) {
        x = 95 - x;
        y = 79 - y;
    };
    const PixelMap quarter = [](int& x, int& y) {
        const int i = x, j = y;
        x = 87 - j;
        y = i - 8;
    };
    const PixelMap threeQuarters = [&](int& x, int& y) {
        quarter(x, y);
        quarter(x, y);
        quarter(x, y);
    };
    struct Case {
        const char* name;
        Symmetry symmetry;
        std::vector<PixelMap> maps;
    };
    const Case cases[] = {
        {"vertical", {SymmetryMode::vertical, 48, 0, 0}, {mirrorX}},
        {"horizontal", {SymmetryMode::horizontal, 0, 40, 0}, {mirrorY}},
        {"both", {SymmetryMode::both, 48, 40, 0}, {mirrorX, mirrorY, halfTurn}},
        {"radial 2", {SymmetryMode::radial, 48, 40, 2}, {halfTurn}},
        {"radial 4", {SymmetryMode::radial, 48, 40, 4}, {quarter, halfTurn, threeQuarters}},
    };
    for (const Case& c : cases) {
        Document doc;
        fresh(doc);
        stroke(doc, symmetryCopies(c.symmetry));
        const DensityPlane expected = withCopies(plain.current->plane, c.maps);
        int diff = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) diff += doc.current->plane.at(x, y) != expected.at(x, y);
        EXPECT_EQ(diff, 0) << c.name;
        EXPECT_EQ(doc.history.undoCount(), 1) << c.name;
    }
}

TEST_F(SymmetryFixture, RadialCopiesCarryTheSameInkAroundTheCentre)
{
    // Sixfold turns are not pixel maps: the copies are compared by their ink and its centroid.
    Document plain, doc;
    fresh(plain);
    fresh(doc);
    // 18 to 28 px from the centre within a narrow angle: the copies neither meet nor leave the image.
    const std::vector<StrokePoint> pts{{52.2, 22.1, 1}, {54.7, 19.3, 1}, {55.4, 16.8, 1}, {57.9, 13.6, 1}};
    stroke(plain, {}, pts);
    const Symmetry six{SymmetryMode::radial, 48, 40, 6};
    stroke(doc, symmetryCopies(six), pts);
    auto inkOf = [](const DensityPlane& p, double& sx, double& sy) {
        double sum = 0;
        sx = sy = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                sum += p.at(x, y);
                sx += p.at(x, y) * (x + 0.5);
                sy += p.at(x, y) * (y + 0.5);
            }
        return sum;
    };
    double px, py, ax, ay;
    const double one = inkOf(plain.current->plane, px, py);
    const double all = inkOf(doc.current->plane, ax, ay);
    EXPECT_NEAR(all / one, 6.0, 0.3);
    // The six copies balance around the centre.
    EXPECT_NEAR(ax / all, 48.0, 0.5);
    EXPECT_NEAR(ay / all, 40.0, 0.5);
}

TEST_F(SymmetryFixture, OneUndoRestoresTheLayerUnderEveryCopy)
{
    Document doc;
    fresh(doc);
    DensityPlane& layer = doc.current->plane;
    for (int y = 0; y < kH; y += 3)
        for (int x = 0; x < kW; ++x) layer.setPixel(x, y, uint8_t(40 + (x * 7 + y) % 100));
    DensityPlane before;
    before.create(kW, kH);
    before.clear();
    before.pasteClipped(0, 0, kW, kH, layer, 0, 0);
    for (bool eraser : {false, true}) {
        stroke(doc, symmetryCopies({SymmetryMode::both, 48, 40, 0}), eraser);
        EXPECT_FALSE(planesEqual(layer, before));
        EXPECT_EQ(doc.history.undoCount(), 1);
        EXPECT_TRUE(doc.history.undo(doc).applied);
        EXPECT_TRUE(planesEqual(layer, before)) << eraser;
        doc.history.clear();
    }
}

TEST_F(SymmetryFixture, ReportsEachCopysAreaApart)
{
    Document doc;
    fresh(doc);
    StrokeContext ctx;
    ctx.doc = &doc;
    ctx.params = params;
    ctx.copies = symmetryCopies({SymmetryMode::both, 48, 40, 0});
    RecordingObserver observer;
    ctx.observer = &observer;
    StrokeSession s;
    ASSERT_TRUE(s.beginStroke(ctx, {10, 10, 1}, false, 0));
    const Rect u = s.continueStroke({14, 12, 1}, 4);
    ASSERT_EQ(s.lastAreas().size(), 4u);
    // The segment's area is x 7..17, y 7..15 (margin trunc(1.5 + 1.5) = 3) and its mirrors.
    EXPECT_EQ(s.lastAreas()[0], (Rect{7, 7, 11, 9}));
    // The mirrored points are truncated as well: (86, 70) and (82, 68) widen to x 79..89, y 65..73.
    EXPECT_EQ(s.lastAreas()[1], (Rect{79, 7, 11, 9}));
    EXPECT_EQ(s.lastAreas()[2], (Rect{7, 65, 11, 9}));
    EXPECT_EQ(s.lastAreas()[3], (Rect{79, 65, 11, 9}));
    EXPECT_EQ(u, (Rect{7, 7, 83, 67}));
    EXPECT_EQ(observer.changed.size(), 4u);  // combined one by one, not as the union
    const PixelUndo undo = s.endStroke({14, 12, 1}, 8);
    EXPECT_EQ(undo.rect, (Rect{7, 7, 83, 67}));
}

TEST_F(SymmetryFixture, ShapesAndSessionsDrawTheirCopies)
{
    ShapePath path;
    path.beginChain(10.25, 12.5);
    path.chainTo(30.5, 20.75);
    path.chainTo(20.0, 33.125);
    const ShapeBrush brush{params, false};
    const std::vector<PathTransform> copies = symmetryCopies({SymmetryMode::vertical, 48, 0, 0});

    Document plain, doc, session;
    fresh(plain);
    fresh(doc);
    fresh(session);
    commitUndo(plain, drawShape(plain, path, brush).undo);
    const ShapeChange c = drawShape(doc, path, brush, copies);
    ASSERT_TRUE(commitUndo(doc, c.undo));
    const DensityPlane expected = withCopies(plain.current->plane, {[](int& x, int&) { x = 95 - x; }});
    EXPECT_TRUE(planesEqual(doc.current->plane, expected));
    EXPECT_EQ(doc.history.undoCount(), 1);

    // The polyline session: two clicks, one record for both and their copies.
    ShapeSession s;
    ASSERT_TRUE(s.begin(session));
    ShapePath a, b;
    a.beginChain(10.25, 12.5);
    a.chainTo(30.5, 20.75);
    b.beginChain(30.5, 20.75);
    b.chainTo(20.0, 33.125);
    s.add(a, brush, copies);
    s.add(b, brush, copies);
    ASSERT_TRUE(commitUndo(session, s.finish()));
    EXPECT_GT(countNonZero(session.current->plane), 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 2; ++x)
            ASSERT_EQ(session.current->plane.at(x, y), session.current->plane.at(95 - x, y)) << x << "," << y;
    EXPECT_TRUE(session.history.undo(session).applied);
    EXPECT_EQ(countNonZero(session.current->plane), 0);
}

TEST(Symmetry, CopiesAndGuidesOfEachMode)
{
    EXPECT_TRUE(symmetryCopies({SymmetryMode::off, 5, 5, 6}).empty());
    EXPECT_EQ(symmetryCopies({SymmetryMode::both, 5, 5, 6}).size(), 3u);
    EXPECT_EQ(symmetryCopies({SymmetryMode::radial, 5, 5, 6}).size(), 5u);
    EXPECT_EQ(symmetryCopies({SymmetryMode::radial, 5, 5, 40}).size(), 11u);  // at most twelvefold
    EXPECT_EQ(symmetryCopies({SymmetryMode::radial, 5, 5, 0}).size(), 1u);    // at least twofold
    // A quarter turn is exact: (7, 5) about (5, 5) goes to (5, 7).
    const PathTransform q = symmetryCopies({SymmetryMode::radial, 5, 5, 4})[0];
    double x = 7, y = 5;
    mapPoint(q, x, y);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 7.0);

    const std::vector<GuideLine> v = symmetryGuides({SymmetryMode::vertical, 12.5, 3, 0}, 40, 30);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].x1, 12.5);
    EXPECT_EQ(v[0].x2, 12.5);
    EXPECT_EQ(v[0].y2, 30.0);
    EXPECT_EQ(symmetryGuides({SymmetryMode::both, 1, 1, 0}, 40, 30).size(), 2u);
    const std::vector<GuideLine> r = symmetryGuides({SymmetryMode::radial, 20, 15, 3}, 40, 30);
    ASSERT_EQ(r.size(), 3u);
    // The spokes end at the image's edge: straight up to (20, 0), the others on the lower corners' sides.
    EXPECT_DOUBLE_EQ(r[0].y2, 0.0);
    EXPECT_NEAR(r[0].x2, 20.0, 1e-9);
    for (const GuideLine& g : r) {
        EXPECT_EQ(g.x1, 20.0);
        EXPECT_TRUE(g.x2 < 1e-9 || g.x2 > 40 - 1e-9 || g.y2 < 1e-9 || g.y2 > 30 - 1e-9)
            << g.x2 << "," << g.y2;
    }
    EXPECT_TRUE(symmetryGuides({SymmetryMode::vertical, 50, 3, 0}, 40, 30).empty());  // off the image
    EXPECT_TRUE(symmetryGuides({SymmetryMode::off, 1, 1, 0}, 40, 30).empty());

    EXPECT_EQ(snapToSixteenth(10.03), 10.0);
    EXPECT_EQ(snapToSixteenth(10.04), 10.0625);
    EXPECT_EQ(snapToSixteenth(std::nan("")), 0.0);
}

TEST_F(SymmetryFixture, DotLinePixelsAreMirroredThroughTheirCentres)
{
    auto dotLine = [](Document& doc, const std::vector<PathTransform>& copies) {
        StrokeContext ctx;
        ctx.doc = &doc;
        ctx.copies = copies;
        StrokeSession s;
        ASSERT_TRUE(s.beginPixelLine(ctx, {10.2, 5.7, 1}, 0));
        s.continueStroke({30.9, 5.1, 1}, 4);
        commitUndo(doc, s.endStroke({30.9, 20.3, 1}, 8));
    };
    Document plain, doc;
    fresh(plain);
    fresh(doc);
    dotLine(plain, {});
    dotLine(doc, symmetryCopies({SymmetryMode::vertical, 48, 0, 0}));
    EXPECT_EQ(countNonZero(plain.current->plane), 21 + 15);
    EXPECT_TRUE(planesEqual(doc.current->plane,
                            withCopies(plain.current->plane, {[](int& x, int&) { x = 95 - x; }})));
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_TRUE(doc.history.undo(doc).applied);
    EXPECT_EQ(countNonZero(doc.current->plane), 0);
}
