#include <gtest/gtest.h>

#include <vector>

#include "canvas/canvas_document_ops.h"
#include "canvas/canvas_renderer.h"
#include "canvas/tablet_input.h"
#include "core/document.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"
#include "settings/app_settings.h"

namespace {

struct ViewHost : CanvasViewHost {
    CanvasRenderer* r = nullptr;
    void clientSize(int32_t& w, int32_t& h) override
    {
        w = 120;
        h = 100;
    }
    void renderAll(SamplerKind s) override { r->renderAll(s); }
    void renderImageRect(const ViewRect& i, const ViewRect* wr, SamplerKind s) override
    {
        r->renderImageRect(i, wr, s);
    }
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

struct Env : CanvasDocumentOps {
    ViewPoint cursor{60, 50};
    uint32_t now = 5000;
    int finished = 0;
    bool keyHeld(int) override { return false; }
    int keyPlusDragKey(int) override { return 0; }
    ViewPoint cursorScreen() override { return cursor; }
    ViewPoint clientOriginScreen() override { return {0, 0}; }
    bool cursorOverCanvas() override { return true; }
    uint32_t tickCount() override { return now; }
    TabletInput* tablet = nullptr;
    std::vector<float> pressures;
    void tabletPacket(double& x, double& y, float& p) override
    {
        if (!tablet) {
            x = cursor.x;
            y = cursor.y;
            p = 1.0f;
            return;
        }
        tablet->currentScreen(x, y);
        p = tablet->pressure();
        pressures.push_back(p);
    }
    void captureMouse() override {}
    void releaseMouse() override {}
    void setCanvasCursor(int32_t) override {}
    void repaintNow() override {}
    void xorBrushCircle(int32_t, int32_t, int32_t) override {}
};

struct StrokeFixture : ::testing::Test {
    Document doc;
    CanvasView view;
    CanvasRenderer renderer;
    ViewHost viewHost;
    Env env;
    CanvasInput input{view, env};

    void SetUp() override
    {
        installBuiltinBrushList(brushList());
        installBuiltinTipSet(tipSet());
        initBrushSlots(brushSlots(), brushList(), 0, 1);
        appSettings() = AppSettings();
        appSettings().OptFlag = 0;
        ASSERT_TRUE(doc.create(100, 80, true));
        renderer.document = &doc;
        renderer.view = &view;
        renderer.displayParams = [] { return DisplayParams{}; };
        ASSERT_TRUE(renderer.createBackBuffer(200, 200));
        viewHost.r = &renderer;
        view.host = &viewHost;
        view.initialise(100, 200, 200, false);
        view.setImageSize(100, 80);
        view.resetToImageCentre();
        env.document = &doc;
        env.view = &view;
        env.onLayerChangeFinished = [this](const Rect&) { ++env.finished; };
        renderer.composeAll();
        view.onResize();
    }
    int inkCount()
    {
        int n = 0;
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x)
                n += doc.current->plane.data[y * doc.current->plane.stride + x] != 0;
        return n;
    }
};

TEST_F(StrokeFixture, MouseStrokeInksTheLayerShowsItAndAddsOneUndoStep)
{
    input.pointerDown(pointerPrimary, false, true);
    for (int i = 1; i <= 10; ++i) {
        env.cursor = {60 + i * 3, 50};
        env.now += 5;
        input.pointerMove(true);
    }
    input.pointerUp(pointerPrimary, true);
    EXPECT_GT(inkCount(), 50);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_TRUE(doc.history.modified());
    EXPECT_EQ(env.finished, 1);
    // The canvas shows the ink: image (65, 40) is window (75, 50) with the view centred.
    EXPECT_NE(renderer.backBuffer.pixelAt(75, 50) & 0xffffff, 0xffffffu);
    UndoResult r = doc.history.undo(doc);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(inkCount(), 0);
}

TEST_F(StrokeFixture, EraserToolRemovesInk)
{
    doc.current->plane.clear();
    for (int y = 30; y < 50; ++y)
        for (int x = 40; x < 90; ++x) doc.current->plane.setPixel(x, y, 255);
    const int before = inkCount();
    input.selectTool(toolEraser, false);
    ASSERT_EQ(input.tool, toolEraser);
    input.pointerDown(pointerPrimary, false, true);
    for (int i = 1; i <= 10; ++i) {
        env.cursor = {60 + i * 3, 50};
        env.now += 5;
        input.pointerMove(true);
    }
    input.pointerUp(pointerPrimary, true);
    EXPECT_LT(inkCount(), before);
    EXPECT_EQ(doc.history.undoCount(), 1);
}

TEST_F(StrokeFixture, DotLineSetsFullDensityPixels)
{
    input.selectTool(toolDotLine, false);
    input.pointerDown(pointerPrimary, false, true);
    env.cursor = {70, 50};
    input.pointerMove(true);
    input.pointerUp(pointerPrimary, true);
    // From image (50, 40) to (60, 40).
    for (int x = 50; x <= 60; ++x)
        EXPECT_EQ(doc.current->plane.data[40 * doc.current->plane.stride + x], 255) << x;
    EXPECT_EQ(inkCount(), 11);
    EXPECT_EQ(doc.history.undoCount(), 1);
}

TEST_F(StrokeFixture, FillClickFloodsTheEnclosedAreaOnce)
{
    // A closed square outline around image (40, 30)..(60, 50).
    for (int i = 40; i <= 60; ++i) {
        doc.current->plane.setPixel(i, 30, 255);
        doc.current->plane.setPixel(i, 50, 255);
        doc.current->plane.setPixel(40, i - 10, 255);
        doc.current->plane.setPixel(60, i - 10, 255);
    }
    const int outline = inkCount();
    input.drawType = drawFill;
    env.cursor = {60, 50};  // image (50, 40)
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::done);
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(inkCount(), outline + 19 * 19);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_EQ(env.finished, 1);
    // A click outside the image changes nothing and records nothing.
    env.cursor = {2, 2};
    input.pointerDown(pointerPrimary, false, true);
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(doc.history.undoCount(), 1);
    // The eraser tool with the fill type removes the connected shape.
    input.selectTool(toolEraser, false);
    input.drawType = drawFill;
    env.cursor = {60, 50};
    input.pointerDown(pointerPrimary, false, true);
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(inkCount(), 0);
    EXPECT_EQ(doc.history.undoCount(), 2);
}

