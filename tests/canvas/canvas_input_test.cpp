#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "canvas/canvas_input.h"
#include "canvas/tablet_input.h"

namespace {

struct NullViewHost : CanvasViewHost {
    int w = 200, h = 100;
    int fullRenders = 0;
    SamplerKind lastSampler = SamplerKind::nearestScaled;
    void clientSize(int32_t& cw, int32_t& ch) override
    {
        cw = w;
        ch = h;
    }
    void renderAll(SamplerKind s) override
    {
        ++fullRenders;
        lastSampler = s;
    }
    void renderImageRect(const ViewRect&, const ViewRect*, SamplerKind) override {}
    bool barsShown = false;
    ScrollBarLayout bars;
    int32_t barX = 0, barY = 0;
    void setScrollBars(bool shown, const ScrollBarLayout& l, int32_t x, int32_t y) override
    {
        barsShown = shown;
        bars = l;
        barX = x;
        barY = y;
    }
    void viewChanged() override {}
};

struct FakeHost : CanvasInputHost {
    InputOptions opts;
    std::set<int> held;
    int keys[keyDragCount] = {0x60, 'L', 'B', 'E', 'T', 'Z', 'C', 0, 'P', 0, 0};
    ViewPoint cursor{1100, 1050};  // client (100, 50)
    ViewPoint origin{1000, 1000};
    bool overCanvas = true;
    uint32_t now = 100000;
    double tabletX = 1100, tabletY = 1050;
    float tabletPressure = 0.5f;
    bool captured = false;
    std::vector<std::string> log;
    std::vector<InputSample> strokeSamples;
    int workingSize = 80, eraserSize = 200;
    int autoSaves = 0;
    int undos = 0;
    std::set<ToolOperation> available;
    std::vector<ToolOperation> requested;

    InputOptions options() override { return opts; }
    bool keyHeld(int vk) override { return held.count(vk) != 0; }
    int keyPlusDragKey(int a) override { return keys[a]; }
    ViewPoint cursorScreen() override { return cursor; }
    ViewPoint clientOriginScreen() override { return origin; }
    bool cursorOverCanvas() override { return overCanvas; }
    uint32_t tickCount() override { return now; }
    void tabletPacket(double& x, double& y, float& p) override
    {
        x = tabletX;
        y = tabletY;
        p = tabletPressure;
    }
    void captureMouse() override { captured = true; }
    void releaseMouse() override { captured = false; }
    void setCanvasCursor(int32_t) override {}
    void repaintNow() override {}
    void xorBrushCircle(int32_t x, int32_t y, int32_t d) override
    {
        log.push_back("circle " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(d));
    }
    void beginStroke(const InputSample& s, bool erase) override
    {
        log.push_back(erase ? "begin erase" : "begin ink");
        strokeSamples.push_back(s);
    }
    void continueStroke(const InputSample& s, uint32_t) override { strokeSamples.push_back(s); }
    void endStroke(const InputSample& s, uint32_t) override
    {
        log.push_back("end");
        strokeSamples.push_back(s);
    }
    static std::string px(const InputSample& s)
    {
        return std::to_string(int(s.x)) + "," + std::to_string(int(s.y));
    }
    void dotLineBegin(const InputSample& s, uint32_t) override { log.push_back("dot " + px(s)); }
    void dotLineTo(const InputSample& s, uint32_t) override { log.push_back("dotto " + px(s)); }
    void dotLineEnd(const InputSample& s, uint32_t) override { log.push_back("dotend " + px(s)); }
    void fillAt(int32_t x, int32_t y, bool erase) override
    {
        log.push_back(std::string(erase ? "erasefill " : "fill ") + std::to_string(x) + "," +
                      std::to_string(y));
    }
    void undoOneStep() override { ++undos; }
    int32_t brushSize(bool eraserEntry) override { return eraserEntry ? eraserSize : workingSize; }
    int32_t strokeBrushSize(bool erase) override { return erase ? eraserSize : workingSize; }
    void setBrushSize(bool eraserEntry, int32_t size) override
    {
        (eraserEntry ? eraserSize : workingSize) = size;
    }
    void switchMode(int32_t t) override { log.push_back("mode " + std::to_string(t)); }
    void toolChanged(int32_t) override {}
    void selectLayerNeighbour(bool down) override { log.push_back(down ? "layer down" : "layer up"); }
    bool startOperation(ToolOperation op, InteractionState& st) override
    {
        requested.push_back(op);
        if (!available.count(op)) return false;
        const auto known = opStates.find(op);
        st = known == opStates.end() ? InteractionState::lineLikeDrag : known->second;
        return true;
    }
    std::map<ToolOperation, InteractionState> opStates;
    void operationMove(InteractionState, ViewPoint client, ViewPoint) override
    {
        log.push_back("op move " + std::to_string(client.x) + "," + std::to_string(client.y));
    }
    void operationRelease(InteractionState) override { log.push_back("op release"); }
    bool toolAvailable(int32_t t) override
    {
        return t == toolPen || t == toolEraser || t == toolCanvasRotation || t == toolDotLine;
    }
    int32_t rulerType() override { return 0; }
    InputSample constrainByRuler(const InputSample& s) override { return s; }
    void prepareRulerStroke(const InputSample&) override {}
    void autoSave() override { ++autoSaves; }
};

struct InputFixture : ::testing::Test {
    NullViewHost viewHost;
    CanvasView view;
    FakeHost host;
    CanvasInput input{view, host};

