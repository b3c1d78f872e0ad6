#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "canvas/canvas_input.h"
#include "canvas/canvas_renderer.h"
#include "canvas/drawing_tools.h"
#include "canvas/shape_constraints.h"
#include "canvas/shape_tools.h"
#include "core/document.h"
#include "core/layer.h"
#include "paint/brush_state.h"
#include "paint/builtin_brushes.h"
#include "paint/pixel_undo.h"
#include "paint/tip_generators.h"
#include "settings/app_settings.h"

// The shape, curve and ruler gestures on a small document and a real back buffer: what they draw,
// their undo records, and that the previews leave the back buffer as it was.

namespace {

// Counts pixels of any density above zero, so a faint edge pixel weighs as much as a solid one.
int inked(const DensityPlane& p)
{
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += p.at(x, y) != 0;
    return n;
}

// Compares row by row over the width alone, which leaves any bytes between rows out of the result.
// The size comes from a, so both planes must have the same dimensions.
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
        setView(0);
        ASSERT_TRUE(renderer.backBuffer.create(120, 90));
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                renderer.backBuffer.putPixel(x, y, uint32_t(x * 2 + y * 700) & 0xffffff);
        renderer.view = &view;
        ASSERT_TRUE(before.create(120, 90));
        std::memcpy(before.pixels, renderer.backBuffer.pixels, size_t(120) * 90 * 4);
        BrushEntry e = builtinBrushEntry(0);
        e.size = 40;  // 4 pixels
        setup.doc = &doc;
        setup.brush = {paramsForShape(e, tips), false};
        setup.rulers = &rulers;
    }
    // Window = image at zoom 100 without rotation; the angle turns about the centre.
    void setView(int angle, bool mirror = false)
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
    static InputSample at(ViewPoint p, bool ctrl = false)
    {
        InputSample s;
        s.windowX = p.x;
        s.windowY = p.y;
        s.modifiers = ctrl ? uint32_t(modifierControl) : 0u;
        return s;
    }
    // Starts op at p as the controller does; the tool's results go into the history.
    InteractionState beginRuler(int32_t type, ViewPoint p)
    {
        setup.rulerType = type;
        return begin(ToolOperation::rulerSetting, p);
    }
    InteractionState begin(ToolOperation op, ViewPoint p, bool alt = false)
    {
        ToolStart start;
        start.sample = at(p);
        start.altAtDown = alt;
        start.view = &view.g;
        start.preview = &renderer;
        tool = std::make_unique<ShapeTool>(op, start, setup);
        const InteractionState first = tool->state();
        keep(tool->begin(start.sample));
        return first;
    }
    void move(ViewPoint p, bool ctrl = false) { keep(tool->move(at(p, ctrl))); }
    void press(ViewPoint p) { keep(tool->press(at(p))); }
    // The release; returns the state the interaction goes on in (idle when it ended).
    InteractionState release(ViewPoint p)
    {
        const ToolResult r = keep(tool->release(at(p)));
        return r.done ? InteractionState::idle : tool->state();
    }
    void finish() { keep(tool->finish()); }
    InteractionState backspace()
    {
        ToolResult r;
        EXPECT_TRUE(tool->key(kVkBack, r));
        keep(r);
        return r.done ? InteractionState::idle : tool->state();
    }
    ToolResult keep(const ToolResult& r)
    {
        if (r.previewAfterShow) tool->drawPreview();  // as the controller does once it showed r
        commitUndo(doc, r.undo);
        return r;
    }

    TipSet tips;
    Document doc, expected;
    CanvasView view;
    CanvasRenderer renderer;
    Image32 before;
    RulerGeometry rulers;
    ShapeToolSetup setup;
    std::unique_ptr<ShapeTool> tool;
};

// The same shape through the engine directly, for comparison.
void drawExpected(Document& d, const ShapePath& path, const ShapeBrush& brush)
{
    // Uses the same commit as the rig, so both documents go through the same steps and differ only
    // in who built the path.
    commitUndo(d, drawShape(d, path, brush).undo);
}

}  // namespace

