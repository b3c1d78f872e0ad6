#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "canvas/renderer_preview.h"
#include "canvas/shape_constraints.h"
#include "canvas/shape_tools.h"
#include "core/document.h"
#include "core/layer.h"
#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"

// The shape, curve and ruler gestures on a small document and a real back buffer: what they draw,
// their undo records, and that the previews leave the back buffer as it was.

namespace {

int inked(const DensityPlane& p)
{
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += p.at(x, y) != 0;
    return n;
}

bool samePlanes(const DensityPlane& a, const DensityPlane& b)
{
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.width)) != 0) return false;
    return true;
}

class ShapeRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        installBuiltinTipSet(tips);
        ASSERT_TRUE(doc.create(120, 90, true));
        ASSERT_TRUE(expected.create(120, 90, true));
        setView(0, false);
        ASSERT_TRUE(renderer.backBuffer.create(120, 90));
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                renderer.backBuffer.putPixel(x, y, uint32_t(x * 2 + y * 700) & 0xffffff);
        renderer.view = &view;
        preview.renderer = &renderer;
        ASSERT_TRUE(before.create(120, 90));
        std::memcpy(before.pixels, renderer.backBuffer.pixels, size_t(120) * 90 * 4);
        tools.attach({&doc, &view.g, &preview, nullptr, &rulers});
        BrushEntry e = builtinBrushEntry(0);
        e.size = 40;  // 4 pixels
        start.brush = {paramsForShape(e, tips), false};
    }
    // Window = image at zoom 100 without rotation; the angle turns about the centre.
    void setView(int angle, bool mirror)
    {
        ViewGeometry& g = view.g;
        g.imageWidth = g.viewWidth = 120;
        g.imageHeight = g.viewHeight = 90;
        g.zoomPercent = 100;
        g.angleDegrees = angle;
        g.mirror = mirror;
        g.recompute();
        g.resetToImageCentre();
    }
    bool previewGone() const
    {
        return std::memcmp(before.pixels, renderer.backBuffer.pixels, size_t(120) * 90 * 4) == 0;
    }
    PointF img(ViewPoint p) const
    {
        const ViewPointF f = view.g.windowToImage(p.x, p.y);
        return {f.x, f.y};
    }
    InteractionState begin(ToolOperation op, ViewPoint p)
    {
        start.cursor = p;
        return tools.begin(op, start);
    }

    TipSet tips;
    Document doc, expected;
    CanvasView view;
    CanvasRenderer renderer;
    RendererPreview preview;
    Image32 before;
    RulerGeometry rulers;
    ShapeTools tools;
    ShapeStart start;
};

}  // namespace

TEST(ShapeConstraints, CtrlSnapsLinesSquaresAndCircles)
{
    struct Case {
        ViewPoint cursor, want;
    };
    const ViewPoint a{100, 100};
    const Case lines[] = {
        {{110, 104}, {110, 100}},  // dx 10, dy 4: horizontal
        {{110, 106}, {106, 106}},  // dx 10, dy 6: 45 degrees, both offsets 6
        {{96, 90}, {100, 90}},     // dx 4, dy 10: vertical
        {{90, 107}, {93, 107}},    // dx 10, dy 7 to the lower left: 45 degrees
        {{106, 90}, {106, 94}},    // dx 6, dy 10 upward: 45 degrees
    };
    for (const Case& c : lines)
        EXPECT_EQ(constrainLine(a, c.cursor), c.want) << c.cursor.x << "," << c.cursor.y;

    // A Ctrl square dragged up-left from the press point grows up and left.
    EXPECT_EQ(dragRectangle(a, {90, 70}, true), (ViewCorners{70, 70, 100, 100}));
    EXPECT_EQ(dragRectangle(a, {60, 95}, true), (ViewCorners{60, 60, 100, 100}));
    EXPECT_EQ(dragRectangle(a, {110, 130}, false), (ViewCorners{100, 100, 110, 130}));
    EXPECT_EQ(dragEllipse(a, {90, 104}, false), (ViewCorners{90, 96, 111, 105}));
    EXPECT_EQ(dragEllipse(a, {90, 104}, true), (ViewCorners{90, 90, 111, 111}));
}