    void SetUp() override
    {
        view.host = &viewHost;
        view.initialise(100, 4000, 4000, false);
        view.setImageSize(400, 300);
        view.g.resetToImageCentre();
        view.onResize();
    }
    void moveTo(int cx, int cy) { host.cursor = {1000 + cx, 1000 + cy}; }
};

TEST_F(InputFixture, MouseStrokeRunsThroughTheStrokeEngineWithFullPressure)
{
    moveTo(100, 50);
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_TRUE(host.captured);
    moveTo(110, 60);
    input.pointerMove(true);
    input.pointerMove(false);  // tablet events do not continue a mouse stroke
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(host.captured);
    ASSERT_EQ(host.strokeSamples.size(), 3u);
    EXPECT_DOUBLE_EQ(host.strokeSamples[0].x, 200.0);
    EXPECT_DOUBLE_EQ(host.strokeSamples[0].y, 150.0);
    EXPECT_DOUBLE_EQ(host.strokeSamples[1].x, 210.0);
    EXPECT_FLOAT_EQ(host.strokeSamples[1].pressure, 1.0f);
    EXPECT_EQ(host.log.front(), "begin ink");
}

TEST_F(InputFixture, TabletStrokeUsesPacketPositionAndPressure)
{
    host.tabletX = 1120.5;
    host.tabletY = 1040.25;
    input.pointerDown(pointerPrimary, false, false);
    ASSERT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_EQ(input.source, 0);
    EXPECT_DOUBLE_EQ(host.strokeSamples[0].x, 220.5);
    EXPECT_DOUBLE_EQ(host.strokeSamples[0].y, 140.25);
    EXPECT_FLOAT_EQ(host.strokeSamples[0].pressure, 0.5f);
    // With the mouse-coordinate option the cursor gives the place, the packet the pressure.
    host.opts.optFlag |= kOptMouseCoordinates;
    input.pointerMove(false);
    EXPECT_DOUBLE_EQ(host.strokeSamples[1].x, 200.0);
    EXPECT_FLOAT_EQ(host.strokeSamples[1].pressure, 0.5f);
    input.pointerUp(pointerPrimary, true);  // mouse release does not end a tablet stroke
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    input.pointerUp(pointerPrimary, false);
    EXPECT_EQ(input.state, InteractionState::idle);
}

TEST_F(InputFixture, MouseClickRightAfterPenLiftIsIgnored)
{
    input.notePenUp(host.now);
    host.now += 499;
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_TRUE(host.strokeSamples.empty());
    host.now += 1;
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    input.pointerUp(pointerPrimary, true);
    // The rule is for mouse clicks only: the tablet itself may press again at once.
    input.notePenUp(host.now);
    input.pointerDown(pointerPrimary, false, false);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
}

TEST_F(InputFixture, PressOutsideTheCanvasIsIgnored)
{
    moveTo(200, 50);  // x == viewWidth
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::idle);
    moveTo(10, 10);
    host.overCanvas = false;
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(host.captured);
}

