#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "canvas/canvas_input.h"
#include "canvas/drawing_tools.h"
#include "canvas/canvas_renderer.h"
#include "canvas/tablet_input.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/brush_state.h"
#include "paint/builtin_brushes.h"
#include "paint/symmetry.h"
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
    void renderImageRect(const Rect& i, const Rect* wr, SamplerKind s) override
    {
        r->renderImageRect(i, wr, s);
    }
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

// The application side of the controller and the document's observer: counts what it is told.
struct Shell : CanvasShell, DocumentObserver {
    InputOptions opts;
    int finished = 0;
    int undos = 0;
    InputOptions options() override { return opts; }
    void undoOneStep() override { ++undos; }
    void autoSave() override {}
    void selectLayerNeighbour(bool) override {}
    void toolChanged(int32_t) override {}
    void brushChanged() override {}
    void interactionEnded() override {}
    void documentChanged(const DocumentChange& c) override
    {
        if (c.flags & RefreshLayerRow) ++finished;
    }
};

struct StrokeFixture : ::testing::Test {
    Document doc;
    BrushState brushes;
    AppSettings settings;
    CanvasView view;
    CanvasRenderer renderer;
    ViewHost viewHost;
    Shell shell;
    DrawingTools tools{doc, brushes, settings};
    CanvasInput input{view, doc, brushes, shell, tools};
    ViewPoint cursor{60, 50};
    uint32_t now = 5000;

    void SetUp() override
    {
        installBuiltinBrushList(brushes.list);
        installBuiltinTipSet(brushes.tips);
        initBrushSlots(brushes.slots, brushes.list, 0, 1);
        settings.OptFlag = 0;
        shell.opts = inputOptions(settings);
        ASSERT_TRUE(doc.create(100, 80, true));
        doc.observer = &shell;
        renderer.document = &doc;
        renderer.view = &view;
        renderer.displayParams = [] { return DisplayParams{}; };
        ASSERT_TRUE(renderer.createBackBuffer(200, 200));
        viewHost.r = &renderer;
        view.host = &viewHost;
        view.initialise(100, 200, 200, false);
        view.setImageSize(100, 80);
        view.resetToImageCentre();
        renderer.composeAll();
        view.onResize();
    }
    PointerSample sample() const
    {
        PointerSample s;
        s.x = cursor.x;
        s.y = cursor.y;
        s.time = now;
        return s;
    }
    TabletFrame frame() const
    {
        TabletFrame f;
        f.optFlag = settings.OptFlag;
        f.sideType1 = settings.SideType1;
        f.sideType2 = settings.SideType2;
        return f;
    }
    void down(int32_t kind) { input.pointerDown(kind, sample()); }
    void move() { input.pointerMove(sample()); }
    void up(int32_t kind) { input.pointerUp(kind, sample()); }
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
    down(pointerPrimary);
    for (int i = 1; i <= 10; ++i) {
        cursor = {60 + i * 3, 50};
        now += 5;
        move();
    }
    up(pointerPrimary);
    EXPECT_GT(inkCount(), 50);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_TRUE(doc.history.modified());
    EXPECT_EQ(shell.finished, 1);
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
    down(pointerPrimary);
    for (int i = 1; i <= 10; ++i) {
        cursor = {60 + i * 3, 50};
        now += 5;
        move();
    }
    up(pointerPrimary);
    EXPECT_LT(inkCount(), before);
    EXPECT_EQ(doc.history.undoCount(), 1);
}

TEST_F(StrokeFixture, DotLineSetsFullDensityPixels)
{
    input.selectTool(toolDotLine, false);
    down(pointerPrimary);
    cursor = {70, 50};
    move();
    up(pointerPrimary);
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
    cursor = {60, 50};  // image (50, 40)
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::done);
    up(pointerPrimary);
    EXPECT_EQ(inkCount(), outline + 19 * 19);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_EQ(shell.finished, 1);
    // A click outside the image changes nothing and records nothing.
    cursor = {2, 2};
    down(pointerPrimary);
    up(pointerPrimary);
    EXPECT_EQ(doc.history.undoCount(), 1);
    // The eraser tool with the fill type removes the connected shape.
    input.selectTool(toolEraser, false);
    input.drawType = drawFill;
    cursor = {60, 50};
    down(pointerPrimary);
    up(pointerPrimary);
    EXPECT_EQ(inkCount(), 0);
    EXPECT_EQ(doc.history.undoCount(), 2);
}