TEST_F(StrokeFixture, ClickFarOutsideTheImageRecordsNothing)
{
    view.setZoom(10);  // the image is 10 x 8 window pixels around the centre
    env.cursor = {2, 2};
    input.pointerDown(pointerPrimary, false, true);
    input.pointerUp(pointerPrimary, true);
    EXPECT_EQ(inkCount(), 0);
    EXPECT_EQ(doc.history.undoCount(), 0);
}

TEST_F(StrokeFixture, TabletStrokeWithPressureAndEchoClickRule)
{
    TabletInput tablet;
    tablet.maxPressure = 1000;
    TabletContextGeometry g;
    g.inExtX = 1000;
    g.inExtY = 1000;
    g.outExtX = 1000;
    g.outExtY = 1000;  // same sign as the input: the tablet's y is flipped
    g.sysExtX = 200;
    g.sysExtY = 200;
    tablet.setGeometry(g);
    double sx, sy;
    tablet.packetToScreen(300, 750, sx, sy);
    EXPECT_DOUBLE_EQ(sx, 60.0);
    EXPECT_DOUBLE_EQ(sy, 50.0);
    env.tablet = &tablet;

    auto packet = [&](uint32_t buttons, int x, int y, int pressure) {
        CanvasTabletPacket p;
        p.buttons = buttons;
        p.x = x;
        p.y = y;
        p.pressure = pressure;
        tablet.onPacket(p, input, appSettings().OptFlag, 0, 0, env.now);
    };
    packet(0, 300, 750, 0);
    packet(1, 300, 750, 500);
    ASSERT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_EQ(input.source, 0);
    for (int i = 1; i <= 10; ++i) {
        env.now += 5;
        packet(1, 300 + i * 15, 750, 500 + i * 40);
    }
    env.now += 5;
    packet(0, 450, 750, 0);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_GT(inkCount(), 20);
    ASSERT_GE(env.pressures.size(), 3u);
    EXPECT_FLOAT_EQ(env.pressures[0], 0.5f);
    EXPECT_FLOAT_EQ(env.pressures[5], 0.7f);
    // The mouse click that the tap produces right after the lift starts nothing.
    env.now += 100;
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::idle);
    env.now += 400;
    input.pointerDown(pointerPrimary, false, true);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    input.pointerUp(pointerPrimary, true);
}

TEST_F(StrokeFixture, StylusTurnOverSwitchesToolOnlyWithTheOption)
{
    TabletInput tablet;
    tablet.setGeometry(TabletContextGeometry{});
    CanvasTabletPacket p;
    p.cursor = 2;
    tablet.onPacket(p, input, 0, 0, 0, env.now);
    EXPECT_EQ(input.tool, toolPen);
    tablet.onPacket(p, input, 0x100, 0, 0, env.now);
    EXPECT_EQ(input.tool, toolEraser);
    p.cursor = 1;
    tablet.onPacket(p, input, 0x100, 0, 0, env.now);
    EXPECT_EQ(input.tool, toolPen);
    // The lower side switch set to undo: a press runs one undo and ends with the release.
    int undos = 0;
    env.onUndo = [&] { ++undos; };
    appSettings().SideType1 = 4;
    p.buttons = 2;
    tablet.onPacket(p, input, 0, 4, 0, env.now);
    EXPECT_EQ(undos, 1);
    p.buttons = 0;
    tablet.onPacket(p, input, 0, 4, 0, env.now);
    EXPECT_EQ(input.state, InteractionState::idle);
}

}  // namespace