TEST_F(InputFixture, SpaceWinsOverEveryToolAndCtrlRotates)
{
    input.tool = toolDotLine;
    host.held = {kVkSpace};
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::canvasMove);
    moveTo(90, 45);
    input.pointerMove(true);
    EXPECT_EQ(view.g.scrollX, 10);  // the image follows the cursor
    EXPECT_EQ(view.g.scrollY, 5);
    input.pointerUp(pointerPrimary, true);
    host.held = {kVkSpace, kVkControl};
    moveTo(150, 50);
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::canvasRotation);
    moveTo(100, 100);  // from 0 degrees to 90 degrees around the centre (100, 50)
    input.pointerMove(true);
    EXPECT_EQ(view.g.angleDegrees, 90);
    EXPECT_EQ(viewHost.lastSampler, SamplerKind::nearestRotated);  // fast while turning
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(viewHost.lastSampler, SamplerKind::bilinearRotated);  // quality on release
    EXPECT_TRUE(host.strokeSamples.empty());
}

TEST_F(InputFixture, TabletStartedCanvasMoveFollowsTheTablet)
{
    // No mouse messages arrive while the pen is near, so the tablet must carry the drag.
    host.held = {kVkSpace};
    input.pointerDown(pointerPrimary, false, false);
    ASSERT_EQ(input.state, InteractionState::canvasMove);
    host.held.clear();
    moveTo(80, 50);
    input.pointerMove(false);
    EXPECT_EQ(view.g.scrollX, 20);
    input.pointerUp(pointerPrimary, false);
    EXPECT_EQ(input.state, InteractionState::idle);
    // A mouse drag is not continued by tablet events.
    host.held = {kVkSpace};
    input.pointerDown(pointerPrimary, false, true);
    moveTo(60, 50);
    input.pointerMove(false);
    EXPECT_EQ(view.g.scrollX, 20);
    input.pointerUp(pointerPrimary, false);
    EXPECT_EQ(input.state, InteractionState::canvasMove);
    input.pointerUp(pointerPrimary, true);
}

TEST_F(InputFixture, ShiftAlwaysStartsTheBrushSizeDrag)
{
    input.drawType = drawLine;
    host.held = {kVkShift};
    view.setZoom(200);
    input.pointerDown(pointerPrimary, false, true);
    ASSERT_EQ(input.state, InteractionState::brushSizeDrag);
    EXPECT_EQ(input.circleDiameter, 200 * 80 / 1000);
    host.cursor.x += 7;
    input.pointerMove(true);
    EXPECT_EQ(host.workingSize, 80 + 10 * 7);
    host.cursor.x -= 1000;
    input.pointerMove(true);
    EXPECT_EQ(host.workingSize, 5);
    input.pointerUp(pointerPrimary, true);
    // Every circle drawn is erased again: an even number of draws per position.
    EXPECT_EQ(host.log.size() % 2, 0u);
    EXPECT_TRUE(host.requested.empty());
    // Enter with the pen changes the eraser's entry.
    host.held = {kVkShift, kVkReturn};
    moveTo(100, 50);
    input.pointerDown(pointerPrimary, false, true);
    host.cursor.x += 2000;
    input.pointerMove(true);
    EXPECT_EQ(host.eraserSize, 1000);
    input.pointerUp(pointerPrimary, true);
}