TEST_F(StrokeFixture, ClickFarOutsideTheImageRecordsNothing)
{
    view.setZoom(10);  // the image is 10 x 8 window pixels around the centre
    cursor = {2, 2};
    down(pointerPrimary);
    up(pointerPrimary);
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
    std::vector<float> pressures;  // of the samples pushed while the tip is down

    auto packet = [&](uint32_t buttons, int x, int y, int pressure) {
        PointerSample p;
        p.buttons = buttons;
        p.x = x;
        p.y = y;
        p.rawPressure = pressure;
        p.time = now;
        p.device = PointerDevice::penTip;
        if (buttons & buttonLeft) pressures.push_back(tablet.windowSample(p, frame()).pressure);
        tablet.onSample(p, frame(), input);
    };
    packet(0, 300, 750, 0);
    packet(1, 300, 750, 500);
    ASSERT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_FALSE(input.fromMouse());
    for (int i = 1; i <= 10; ++i) {
        now += 5;
        packet(1, 300 + i * 15, 750, 500 + i * 40);
    }
    now += 5;
    packet(0, 450, 750, 0);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_GT(inkCount(), 20);
    ASSERT_GE(pressures.size(), 3u);
    EXPECT_FLOAT_EQ(pressures[0], 0.5f);
    EXPECT_FLOAT_EQ(pressures[5], 0.7f);
    // The mouse click that the tap produces right after the lift starts nothing.
    now += 100;
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::idle);
    now += 400;
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    up(pointerPrimary);
}

TEST_F(StrokeFixture, StylusTurnOverSwitchesToolOnlyWithTheOption)
{
    TabletInput tablet;
    tablet.setGeometry(TabletContextGeometry{});
    PointerSample p;
    p.device = PointerDevice::penEraser;
    TabletFrame f = frame();
    tablet.onSample(p, f, input);
    EXPECT_EQ(input.tool, toolPen);
    f.optFlag = kOptStylusSwitchesTool;
    tablet.onSample(p, f, input);
    EXPECT_EQ(input.tool, toolEraser);
    p.device = PointerDevice::penTip;
    tablet.onSample(p, f, input);
    EXPECT_EQ(input.tool, toolPen);
    // The lower side switch set to undo: a press runs one undo and ends with the release.
    f.optFlag = 0;
    f.sideType1 = sideUndo;
    shell.opts.sideType1 = sideUndo;
    p.buttons = buttonSidePen;
    tablet.onSample(p, f, input);
    EXPECT_EQ(shell.undos, 1);
    p.buttons = 0;
    tablet.onSample(p, f, input);
    EXPECT_EQ(input.state, InteractionState::idle);
}