// Calls the constraint functions directly with window points, without a tool or view. Each case
// gives the pointer position and the point or corners it should become.
TEST(ShapeConstraints, CtrlSnapsLinesSquaresAndCircles)
{
    struct Case {
        ViewPoint cursor, want;
    };
    const ViewPoint a{100, 100};
    // Near a diagonal the shorter offset is used on both axes, so the end never overshoots the
    // pointer. With a longer offset of 10, a shorter one of 4 still snaps to the axis and 6 snaps
    // to the diagonal.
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
    // The longer side decides: 40 across and 5 up give a square of 40, placed up and left of the
    // press point.
    EXPECT_EQ(dragRectangle(a, {60, 95}, true), (ViewCorners{60, 60, 100, 100}));
    EXPECT_EQ(dragRectangle(a, {110, 130}, false), (ViewCorners{100, 100, 110, 130}));
    // The press point is the centre and the right and bottom corners are exclusive. Radii 10 and 4
    // span 90 to 110 and 96 to 104, hence 111 and 105.
    EXPECT_EQ(dragEllipse(a, {90, 104}, false), (ViewCorners{90, 96, 111, 105}));
    // Ctrl takes the larger radius, 10, for both axes.
    EXPECT_EQ(dragEllipse(a, {90, 104}, true), (ViewCorners{90, 90, 111, 111}));
}