TEST_F(InputFixture, EraserEndWithPenGivesFreeHandEraseWhateverTheDrawType)
{
    host.available = {ToolOperation::straightLine};
    input.drawType = drawLine;
    input.pointerDown(pointerPrimary, true, false);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_EQ(host.log.front(), "begin erase");
    EXPECT_TRUE(host.requested.empty());
    input.pointerUp(pointerPrimary, false);
    // The eraser tool keeps its draw type.
    input.tool = toolEraser;
    input.pointerDown(pointerPrimary, false, true);
    ASSERT_EQ(host.requested.size(), 1u);
    EXPECT_EQ(host.requested[0], ToolOperation::straightLine);
    EXPECT_EQ(input.state, InteractionState::lineLikeDrag);
}

TEST_F(InputFixture, UnavailableOperationsRefuseThePress)
{
    host.held = {'L'};
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(host.captured);
    EXPECT_TRUE(host.strokeSamples.empty());
}

TEST_F(InputFixture, AreaKeysDragThroughTheAreaToolsAndTextClicksMoveTheText)
{
    host.opStates = {{ToolOperation::areaErase, InteractionState::areaSelection},
                     {ToolOperation::trimming, InteractionState::areaSelection},
                     {ToolOperation::textPlacement, InteractionState::textPlacement}};
    host.available = {ToolOperation::areaErase, ToolOperation::trimming, ToolOperation::textPlacement};
    for (const auto& [key, op] :
         {std::pair{'E', ToolOperation::areaErase}, std::pair{'T', ToolOperation::trimming}}) {
        host.log.clear();
        host.held = {key};
        input.pointerDown(pointerPrimary, false, true);
        ASSERT_EQ(host.requested.back(), op);
        EXPECT_EQ(input.state, InteractionState::areaSelection);
        EXPECT_TRUE(host.captured);
        moveTo(120, 70);
        input.pointerMove(true);
        input.pointerUp(pointerPrimary, true);
        EXPECT_EQ(input.state, InteractionState::idle);
        EXPECT_EQ(host.log, (std::vector<std::string>{"op move 120,70", "op release"}));
    }
    host.held.clear();
    input.tool = toolText;
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::textPlacement);
    EXPECT_FALSE(host.captured);
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(input.state, InteractionState::textPlacement);  // lasts until the dialog closes
    host.requested.clear();
    input.pointerDown(pointerRight, false, true);  // only the primary button moves the text
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(host.requested, (std::vector<ToolOperation>{ToolOperation::textPlacement}));
    input.endTextPlacement();
    EXPECT_TRUE(input.idle());
}

TEST_F(InputFixture, FillClicksAndKeyFills)
{
    input.drawType = drawFill;
    moveTo(50, 25);
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::done);
    input.pointerUp(pointerPrimary, true);
    host.held = {0x60, 'P'};  // erase key plus fill-with-pen key: the fill key forces ink
    input.drawType = drawFree;
    input.pointerDown(pointerPrimary, false, true);
    input.pointerUp(pointerPrimary, true);
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[0], "fill 150,125");
    EXPECT_EQ(host.log[1], "fill 150,125");
}

TEST_F(InputFixture, RightButtonFunctions)
{
    // 0: an erase stroke from the mouse with constant pressure, even from a tablet user.
    input.pointerDown(pointerRight, false, true);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_EQ(host.log.front(), "begin erase");
    EXPECT_FLOAT_EQ(host.strokeSamples[0].pressure, 1.0f);
    input.pointerUp(pointerPrimary, true);  // another button's release is ignored
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    input.pointerUp(pointerRight, true);
    EXPECT_EQ(input.state, InteractionState::idle);
    // Refused with the area move tool.
    input.tool = toolAreaMove;
    input.pointerDown(pointerRight, false, true);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(host.captured);
    // 2: undo.
    input.tool = toolPen;
    host.opts.rbttFunc = 2;
    input.pointerDown(pointerRight, false, true);
    EXPECT_EQ(host.undos, 1);
    EXPECT_EQ(input.state, InteractionState::done);
    input.pointerUp(pointerRight, true);
    // The rotation tool resets the rotation.
    view.setAngle(40, true);
    input.tool = toolCanvasRotation;
    input.pointerDown(pointerRight, false, true);
    EXPECT_EQ(view.g.angleDegrees, 0);
    input.pointerUp(pointerRight, true);
}