TEST(TwoCanvases, KeepTheirOwnBrushesDocumentsAndStrokes)
{
    struct QuietView : CanvasViewHost {
        void clientSize(int32_t& w, int32_t& h) override
        {
            w = 120;
            h = 100;
        }
        void renderAll(SamplerKind) override {}
        void renderImageRect(const Rect&, const Rect*, SamplerKind) override {}
        void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
        void viewChanged() override {}
    };
    struct Canvas {
        Document doc;
        BrushState brushes;
        AppSettings settings;
        CanvasView view;
        QuietView viewHost;
        Shell shell;
        DrawingTools tools{doc, brushes, settings};
        CanvasInput input{view, doc, brushes, shell, tools};
        explicit Canvas(uint16_t size)
        {
            installBuiltinBrushList(brushes.list);
            installBuiltinTipSet(brushes.tips);
            initBrushSlots(brushes.slots, brushes.list, 0, 1);
            brushes.slots.working.size = size;
            settings.OptFlag = 0;
            shell.opts = inputOptions(settings);
            doc.create(100, 80, true);
            view.host = &viewHost;
            view.initialise(100, 200, 200, false);
            view.setImageSize(100, 80);
            view.resetToImageCentre();
            view.onResize();
        }
        int ink() const
        {
            int n = 0;
            for (int y = 0; y < doc.height; ++y)
                for (int x = 0; x < doc.width; ++x) n += doc.current->plane.at(x, y) != 0;
            return n;
        }
    };
    Canvas thin(20), thick(200);
    // The two strokes are interleaved sample by sample.
    PointerSample s;
    s.x = 40;
    s.y = 50;
    for (Canvas* c : {&thin, &thick}) c->input.pointerDown(pointerPrimary, s);
    for (int i = 1; i <= 10; ++i) {
        s.x = 40 + 4 * i;
        s.time += 5;
        for (Canvas* c : {&thin, &thick}) c->input.pointerMove(s);
    }
    for (Canvas* c : {&thin, &thick}) c->input.pointerUp(pointerPrimary, s);
    EXPECT_GT(thin.ink(), 0);
    EXPECT_GT(thick.ink(), 4 * thin.ink());
    EXPECT_EQ(thin.doc.history.undoCount(), 1);
    EXPECT_EQ(thick.doc.history.undoCount(), 1);
    thick.input.selectTool(toolEraser, false);
    EXPECT_EQ(thick.brushes.slots.mode, BrushModeEraser);
    EXPECT_EQ(thin.brushes.slots.mode, BrushModePen);
    EXPECT_EQ(thin.brushes.slots.working.size, 20);
}

}  // namespace

TEST_F(StrokeFixture, SymmetricStrokeFollowsTheRulerInEveryCopyAndShowsItsGuide)
{
    renderer.guides = [this] { return tools.symmetryGuideLines(); };
    settings.SymMode = int32_t(SymmetryMode::vertical);
    settings.SymX = 50 * 16;  // the axis between image columns 49 and 50
    tools.selectedRuler = rulerParallel;
    tools.rulers.setParallel(0, 0, 10, 0);  // horizontal guides
    cursor = {40, 50};                      // image (30, 40)
    down(pointerPrimary);
    for (int i = 1; i <= 8; ++i) {
        cursor = {40 + i * 2, 50 + (i % 2 ? 6 : -6)};  // a wobble the ruler straightens
        now += 5;
        move();
    }
    up(pointerPrimary);
    EXPECT_EQ(doc.history.undoCount(), 1);
    const DensityPlane& p = doc.current->plane;
    int left = 0, right = 0;
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x) {
            if (!p.at(x, y)) continue;
            EXPECT_LE(std::abs(y - 40), 5) << x << "," << y;  // straight along the ruler
            (x < 50 ? left : right) += 1;
            // A round tip's texels round a little differently on the mirrored side.
            EXPECT_NEAR(p.at(x, y), p.at(99 - x, y), 24) << x << "," << y;
        }
    EXPECT_GT(left, 20);
    EXPECT_NEAR(left, right, left / 10);
    // The canvas shows the new ink on both sides and the dashed axis at window column 60.
    EXPECT_NE(renderer.backBuffer.pixelAt(45, 50) & 0xffffff, 0xffffffu);
    EXPECT_NE(renderer.backBuffer.pixelAt(74, 50) & 0xffffff, 0xffffffu);
    view.redrawAll(false);
    bool dash = false;
    for (int y = 15; y < 85; ++y) dash |= (renderer.backBuffer.pixelAt(60, y) & 0xffffff) == 0x0080ffu;
    EXPECT_TRUE(dash);
    EXPECT_NE(renderer.backBuffer.pixelAt(59, 20) & 0xffffff, 0x0080ffu);
}