TEST_F(ShapeRig, StraightLineUsesTheAltTapersSampledAtThePress)
{
    // The two tapers differ, so drawing with the wrong one would change the ink. Alt is given at
    // the press and is absent from every later sample.
    setup.tapers.line = {0, 0};
    setup.tapers.lineAlt = {100, 0};
    ASSERT_EQ(begin(ToolOperation::straightLine, {10, 40}, true), InteractionState::lineLikeDrag);
    // Leaves a slanted preview behind, which the next move has to remove before it draws the
    // horizontal one.
    move({60, 70});
    EXPECT_FALSE(previewGone());
    move({100, 44}, true);  // Ctrl: horizontal
    // This sample has no Ctrl and lies at y 44, yet the expected line ends at y 40: the end point
    // set by the last move is what counts.
    EXPECT_EQ(release({100, 44}), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    drawExpected(expected, straightLinePath({10, 40}, {100, 40}, {100, 0}), setup.brush);
    EXPECT_TRUE(samePlanes(doc.current->plane, expected.current->plane));
}

TEST_F(ShapeRig, RectangleOnATurnedViewIsTheFrameSeenOnScreen)
{
    // At 30 degrees the 60 pixel top edge spans 60 * sin 30 = 30 image pixels in y, well above the
    // 20 required at the end. A frame drawn along the image axes could not pass.
    setView(30);
    ASSERT_EQ(begin(ToolOperation::rectangle, {30, 20}), InteractionState::rectangleDrag);
    move({90, 70});
    EXPECT_EQ(release({90, 70}), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    // The corners of the frame in the image are the window corners turned by the view.
    for (ViewPoint c : {ViewPoint{30, 20}, ViewPoint{90, 20}, ViewPoint{90, 70}, ViewPoint{30, 70}}) {
        const PointF p = img(c);
        EXPECT_GT(doc.current->plane.at(int(p.x), int(p.y)), 0) << c.x << "," << c.y;
    }
    const PointF mid = img({60, 20});  // the middle of the top edge
    EXPECT_GT(doc.current->plane.at(int(mid.x), int(mid.y)), 0);
    // The middle of the frame stays empty, since the tool draws an outline and no filled area.
    const PointF inside = img({60, 45});
    EXPECT_EQ(doc.current->plane.at(int(inside.x), int(inside.y)), 0);
    // Not axis-aligned in the image: the window's top-left and top-right corners differ in y.
    EXPECT_GT(std::fabs(img({30, 20}).y - img({90, 20}).y), 20);
}

TEST_F(ShapeRig, EllipseAroundThePressPointAndZeroRadius)
{
    ASSERT_EQ(begin(ToolOperation::ellipse, {60, 45}), InteractionState::ellipseDrag);
    EXPECT_EQ(release({60, 45}), InteractionState::idle);  // no move: nothing drawn
    EXPECT_EQ(doc.history.undoCount(), 0);
    // The first gesture ended without a record, so the single record counted below belongs to this
    // one.
    begin(ToolOperation::ellipse, {60, 45});
    move({90, 60});
    release({90, 60});
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    // The move went 30 right and 15 down from the centre, so the outline crosses the axes at x 60
    // + 30 and y 45 - 15. The centre itself stays clear.
    EXPECT_GT(doc.current->plane.at(90, 45), 0);  // rx 30
    EXPECT_GT(doc.current->plane.at(60, 30), 0);  // ry 15
    EXPECT_EQ(doc.current->plane.at(60, 45), 0);
}

TEST_F(ShapeRig, EllipseWithOneZeroRadiusDrawsNothing)
{
    for (ViewPoint end : {ViewPoint{60, 75}, ViewPoint{95, 45}}) {  // straight down, straight right
        ASSERT_EQ(begin(ToolOperation::ellipse, {60, 45}), InteractionState::ellipseDrag);
        move(end);
        EXPECT_EQ(release(end), InteractionState::idle);
        EXPECT_TRUE(previewGone()) << end.x << "," << end.y;
        EXPECT_EQ(inked(doc.current->plane), 0) << end.x << "," << end.y;
        EXPECT_EQ(doc.history.undoCount(), 0);
    }
}

TEST_F(ShapeRig, PolylineAndConcentratedLinesAreOneRecordEach)
{
    ASSERT_EQ(begin(ToolOperation::polyline, {10, 10}), InteractionState::multiClick);
    EXPECT_EQ(release({10, 10}), InteractionState::multiClick);  // a release does not end it
    move({50, 10});
    // A press fixes a corner; moves only drag the rubber band. The corners are (10, 10), (50, 10)
    // and (50, 60).
    press({50, 10});
    press({50, 60});
    move({80, 80});
    finish();
    EXPECT_EQ(tool->state(), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_GT(doc.current->plane.at(30, 10), 0);
    EXPECT_GT(doc.current->plane.at(50, 35), 0);
    // (65, 70) is halfway between the last corner and the pointer at (80, 80), so ink here would
    // mean that finishing had drawn the rubber band as well.
    EXPECT_EQ(doc.current->plane.at(65, 70), 0);  // the rubber band after the last click

    // Takes the count back to 0, so the 1 expected further down is the record of the concentrated
    // lines alone.
    doc.history.undo(doc);
    ASSERT_EQ(inked(doc.current->plane), 0);
    begin(ToolOperation::concentrated, {60, 45});
    for (ViewPoint p : {ViewPoint{10, 10}, ViewPoint{110, 10}, ViewPoint{60, 85}}) press(p);
    finish();
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    // Three lines all from the first point.
    for (ViewPoint p : {ViewPoint{35, 27}, ViewPoint{85, 27}, ViewPoint{60, 65}})
        EXPECT_GT(doc.current->plane.at(p.x, p.y), 0) << p.x << "," << p.y;
    // Lies away from the three lines, so ink here would mean something else was drawn.
    EXPECT_EQ(doc.current->plane.at(35, 80), 0);

    // Finishing without a click records nothing.
    begin(ToolOperation::polyline, {5, 5});
    // Only the starting point exists, which makes no segment.
    finish();
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_TRUE(previewGone());
}

TEST_F(ShapeRig, BezierHandlesThenDrawnOrCancelled)
{
    // The first drag sets both end points, then two more releases fix the control points one after
    // the other. Nothing reaches the layer until the second of them.
    ASSERT_EQ(begin(ToolOperation::bezier, {10, 70}), InteractionState::lineLikeDrag);
    move({110, 70});
    EXPECT_EQ(release({110, 70}), InteractionState::bezierHandle);
    // Until the first release both control points sit at the pointer, so the preview is already a
    // curve.
    move({30, 10});  // C1 and C2 follow
    EXPECT_EQ(release({30, 10}), InteractionState::bezierHandle);
    move({90, 10});  // C2 alone
    EXPECT_FALSE(previewGone());
    EXPECT_EQ(release({90, 10}), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    // The order is start, first control point, second control point, end, although the end was
    // placed before either control point.
    drawExpected(expected, bezierPath({10, 70}, {30, 10}, {90, 10}, {110, 70}, {}), setup.brush);
    EXPECT_TRUE(samePlanes(doc.current->plane, expected.current->plane));

    // Cancelled in the first handle stage: nothing drawn, nothing recorded.
    doc.history.undo(doc);
    begin(ToolOperation::bezier, {10, 70});
    move({110, 70});
    release({110, 70});
    move({60, 5});
    // Finishing during a handle stage throws the curve away, unlike a polyline, where finishing
    // draws what has been clicked so far.
    finish();
    EXPECT_EQ(tool->state(), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(inked(doc.current->plane), 0);
    EXPECT_EQ(doc.history.undoCount(), 0);
}

TEST_F(ShapeRig, SplinePointsBackspaceAndFinish)
{
    ASSERT_EQ(begin(ToolOperation::spline, {10, 10}), InteractionState::spline);
    // The press has already stored the first point, so its release must not store it again; later
    // releases each add one.
    EXPECT_EQ(release({10, 10}), InteractionState::spline);  // arms only
    EXPECT_EQ(tool->splinePoints().size(), 1);
    release({60, 60});
    release({60, 60});  // the same window position adds nothing
    release({110, 20});
    release({100, 80});
    EXPECT_EQ(tool->splinePoints().size(), 4);
    // Removes the newest point, (100, 80), which is why the expected path below stops at (110,
    // 20).
    EXPECT_EQ(backspace(), InteractionState::spline);
    EXPECT_EQ(tool->splinePoints().size(), 3);
    finish();
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);
    drawExpected(expected, splinePath({{10, 10}, {60, 60}, {110, 20}}), setup.brush);
    EXPECT_TRUE(samePlanes(doc.current->plane, expected.current->plane));

    // Backspace with one point cancels.
    begin(ToolOperation::spline, {30, 30});
    // With no point left to remove the tool ends the gesture itself, and the count stays at the 1
    // from the spline before.
    EXPECT_EQ(backspace(), InteractionState::idle);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(doc.history.undoCount(), 1);

    // At most 100 points.
    begin(ToolOperation::spline, {0, 0});
    release({0, 0});
    // Offers 109 further points. Each has its own x, so none is dropped as a repeat and the
    // capacity is what stops the growth.
    for (int i = 1; i < 110; ++i) release({i % 120, (i * 7) % 90});
    EXPECT_EQ(tool->splinePoints().size(), SplinePoints::kCapacity);
    finish();
    EXPECT_TRUE(previewGone());
}

TEST_F(ShapeRig, RulerGesturesSetTheGeometryAndDrawNothing)
{
    ASSERT_EQ(beginRuler(rulerParallel, {10, 10}), InteractionState::lineLikeDrag);
    move({40, 40});
    release({40, 40});
    // Equal offsets of 30 to the right and down give 45 degrees, with y growing downwards.
    EXPECT_NEAR(rulers.parallelAngle, M_PI / 4, 1e-12);

    ASSERT_EQ(beginRuler(rulerCircle, {70, 30}), InteractionState::rulerCentre);
    EXPECT_FALSE(previewGone());  // the crosshair
    move({90, 50});
    // Released 20 pixels away on both axes, yet the centre stays at the press point.
    release({90, 50});
    EXPECT_EQ(rulers.circleCentre.x, 70);
    EXPECT_EQ(rulers.circleCentre.y, 30);

    // Checks that the ellipse ruler takes over the angle of the view: its sine has to be that of
    // 90 degrees.
    setView(90);
    ASSERT_EQ(beginRuler(rulerEllipse, {60, 45}), InteractionState::ellipseDrag);
    move({80, 45});  // zero height
    release({80, 45});
    // The added 1 keeps the height from becoming zero, so a flat drag still gives a finite ratio.
    EXPECT_DOUBLE_EQ(rulers.ellipseWidthOverHeight, 41.0);  // width 2 * 20 + 1, height 1
    EXPECT_NEAR(rulers.ellipseSin, 1.0, 1e-12);
    EXPECT_TRUE(previewGone());
    // Checked once after the three gestures, so ink or a record left by any of them would fail
    // here.
    EXPECT_EQ(inked(doc.current->plane), 0);
    EXPECT_EQ(doc.history.undoCount(), 0);
}

namespace {

// The whole way from pointer samples: the controller, the application's tool provider and the
// shape tool, with the renderer's back buffer as the window.
struct WindowFake : CanvasInputHost, CanvasShell {
    CanvasRenderer* renderer = nullptr;
    bool captured = false;
    void captureMouse(bool on) override { captured = on; }
    void setCanvasCursor(int32_t) override {}
    void repaintNow() override {}
    CanvasPreview* preview() override { return renderer; }
    InputOptions options() override { return {}; }
    void undoOneStep() override {}
    void autoSave() override {}
    void selectLayerNeighbour(bool) override {}
    void toolChanged(int32_t) override {}
    void brushChanged() override {}
    void interactionEnded() override {}
};

struct NoViewHost : CanvasViewHost {
    void clientSize(int32_t& w, int32_t& h) override
    {
        w = 120;
        h = 90;
    }
    void renderAll(SamplerKind) override {}
    void renderImageRect(const Rect&, const Rect*, SamplerKind) override {}
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

// Adds the controller on top of ShapeRig and leaves the directly built tool unused. Gestures here
// run through input, and the controller records their undo steps without help from keep.
class ControllerRig : public ShapeRig {
protected:
    void SetUp() override
    {
        // Must come first, since it creates the document and sizes the view that the controller
        // works on.
        ShapeRig::SetUp();
        installBuiltinBrushList(brushes.list);
        installBuiltinTipSet(brushes.tips);
        initBrushSlots(brushes.slots, brushes.list, 0, 1);
        view.host = &viewHost;
        window.renderer = &renderer;
        input.attachWindow(&window);
    }
    PointerSample sample(ViewPoint p, uint32_t modifiers = 0, uint32_t dragKeys = 0)
    {
        PointerSample s;
        s.x = p.x;
        s.y = p.y;
        s.modifiers = modifiers;
        s.dragKeys = dragKeys;
        // Each sample is later than the one before, even within one click, so no two events share
        // a time.
        s.time = ++now;
        return s;
    }
    // A press and a release at the same place with no move between them, which is how the
    // multi-click tools receive their points.
    void click(ViewPoint p, uint32_t modifiers = 0, uint32_t dragKeys = 0)
    {
        input.pointerDown(pointerPrimary, sample(p, modifiers, dragKeys));
        input.pointerUp(pointerPrimary, sample(p, modifiers, dragKeys));
    }
    void drag(ViewPoint from, ViewPoint to, uint32_t modifiers = 0, uint32_t dragKeys = 0)
    {
        input.pointerDown(pointerPrimary, sample(from, modifiers, dragKeys));
        input.pointerMove(sample(to, modifiers, dragKeys));
        input.pointerUp(pointerPrimary, sample(to, modifiers, dragKeys));
    }

    NoViewHost viewHost;
    AppSettings settings;
    BrushState brushes;
    WindowFake window;
    // Members are built in the order they are declared. tools refers to brushes and settings, and
    // input refers to window and tools, so these two have to stay below them.
    DrawingTools tools{doc, brushes, settings};
    CanvasInput input{view, doc, brushes, window, tools};
    uint32_t now = 1000;
};

}  // namespace

TEST_F(ControllerRig, KeyPlusDragKeysReachTheShapeTools)
{
    struct Case {
        KeyDragAction key;
        InteractionState after;  // the state after the first release
    };
    for (const Case& c :
         {Case{keyDragLine, InteractionState::idle}, Case{keyDragRectangle, InteractionState::idle},
          Case{keyDragEllipse, InteractionState::idle},
          Case{keyDragBezier, InteractionState::bezierHandle}}) {
        // Taken afresh for each case because the history keeps growing over the loop.
        const int records = doc.history.undoCount();
        // dragKeys is a set of bits, one for each key action, at the position given by the
        // action's value.
        drag({20, 20}, {70, 50}, 0, 1u << c.key);
        EXPECT_EQ(input.state, c.after) << c.key;
        if (c.after == InteractionState::bezierHandle) {
            // The button is up, but the curve still needs two control points, so the mouse has to
            // stay captured until it is finished.
            EXPECT_TRUE(window.captured);
            click({40, 80});  // fixes the first control point
            EXPECT_EQ(input.state, InteractionState::bezierHandle);
            click({90, 10});  // the second: drawn
        }
        EXPECT_EQ(input.state, InteractionState::idle);
        EXPECT_FALSE(window.captured);
        EXPECT_EQ(doc.history.undoCount(), records + 1) << c.key;
        EXPECT_TRUE(previewGone()) << c.key;
    }
}

TEST_F(ControllerRig, MultiClickToolsEndByEscEnterRightButtonOrBackspace)
{
    input.drawType = drawPolyline;
    // The three ways are Escape, Enter and the release of the right button. Each one draws the
    // polyline, Escape included, so the history grows by one record per round.
    for (int way = 0; way < 3; ++way) {
        click({10, 10});
        EXPECT_EQ(input.state, InteractionState::multiClick);
        input.pointerMove(sample({50, 20}));
        click({50, 20});
        click({80, 70});
        EXPECT_EQ(input.state, InteractionState::multiClick);
        if (way == 0)
            EXPECT_TRUE(input.keyDown(kVkEscape, 0));
        else if (way == 1)
            EXPECT_TRUE(input.keyDown(kVkReturn, 0));
        else
            input.pointerUp(pointerRight, sample({80, 70}));
        EXPECT_EQ(input.state, InteractionState::idle) << way;
        EXPECT_FALSE(window.captured);
        EXPECT_EQ(doc.history.undoCount(), way + 1);
        EXPECT_TRUE(previewGone());
    }

    input.drawType = drawSpline;
    click({10, 10});
    // The first click stores one point and the second adds another, so one Backspace leaves the
    // spline alive and the next one cancels it.
    click({60, 60});
    EXPECT_EQ(input.state, InteractionState::spline);
    // A key the spline has no use for is reported as unhandled and leaves the gesture running.
    EXPECT_FALSE(input.keyDown('A', 0));
    EXPECT_TRUE(input.keyDown(kVkBack, 0));
    EXPECT_EQ(input.state, InteractionState::spline);
    EXPECT_TRUE(input.keyDown(kVkBack, 0));  // the only point left: cancelled
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(window.captured);
    EXPECT_TRUE(previewGone());
    // Still the three polylines; the cancelled spline has added no record.
    EXPECT_EQ(doc.history.undoCount(), 3);
}

TEST_F(ControllerRig, RulersBendFreeStrokesButNotShapes)
{
    tools.selectedRuler = rulerCircle;
    // With a circle ruler selected, an Alt click places its centre and draws nothing.
    click({60, 45}, modifierAlt);  // Alt sets the centre
    EXPECT_EQ(tools.rulers.circleCentre.x, 60);
    EXPECT_TRUE(previewGone());

    // The pointer wanders in and out; every sample is turned onto the circle through the start.
    input.pointerDown(pointerPrimary, sample({90, 45}));
    for (int i = 1; i <= 18; ++i) {
        // Moves 10 degrees per step through half a turn, with the pointer alternating between 42
        // and 18 pixels from the centre. Without the ruler the ink would swing 12 pixels to either
        // side of the circle.
        const double a = i * M_PI / 18, r = 30 + (i % 2 ? 12 : -12);
        input.pointerMove(sample({60 + int(r * std::cos(a)), 45 + int(r * std::sin(a))}));
    }
    input.pointerUp(pointerPrimary, sample({10, 45}));
    // All ink lies within the brush's reach of the circle of radius 30.
    const DensityPlane& layer = doc.current->plane;
    // An empty layer would pass the distance check below without testing anything, so a minimum of
    // ink is required first.
    ASSERT_GT(inked(layer), 100);
    // The size counts tenths of a pixel, so dividing by 20 gives the radius in pixels; a size of
    // 40 gives 2. The added 2 allows for rounding and soft edges.
    const double reach = brushes.slots.working.size / 20.0 + 2;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) {
            if (layer.at(x, y) == 0) continue;
            EXPECT_NEAR(std::hypot(x - 60, y - 45), 30, reach) << x << "," << y;
        }

    // A straight line under the same ruler is not bent.
    drag({10, 10}, {50, 10}, 0, 1u << keyDragLine);
    // This point is about 46 pixels from the centre, while the line starts about 61 away. A line
    // bent onto the circle through its start would miss it.
    EXPECT_GT(doc.current->plane.at(30, 10), 0);
}

TEST_F(ControllerRig, PerspectiveHandlesMoveAndStrokesFollowTheirFamily)
{
    tools.selectedRuler = rulerPerspective;
    // Unplaced: the horizon a third of the way down, its points on the side edges.
    const std::vector<RulerPoint> start = tools.perspectivePoints();
    ASSERT_EQ(start.size(), 2u);
    EXPECT_EQ(start[0].x, 0);
    EXPECT_EQ(start[0].y, 30);
    EXPECT_EQ(start[1].x, 120);
    // Pressed on a handle it goes along with the pointer; pressed elsewhere the nearest one jumps
    // to the press first.
    drag({3, 31}, {13, 21}, modifierAlt);
    EXPECT_EQ(settings.PerspX1, 10);
    EXPECT_EQ(settings.PerspY1, 20);
    EXPECT_TRUE(previewGone());
    drag({100, 80}, {110, 70}, modifierAlt);
    EXPECT_EQ(settings.PerspX2, 110);
    EXPECT_EQ(settings.PerspY2, 70);
    EXPECT_EQ(settings.PerspX1, 10);
    EXPECT_TRUE(previewGone());
    EXPECT_EQ(inked(doc.current->plane), 0);

    // The horizon and a cross on each point, only while the ruler is chosen.
    EXPECT_EQ(tools.perspectiveGuideLines(8).size(), 5u);
    tools.selectedRuler = rulerOff;
    EXPECT_TRUE(tools.perspectiveGuideLines(8).empty());
    tools.selectedRuler = rulerPerspective;

    // A stroke going left and up follows the line to the left point (-100, 30), not the pointer.
    settings.PerspX1 = -100, settings.PerspY1 = 30, settings.PerspX2 = 220, settings.PerspY2 = 30;
    drag({50, 70}, {20, 50});
    const DensityPlane& p = doc.current->plane;
    int lowest = -1, highest = -1;  // the ink in column 20
    for (int y = 0; y < 90; ++y)
        if (p.at(20, y)) {
            if (highest < 0) highest = y;
            lowest = y;
        }
    ASSERT_GE(highest, 0);
    EXPECT_LE(highest, 62);  // the line passes y = 70 - 30 * 40 / 150 = 62
    EXPECT_GE(lowest, 62);
    EXPECT_GT(highest, 56);  // far from where the pointer went
}