TEST_F(InputFixture, SideSwitchesAndToolSelection)
{
    host.opts.sideType2 = 5;
    input.pointerDown(pointerSideTail, false, true);
    EXPECT_EQ(input.tool, toolEraser);
    input.pointerUp(pointerSideTail, true);
    host.opts.sideType1 = 2;
    input.pointerDown(pointerSidePen, false, true);
    EXPECT_EQ(input.state, InteractionState::canvasMove);
    input.pointerUp(pointerSidePen, true);
    // Tools that are not built yet cannot be selected.
    input.selectTool(toolText, true);
    EXPECT_EQ(input.tool, toolEraser);
    input.selectTool(toolDotLine, true);
    EXPECT_EQ(input.tool, toolDotLine);
}

TEST_F(InputFixture, DotLineDrawsOnlyWhenThePixelChanges)
{
    input.tool = toolDotLine;
    moveTo(100, 50);
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::dotLine);
    input.pointerMove(true);
    moveTo(103, 52);
    input.pointerMove(true);
    input.pointerUp(pointerPrimary, true);
    const std::vector<std::string> expected = {"dot 200,150", "dotto 203,152", "dotend 203,152"};
    EXPECT_EQ(host.log, expected);
}

TEST_F(InputFixture, AutoSaveRunsOnlyAtTheEndOfAnOperationAfterTheInterval)
{
    host.opts.optFlag |= kOptAutoSave;
    host.opts.autoSaveMin = 5;
    input.resetAutoSaveClock();
    host.now += 300000;
    input.pointerDown(pointerPrimary, false, true);
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(host.autoSaves, 0);  // exactly the interval is not more than it
    host.now += 1;
    input.pointerDown(pointerPrimary, false, true);
    host.now += 1000000;
    input.pointerMove(true);
    EXPECT_EQ(host.autoSaves, 0);  // never during a stroke
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(host.autoSaves, 1);
    input.pointerDown(pointerPrimary, false, true);
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(host.autoSaves, 1);
}

TEST_F(InputFixture, WheelZoomsOrChangesLayerButNotDuringADrag)
{
    input.wheel(120);
    EXPECT_EQ(view.g.zoomPercent, 150);
    input.wheel(-120);
    EXPECT_EQ(view.g.zoomPercent, 100);
    // A message without a step changes nothing.
    input.wheel(0);
    EXPECT_EQ(view.g.zoomPercent, 100);
    input.pointerDown(pointerPrimary, false, true);
    input.wheel(120);
    EXPECT_EQ(view.g.zoomPercent, 100);
    input.pointerUp(pointerPrimary, true);
    host.opts.wheelFunc = 1;
    input.wheel(120);
    input.wheel(-120);
    EXPECT_EQ(host.log.back(), "layer down");
    EXPECT_EQ(host.log[host.log.size() - 2], "layer up");
    const size_t before = host.log.size();
    input.wheel(0);
    EXPECT_EQ(host.log.size(), before);
}

TEST_F(InputFixture, BrushCircleFollowsTheStroke)
{
    host.opts.optFlag = kOptBrushCircle;
    view.setZoom(200);
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.circleDiameter, 16);  // 80 tenths at 200 %
    moveTo(120, 50);
    input.pointerMove(true);
    input.pointerUp(pointerPrimary, true);
    const std::vector<std::string> expected = {"begin ink",        "circle 100,50 16", "circle 100,50 16",
                                               "circle 120,50 16", "circle 120,50 16", "end"};
    EXPECT_EQ(host.log, expected);
    // Eraser-only circle does not show for ink.
    host.log.clear();
    host.opts.optFlag = kOptBrushCircle | kOptBrushCircleEraserOnly;
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.circleDiameter, -1);
    input.pointerUp(pointerPrimary, true);
}