TEST_F(StrokeFixture, AltClickWithTheAxisEntryPlacesTheAxes)
{
    settings.SymMode = int32_t(SymmetryMode::both);
    tools.selectedRuler = rulerSymmetryAxis;
    cursor = {30, 35};  // image (20, 25)
    PointerSample s = sample();
    s.modifiers = modifierAlt;
    input.pointerDown(pointerPrimary, s);
    input.pointerUp(pointerPrimary, s);
    EXPECT_EQ(settings.SymX, 20 * 16 + 8);
    EXPECT_EQ(settings.SymY, 25 * 16 + 8);
    EXPECT_EQ(doc.history.undoCount(), 0);
    EXPECT_DOUBLE_EQ(tools.symmetry().x, 20.5);
    // A stroke with that ruler entry is not bent.
    tools.prepareRulerStroke({});
    InputSample a;
    a.x = 3.25;
    a.y = 7.5;
    EXPECT_DOUBLE_EQ(tools.constrainByRuler(a).y, 7.5);
}

TEST_F(StrokeFixture, FillClickUsesTheLineArtOptions)
{
    // A square outline on a layer above, open by a 2-pixel gap on its right side.
    DensityPlane& lines = doc.current->plane;
    for (int i = 40; i <= 60; ++i) {
        lines.setPixel(i, 30, 255);
        lines.setPixel(i, 50, 255);
        lines.setPixel(40, i - 10, 255);
        if (i - 10 < 39 || i - 10 > 40) lines.setPixel(60, i - 10, 255);
    }
    const int outline = inkCount();
    ASSERT_TRUE(doc.newLayer(false, false));
    ASSERT_NE(&doc.current->plane, &lines);
    settings.FillRefer = 1;
    settings.FillGap = 2;
    input.drawType = drawFill;
    cursor = {60, 50};  // image (50, 40)
    down(pointerPrimary);
    up(pointerPrimary);
    // The flat lands on the new layer, held by the lines and the closed gap.
    const int flat = inkCount();
    EXPECT_GE(flat, 19 * 19);
    EXPECT_LT(flat, 23 * 23);
    EXPECT_EQ(doc.history.undoCount(), 1);
    doc.history.undo(doc);
    settings.FillGap = 0;  // without gap closing the fill leaks out through the gap
    down(pointerPrimary);
    up(pointerPrimary);
    EXPECT_GT(inkCount(), 100 * 80 - outline - 100);
}

namespace {

// The whole display composite of doc computed afresh into its own image.
std::vector<uint32_t> freshComposite(const Document& doc)
{
    Image32 image;
    if (!image.create(doc.width, doc.height)) return {};
    BlendPass passes[MaxBlendPasses];
    const int n = visibleLayerPasses(doc, passes, MaxBlendPasses);
    composePasses(image, Rect{0, 0, doc.width, doc.height}, DisplayParams{}.imageBkCol, passes, n);
    return std::vector<uint32_t>(image.pixels, image.pixels + image.pixelCount());
}

}  // namespace

// A stroke on the middle of three inked layers keeps the composite below it between samples; every
// sample still shows exactly what the full compose shows, and the stroke ends with the pen.
TEST_F(StrokeFixture, StrokeOnAMiddleLayerShowsTheSameCompositeAsTheFullCompose)
{
    ASSERT_TRUE(doc.newLayer(false, false));
    ASSERT_TRUE(doc.newLayer(false, false));
    const uint8_t opacities[3] = {128, 70, 100};
    for (int i = 0; i < 3; ++i) {
        Layer& l = *doc.layers[size_t(i)];
        l.colour = 0x00204080u >> i;
        l.opacity = opacities[i];
        for (int32_t y = i * 10; y < doc.height; y += 3) {
            uint8_t* row = l.plane.span(y, 0, doc.width);
            for (int32_t x = 0; x < doc.width; ++x) row[x] = uint8_t((x * 7 + y * (i + 3)) & 0xff);
        }
    }
    doc.select(1);
    renderer.composeAll();
    down(pointerPrimary);
    EXPECT_TRUE(view.freeStroke);
    for (int i = 1; i <= 12; ++i) {
        cursor = {30 + i * 5, 30 + (i % 4) * 8};  // crossing tile edges of the 100 x 80 image
        now += 5;
        move();
        const std::vector<uint32_t> shown(doc.composite.pixels,
                                          doc.composite.pixels + doc.composite.pixelCount());
        ASSERT_EQ(shown, freshComposite(doc)) << i;
    }
    EXPECT_GT(renderer.lowerComposite().tilesHeld(), 0);
    up(pointerPrimary);
    EXPECT_FALSE(view.freeStroke);
    EXPECT_EQ(renderer.lowerComposite().tilesHeld(), 0);
    EXPECT_GT(inkCount(), 50);
    const std::vector<uint32_t> shown(doc.composite.pixels,
                                      doc.composite.pixels + doc.composite.pixelCount());
    EXPECT_EQ(shown, freshComposite(doc));
}