TEST_F(ShapeRig, StraightLineUsesTheAltTapersSampledAtThePress)
{
    start.alt = true;
    start.tapers.line = {0, 0};
    start.tapers.lineAlt = {100, 0};
    ASSERT_EQ(begin(ToolOperation::straightLine, {10, 40}), InteractionState::lineLikeDrag);
    tools.move({60, 70}, false);
    EXPECT_FALSE(previewGone());
    tools.move({100, 44}, true);  // Ctrl: horizontal
    EXPECT_EQ(tools.release({100, 44}), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    ShapeBrush b = start.brush;
    drawShape(expected, straightLinePath({10, 40}, {100, 40}, {100, 0}), b, nullptr);
    EXPECT_TRUE(samePlanes(doc.current->plane, expected.current->plane));
}

TEST_F(ShapeRig, RectangleOnATurnedViewIsTheFrameSeenOnScreen)
{
    setView(30, false);
    ASSERT_EQ(begin(ToolOperation::rectangle, {30, 20}), InteractionState::rectangleDrag);
    tools.move({90, 70}, false);
    EXPECT_EQ(tools.release({90, 70}), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    // The corners of the frame in the image are the window corners turned by the view.
    for (ViewPoint c : {ViewPoint{30, 20}, ViewPoint{90, 20}, ViewPoint{90, 70}, ViewPoint{30, 70}}) {
        const PointF p = img(c);
        EXPECT_GT(doc.current->plane.at(int(p.x), int(p.y)), 0) << c.x << "," << c.y;
    }
    const PointF mid = img({60, 20});  // the middle of the top edge
    EXPECT_GT(doc.current->plane.at(int(mid.x), int(mid.y)), 0);
    const PointF inside = img({60, 45});
    EXPECT_EQ(doc.current->plane.at(int(inside.x), int(inside.y)), 0);
    // Not axis-aligned in the image: the window's top-left and top-right corners differ in y.
    EXPECT_GT(std::fabs(img({30, 20}).y - img({90, 20}).y), 20);
}

TEST_F(ShapeRig, EllipseAroundThePressPointAndZeroRadius)
{
    ASSERT_EQ(begin(ToolOperation::ellipse, {60, 45}), InteractionState::ellipseDrag);
    EXPECT_EQ(tools.release({60, 45}), InteractionState::idle);  // no move: nothing drawn
    EXPECT_EQ(doc.history.undoCount(), 0);
    begin(ToolOperation::ellipse, {60, 45});
    tools.move({90, 60}, false);
    tools.release({90, 60});
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_GT(doc.current->plane.at(90, 45), 0);  // rx 30
    EXPECT_GT(doc.current->plane.at(60, 30), 0);  // ry 15
    EXPECT_EQ(doc.current->plane.at(60, 45), 0);
}

TEST_F(ShapeRig, PolylineAndConcentratedLinesAreOneRecordEach)
{
    ASSERT_EQ(begin(ToolOperation::polyline, {10, 10}), InteractionState::multiClick);
    EXPECT_EQ(tools.release({10, 10}), InteractionState::multiClick);  // a release does not end it
    tools.move({50, 10}, false);
    tools.press({50, 10}, false);
    tools.press({50, 60}, false);
    tools.move({80, 80}, false);
    tools.finish();
    EXPECT_EQ(tools.state(), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_GT(doc.current->plane.at(30, 10), 0);
    EXPECT_GT(doc.current->plane.at(50, 35), 0);
    EXPECT_EQ(doc.current->plane.at(65, 70), 0);  // the rubber band after the last click

    doc.history.undo(doc);
    ASSERT_EQ(inked(doc.current->plane), 0);
    begin(ToolOperation::concentrated, {60, 45});
    for (ViewPoint p : {ViewPoint{10, 10}, ViewPoint{110, 10}, ViewPoint{60, 85}}) tools.press(p, false);
    tools.finish();
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    // Three lines all from the first point.
    for (ViewPoint p : {ViewPoint{35, 27}, ViewPoint{85, 27}, ViewPoint{60, 65}})
        EXPECT_GT(doc.current->plane.at(p.x, p.y), 0) << p.x << "," << p.y;
    EXPECT_EQ(doc.current->plane.at(35, 80), 0);

    // Finishing without a click records nothing.
    begin(ToolOperation::polyline, {5, 5});
    tools.finish();
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_TRUE(previewGone());
}

TEST_F(ShapeRig, BezierHandlesThenDrawnOrCancelled)
{
    ASSERT_EQ(begin(ToolOperation::bezier, {10, 70}), InteractionState::lineLikeDrag);
    tools.move({110, 70}, false);
    EXPECT_EQ(tools.release({110, 70}), InteractionState::bezierHandle);
    tools.move({30, 10}, false);  // C1 and C2 follow
    EXPECT_EQ(tools.release({30, 10}), InteractionState::bezierHandle);
    tools.move({90, 10}, false);  // C2 alone
    EXPECT_FALSE(previewGone());
    EXPECT_EQ(tools.release({90, 10}), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    drawShape(expected, bezierPath({10, 70}, {30, 10}, {90, 10}, {110, 70}, {}), start.brush, nullptr);
    EXPECT_TRUE(samePlanes(doc.current->plane, expected.current->plane));

    // Cancelled in the first handle stage: nothing drawn, nothing recorded.
    doc.history.undo(doc);
    begin(ToolOperation::bezier, {10, 70});
    tools.move({110, 70}, false);
    tools.release({110, 70});
    tools.move({60, 5}, false);
    tools.finish();
    EXPECT_EQ(tools.state(), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(inked(doc.current->plane), 0);
    EXPECT_EQ(doc.history.undoCount(), 0);
}

TEST_F(ShapeRig, SplinePointsBackspaceAndFinish)
{
    ASSERT_EQ(begin(ToolOperation::spline, {10, 10}), InteractionState::spline);
    EXPECT_EQ(tools.release({10, 10}), InteractionState::spline);  // arms only
    EXPECT_EQ(tools.splinePoints().size(), 1);
    tools.release({60, 60});
    tools.release({60, 60});  // the same window position adds nothing
    tools.release({110, 20});
    tools.release({100, 80});
    EXPECT_EQ(tools.splinePoints().size(), 4);
    EXPECT_EQ(tools.backspace(), InteractionState::spline);
    EXPECT_EQ(tools.splinePoints().size(), 3);
    tools.finish();
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    drawShape(expected, splinePath({{10, 10}, {60, 60}, {110, 20}}), start.brush, nullptr);
    EXPECT_TRUE(samePlanes(doc.current->plane, expected.current->plane));

    // Backspace with one point cancels.
    begin(ToolOperation::spline, {30, 30});
    EXPECT_EQ(tools.backspace(), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);

    // At most 100 points.
    begin(ToolOperation::spline, {0, 0});
    tools.release({0, 0});
    for (int i = 1; i < 110; ++i) tools.release({i % 120, (i * 7) % 90});
    EXPECT_EQ(tools.splinePoints().size(), SplinePoints::kCapacity);
    tools.finish();
    EXPECT_TRUE(previewGone());
}

TEST_F(ShapeRig, RulerGesturesSetTheGeometryAndDrawNothing)
{
    ASSERT_EQ(tools.beginRuler(rulerParallel, {10, 10}), InteractionState::lineLikeDrag);
    tools.move({40, 40}, false);
    tools.release({40, 40});
    EXPECT_NEAR(rulers.parallelAngle, M_PI / 4, 1e-12);

    ASSERT_EQ(tools.beginRuler(rulerCircle, {70, 30}), InteractionState::rulerCentre);
    EXPECT_FALSE(previewGone());  // the crosshair
    tools.move({90, 50}, false);
    tools.release({90, 50});
    EXPECT_EQ(rulers.circleCentre.x, 70);
    EXPECT_EQ(rulers.circleCentre.y, 30);

    setView(90, false);
    ASSERT_EQ(tools.beginRuler(rulerEllipse, {60, 45}), InteractionState::ellipseDrag);
    tools.move({80, 45}, false);  // zero height
    tools.release({80, 45});
    EXPECT_DOUBLE_EQ(rulers.ellipseWidthOverHeight, 41.0);  // width 2 * 20 + 1, height 1
    EXPECT_NEAR(rulers.ellipseSin, 1.0, 1e-12);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(inked(doc.current->plane), 0);
    EXPECT_EQ(doc.history.undoCount(), 0);
}