TEST_F(InputFixture, CanvasDragMovesTheScrollBarsAndRestoresQualityOnRelease)
{
    view.setScrollBarsShown(true);
    view.setZoom(50);
    ASSERT_TRUE(viewHost.barsShown);
    const int32_t baseX = view.g.scrollBaseX;
    const int32_t baseY = view.g.scrollBaseY;
    EXPECT_EQ(viewHost.barX, baseX);
    EXPECT_EQ(viewHost.barY, baseY);
    EXPECT_EQ(viewHost.bars.extentW, view.g.viewWidth + 2 * baseX);

    moveTo(100, 50);
    input.pointerDown(pointerMiddle, false, true);
    ASSERT_EQ(input.state, InteractionState::canvasMove);
    moveTo(90, 55);
    input.pointerMove(true);
    EXPECT_EQ(view.g.scrollX, 10);
    EXPECT_EQ(view.g.scrollY, -5);
    EXPECT_EQ(viewHost.barX, baseX + 10);
    EXPECT_EQ(viewHost.barY, baseY - 5);
    EXPECT_EQ(viewHost.lastSampler, SamplerKind::nearestScaled);  // fast while dragging
    input.pointerUp(pointerMiddle, true);
    EXPECT_EQ(viewHost.lastSampler, SamplerKind::averageScaled);  // quality again below 100 %

    // A scroll bar position is an offset from the bar's base.
    view.onScrollBarPosition(true, baseX + 3);
    view.onScrollBarPosition(false, baseY - 7);
    EXPECT_EQ(view.g.scrollX, 3);
    EXPECT_EQ(view.g.scrollY, -7);
}

TEST_F(InputFixture, ViewChangesKeepThePointAtTheWindowCentre)
{
    struct Case {
        const char* what;
        void (*apply)(CanvasView&, NullViewHost&);
        int angleAfter;  // -1000: unchanged
    } cases[] = {
        {"zoom", [](CanvasView& v, NullViewHost&) { v.setZoom(230); }, -1000},
        {"zoom step", [](CanvasView& v, NullViewHost&) { v.zoomStep(false, 20, 50); }, -1000},
        {"mirror", [](CanvasView& v, NullViewHost&) { v.toggleMirror(); }, -1000},
        {"rotation reset", [](CanvasView& v, NullViewHost&) { v.resetRotation(); }, 0},
        {"recentre", [](CanvasView& v, NullViewHost&) { v.recentre(); }, -1000},
        {"resize",
         [](CanvasView& v, NullViewHost& h) {
             h.w = 150;
             h.h = 90;
             v.onResize();
         },
         -1000},
    };
    for (const Case& c : cases) {
        viewHost.w = 200;
        viewHost.h = 100;
        view.onResize();
        view.setZoom(150);
        view.setAngle(30, true);
        view.scrollBy(17, -11);
        const ViewPoint before = view.g.windowToImageInt(view.g.halfW(), view.g.halfH());
        c.apply(view, viewHost);
        EXPECT_EQ(view.g.scrollX, 0) << c.what;
        EXPECT_EQ(view.g.scrollY, 0) << c.what;
        EXPECT_EQ(view.g.windowToImageInt(view.g.halfW(), view.g.halfH()), before) << c.what;
        EXPECT_EQ(view.g.angleDegrees, c.angleAfter == -1000 ? 30 : c.angleAfter) << c.what;
        if (view.g.mirror) view.toggleMirror();
        view.setAngle(0, true);
    }
    // The scroll reset goes back to the image centre.
    view.scrollBy(40, 40);
    view.resetScroll();
    EXPECT_EQ(view.g.originX, 200);
    EXPECT_EQ(view.g.originY, 150);
    EXPECT_EQ(view.g.scrollX, 0);
}