namespace {

// One stroke of the kept-composite table: the current layer (counted from the top of six, the
// fourth from the top hidden), the device, the tool and the window path.
struct KeptStroke {
    const char* what;
    int fromTop;
    bool pen;  // a tablet pen whose pressure rises and falls along the stroke (else the mouse)
    bool eraser;
    int32_t x, y, stepX, stepY;
};

const KeptStroke kKeptStrokes[] = {
    {"top", 0, false, false, 20, 30, 5, 3},
    {"middle with pressure", 2, true, false, 25, 60, 6, -2},
    {"bottom", 5, false, false, 30, 20, 5, 4},
    {"hidden current", 3, false, false, 20, 40, 6, 2},
    {"eraser on the middle", 1, true, true, 15, 45, 7, 1},
    {"off the left and top", 4, true, false, 30, 25, -4, -3},
    {"off the right and bottom", 2, false, false, 90, 70, 4, 3},
};

}  // namespace

// Strokes on any layer of a stack with opacities and a hidden layer show after every sample exactly
// the composite a full compose makes.
TEST_F(StrokeFixture, KeptCompositeMatchesTheFullComposeAfterEverySample)
{
    for (int i = 1; i < 6; ++i) ASSERT_TRUE(doc.newLayer(false, false));
    const uint8_t opacities[6] = {128, 90, 128, 60, 110, 128};
    for (int i = 0; i < 6; ++i) {
        Layer& l = *doc.layers[size_t(i)];
        l.colour = 0x00c08040u ^ (0x00132537u * uint32_t(i));
        l.opacity = opacities[i];
        for (int32_t y = i * 7; y < doc.height; y += 2) {
            uint8_t* row = l.plane.span(y, 0, doc.width);
            for (int32_t x = 0; x < doc.width; ++x) row[x] = uint8_t(((x + i * 11) * (y + 3)) % 300);
        }
    }
    doc.layers[2]->setVisible(false);
    brushes.slots.working.size = 300;
    for (const KeptStroke& k : kKeptStrokes) {
        SCOPED_TRACE(k.what);
        doc.select(k.fromTop);
        input.selectTool(k.eraser ? toolEraser : toolPen, false);
        renderer.composeAll();
        auto at = [&](int i) {
            PointerSample s = sample();
            s.x = k.x + i * k.stepX;
            s.y = k.y + i * k.stepY;
            if (k.pen) {
                s.device = PointerDevice::penTip;
                s.pressure = float(0.55 + 0.45 * std::sin(i * 0.7));
            }
            return s;
        };
        input.pointerDown(pointerPrimary, at(0));
        ASSERT_TRUE(view.freeStroke);
        for (int i = 1; i <= 14; ++i) {
            now += 5;
            input.pointerMove(at(i));
            const std::vector<uint32_t> shown(doc.composite.pixels,
                                              doc.composite.pixels + doc.composite.pixelCount());
            ASSERT_EQ(shown, freshComposite(doc)) << i;
        }
        now += 5;
        input.pointerUp(pointerPrimary, at(15));
        const std::vector<uint32_t> shown(doc.composite.pixels,
                                          doc.composite.pixels + doc.composite.pixelCount());
        EXPECT_EQ(shown, freshComposite(doc));
    }
}