TEST(TabletMapping, ExtentSignsDecideTheFlips)
{
    // Input origin 100, extent +-1000; output extent +-500; screen origin 10, extent 1000: one
    // tablet unit is one screen pixel, so only the flips show.
    struct Case {
        int inX, outX, inY, outY;
        double sx, sy;
    } cases[] = {
        {1000, 500, 1000, 500, 260, 760},    // same signs: y flipped (tablet y grows upward)
        {1000, -500, 1000, -500, 760, 260},  // output signs differ: x flipped, y not
        {-1000, 500, -1000, 500, 760, 260},
        {-1000, -500, -1000, -500, 260, 760},
    };
    for (const Case& c : cases) {
        TabletContextGeometry g;
        g.inOrgX = g.inOrgY = 100;
        g.inExtX = c.inX;
        g.inExtY = c.inY;
        g.outExtX = c.outX;
        g.outExtY = c.outY;
        g.sysOrgX = g.sysOrgY = 10;
        g.sysExtX = g.sysExtY = 1000;
        TabletInput t;
        t.setGeometry(g);
        double sx = 0, sy = 0;
        t.packetToScreen(350, 350, sx, sy);
        EXPECT_DOUBLE_EQ(sx, c.sx) << c.inX << " " << c.outX;
        EXPECT_DOUBLE_EQ(sy, c.sy) << c.inY << " " << c.outY;
    }
    // A context with zero extents maps somewhere finite instead of dividing by zero.
    TabletInput t;
    t.setGeometry(TabletContextGeometry{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    double sx = 0, sy = 0;
    t.packetToScreen(5, 5, sx, sy);
    EXPECT_TRUE(std::isfinite(sx) && std::isfinite(sy));
}

TEST_F(InputFixture, TabletPacketsPressMoveReleaseAndSwitch)
{
    TabletInput tablet;
    TabletContextGeometry g;
    g.inExtX = g.inExtY = 4000;
    g.outExtX = 4000;
    g.outExtY = -4000;  // no y flip
    g.sysExtX = g.sysExtY = 4000;
    tablet.setGeometry(g);
    tablet.maxPressure = 1024;
    auto send = [&](uint32_t cursor, uint32_t buttons, int x, int y) {
        CanvasTabletPacket p;
        p.cursor = cursor;
        p.buttons = buttons;
        p.x = x;
        p.y = y;
        p.pressure = 512;
        tablet.onPacket(p, input, host.opts.optFlag, host.opts.sideType1, host.opts.sideType2, host.now);
    };
    // The first packet is compared with itself: no move.
    send(1, 0, 1100, 1050);
    EXPECT_TRUE(host.strokeSamples.empty());
    // Switches set to the driver's own mapping do nothing here.
    send(1, 2 | 4, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(host.captured);
    send(1, 0, 1100, 1050);
    // The lower switch set to canvas move starts the move as a mouse-sourced drag.
    host.opts.sideType1 = 2;
    send(1, 2, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::canvasMove);
    EXPECT_EQ(input.downKind, pointerSidePen);
    EXPECT_EQ(input.source, 1);
    send(1, 0, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::idle);
    // The upper switch set to undo.
    host.opts.sideType2 = 4;
    send(1, 4, 1100, 1050);
    EXPECT_EQ(host.undos, 1);
    send(1, 0, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::idle);
    // The eraser end's tip gives an erase stroke; the lift ends it and starts the tap rule.
    send(2, 1, 1100, 1050);
    ASSERT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "begin erase"), 1);
    EXPECT_EQ(input.source, 0);
    send(2, 0, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::idle);
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::idle);
}

TEST(SamplerChoice, FollowsZoomRotationAndQuality)
{
    EXPECT_EQ(chooseSampler(50, 0, true), SamplerKind::averageScaled);
    EXPECT_EQ(chooseSampler(50, 0, false), SamplerKind::nearestScaled);
    EXPECT_EQ(chooseSampler(100, 0, true), SamplerKind::nearestScaled);
    EXPECT_EQ(chooseSampler(200, 10, true), SamplerKind::bilinearRotated);
    EXPECT_EQ(chooseSampler(201, 10, true), SamplerKind::nearestRotated);
    EXPECT_EQ(chooseSampler(100, 10, false), SamplerKind::nearestRotated);
    EXPECT_EQ(choosePartialSampler(99, 0), SamplerKind::averageScaled);
    EXPECT_EQ(choosePartialSampler(200, -5), SamplerKind::bilinearRotated);
}

}  // namespace