// A stroke that ends off the image changes nothing at its release, so nothing recomposites and its
// tiles stay; the next stroke must not start from them.
TEST_F(StrokeFixture, NextStrokeDoesNotReuseTheTilesOfOneThatEndedOffTheImage)
{
    ASSERT_TRUE(doc.newLayer(false, false));
    doc.layers[0]->plane.setPixel(20, 20, 90);
    doc.select(0);
    doc.current->opacity = 60;  // the layer below shows through the stroke
    renderer.composeAll();
    brushes.slots.working.size = 300;
    cursor = {30, 25};
    down(pointerPrimary);
    for (int i = 1; i <= 14; ++i) {
        cursor = {30 - 4 * i, 25 - 3 * i};
        now += 5;
        move();
    }
    up(pointerPrimary);
    ASSERT_GT(renderer.lowerComposite().tilesHeld(), 0);
    doc.layers[0]->plane.setPixel(20, 20, 250);  // the layer below changes without a recomposite
    cursor = {30, 30};                           // image (20, 20)
    now += 500;
    down(pointerPrimary);
    cursor = {31, 30};
    now += 5;
    move();
    const std::vector<uint32_t> shown(doc.composite.pixels,
                                      doc.composite.pixels + doc.composite.pixelCount());
    EXPECT_EQ(shown, freshComposite(doc));
    up(pointerPrimary);
}

// The canvas window as the lasso tools need it: the renderer shows their inverted path.
struct PreviewHost : CanvasInputHost {
    CanvasRenderer* r = nullptr;
    CanvasPreview* preview() override { return r; }
    void captureMouse(bool) override {}
    void setCanvasCursor(int32_t) override {}
    void repaintNow() override {}
};

TEST_F(StrokeFixture, LassoDragFillsItsInsideAndEscDropsThePath)
{
    PreviewHost host;
    host.r = &renderer;
    input.attachWindow(&host);
    input.drawType = drawLasso;
    const std::vector<uint32_t> before(renderer.backBuffer.pixels,
                                       renderer.backBuffer.pixels + renderer.backBuffer.pixelCount());
    // Shift, when held, is pressed after the press (Shift at the press sizes the brush).
    auto drag = [&](std::vector<ViewPoint> path, uint32_t modifiers) {
        cursor = path[0];
        down(pointerPrimary);
        for (size_t i = 1; i < path.size(); ++i) {
            cursor = path[i];
            now += 5;
            PointerSample s = sample();
            s.modifiers = modifiers;
            input.pointerMove(s);
        }
    };
    // Esc while dragging: nothing is filled and the inverted path is gone.
    drag({{30, 30}, {70, 30}, {70, 60}}, 0);
    EXPECT_EQ(input.state, InteractionState::lassoPath);
    EXPECT_TRUE(input.keyDown(kVkEscape, now));
    EXPECT_TRUE(input.idle());
    const std::vector<uint32_t> after(renderer.backBuffer.pixels,
                                      renderer.backBuffer.pixels + renderer.backBuffer.pixelCount());
    EXPECT_EQ(after, before);
    EXPECT_EQ(inkCount(), 0);

    // With Shift the path runs straight from the press to the cursor: the detour up to window
    // y = 10 leaves no ink above the triangle's top side at y = 30.
    drag({{30, 30}, {50, 10}, {70, 30}}, modifierShift);
    cursor = {50, 70};
    up(pointerPrimary);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_EQ(doc.current->plane.at(40, 40), 255);  // window (50, 50)
    EXPECT_EQ(doc.current->plane.at(40, 15), 0);    // window (50, 25)
    EXPECT_EQ(shell.finished, 1);

    // A plain drag takes the detour in; the eraser's lasso then erases what it encloses.
    input.selectTool(toolEraser, false);
    input.drawType = drawLasso;
    drag({{20, 20}, {80, 20}, {80, 80}, {20, 80}}, 0);
    up(pointerPrimary);
    EXPECT_EQ(inkCount(), 0);
    EXPECT_EQ(doc.history.undoCount(), 2);
}
