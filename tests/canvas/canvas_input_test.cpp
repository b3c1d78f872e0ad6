/*
 * Feeds mouse and pen samples into the input controller and checks which operation starts, which
 * samples reach the tool and how the view, brushes and history change. One fake plays window,
 * shell and tool provider and logs the calls it gets, while the view's own fake records samplers
 * and scroll bars. A test sets the cursor, held keys, options and clock in the fake, then builds a
 * sample from them, so these must be set before each press, move or release. Separate tests cover
 * the tablet's mapping and packet handling and the choice of sampler.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <set>
#include <string>
#include <vector>

#include "canvas/canvas_input.h"
#include "canvas/tablet_input.h"
#include "core/document.h"
#include "paint/brush_state.h"

namespace {

// A view host without a window: it reports a 200 x 100 client area and keeps the last sampler and
// scroll bar values, so a test can tell fast drawing from quality drawing.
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
    void renderImageRect(const Rect&, const Rect*, SamplerKind) override {}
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

// The window, the shell and the tool provider in one fake: tools log what they are given.
struct FakeHost : CanvasInputHost, CanvasPreview, CanvasShell, ToolProvider {
    InputOptions opts;
    std::set<int> held;
    // The key assigned to each drag operation, indexed by its drag-key number. 0 means no key is
    // assigned, and dragKeys() skips it.
    int keys[keyDragCount] = {0x60, 'L', 'B', 'E', 'T', 'Z', 'C', 0, 'P', 0, 0};
    // In screen coordinates, like the tablet position; subtracting origin gives client
    // coordinates.
    ViewPoint cursor{1100, 1050};  // client (100, 50)
    ViewPoint origin{1000, 1000};
    bool overCanvas = true;
    // The clock in milliseconds. It moves only when a test moves it, so time limits can be tested
    // to the exact millisecond.
    uint32_t now = 100000;
    double tabletX = 1100, tabletY = 1050;
    float tabletPressure = 0.5f;
    bool captured = false;
    std::vector<std::string> log;
    std::vector<InputSample> strokeSamples;
    int autoSaves = 0;
    int undos = 0;
    // Operations that startTool grants besides free stroke, dot line and fill. It is empty at
    // first, so the others are refused until a test adds them.
    std::set<ToolOperation> available;
    std::vector<ToolOperation> requested;
    DensityPlane undoSource;  // what a finished fake tool hands back as its earlier pixels

    // CanvasInputHost.
    void captureMouse(bool on) override { captured = on; }
    void setCanvasCursor(int32_t) override {}
    void repaintNow() override {}
    // The fake is its own preview, so brush circles land in the same log as the tool calls and
    // their order can be compared.
    CanvasPreview* preview() override { return this; }
    // CanvasPreview.
    void xorLine(int32_t, int32_t, int32_t, int32_t) override {}
    void xorRect(int32_t, int32_t, int32_t, int32_t) override {}
    void xorImageRect(int32_t, int32_t, int32_t, int32_t) override {}
    void xorEllipse(int32_t, int32_t, int32_t, int32_t) override {}
    void xorCrosshair(int32_t, int32_t) override {}
    void xorOverlay(const DensityPlane&, const Rect&) override {}
    void xorBrushCircle(int32_t x, int32_t y, int32_t d) override
    {
        log.push_back("circle " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(d));
    }

    // CanvasShell.
    InputOptions options() override { return opts; }
    void undoOneStep() override { ++undos; }
    void autoSave() override { ++autoSaves; }
    void selectLayerNeighbour(bool down) override { log.push_back(down ? "layer down" : "layer up"); }
    void toolChanged(int32_t) override {}
    void brushChanged() override {}
    void interactionEnded() override {}

    // ToolProvider.
    static std::string px(const InputSample& s)
    {
        return std::to_string(int(s.x)) + "," + std::to_string(int(s.y));
    }
    // A tool that does no drawing. It reports the state that fits its operation and logs its
    // calls, so the controller's decisions can be checked without pixels.
    struct LogTool : CanvasTool {
        FakeHost& h;
        ToolOperation op;
        bool erase;
        LogTool(FakeHost& host, ToolOperation o, bool e) : h(host), op(o), erase(e) {}
        InteractionState state() const override
        {
            // The controller takes its own state from this answer: fill is done with the press
            // itself, a polyline waits for more clicks, and an operation not named here counts as
            // a drag that ends on release.
            switch (op) {
                case ToolOperation::freeStroke:
                    return InteractionState::freeStroke;
                case ToolOperation::dotLine:
                    return InteractionState::dotLine;
                case ToolOperation::fill:
                    return InteractionState::done;
                case ToolOperation::polyline:
                    return InteractionState::multiClick;
                default:
                    return InteractionState::lineLikeDrag;
            }
        }
        // Polylines and other line-like operations log nothing here, so their log starts with the
        // second click or the finish.
        ToolResult begin(const InputSample& s) override
        {
            if (op == ToolOperation::freeStroke) {
                h.log.push_back(erase ? "begin erase" : "begin ink");
                h.strokeSamples.push_back(s);
            } else if (op == ToolOperation::dotLine) {
                h.log.push_back("dot " + px(s));
            } else if (op == ToolOperation::fill) {
                // The erase flag shows only in the text, which lets a test see whether a fill was
                // started with ink or as an erase.
                h.log.push_back(std::string(erase ? "erasefill " : "fill ") + px(s));
            }
            return {};
        }
        ToolResult move(const InputSample& s) override
        {
            if (op == ToolOperation::freeStroke) h.strokeSamples.push_back(s);
            if (op == ToolOperation::dotLine) h.log.push_back("dotto " + px(s));
            return {};
        }
        ToolResult release(const InputSample& s) override
        {
            if (op == ToolOperation::freeStroke) {
                h.log.push_back("end");
                h.strokeSamples.push_back(s);
            }
            if (op == ToolOperation::dotLine) h.log.push_back("dotend " + px(s));
            ToolResult r;
            r.done = op != ToolOperation::polyline;  // a polyline goes on until it is finished
            return r;
        }
        ToolResult press(const InputSample& s) override
        {
            h.log.push_back("press " + px(s));
            return {};
        }
        ToolResult finish() override
        {
            h.log.push_back("finish");
            ToolResult r;
            // The record points at undoSource in the host instead of owning pixels, so that plane
            // has to exist, in the layer's size, before a tool is finished.
            r.undo = PixelUndo{Rect{1, 2, 3, 4}, &h.undoSource};
            return r;
        }
        // True means the tool has used the key. For other keys it returns false, and the
        // controller passes that answer on to its caller.
        bool key(int vk, ToolResult& r) override
        {
            if (vk != kVkBack) return false;
            h.log.push_back("back");
            r.done = false;  // a point taken back; the tool goes on
            return true;
        }
    };
    std::unique_ptr<CanvasTool> startTool(ToolOperation op, const ToolStart& start) override
    {
        const bool own =
            op == ToolOperation::freeStroke || op == ToolOperation::dotLine || op == ToolOperation::fill;
        if (!own) {
            // Noted before the availability check, so a refused operation appears in requested
            // too.
            requested.push_back(op);
            if (!available.count(op)) return nullptr;
        }
        return std::make_unique<LogTool>(*this, op, start.erase);
    }
    // selectTool refuses a tool this does not list, as the text tool shows. Writing input.tool
    // directly goes round the check, which some tests use.
    bool toolAvailable(int32_t t) override
    {
        return t == toolPen || t == toolEraser || t == toolCanvasRotation || t == toolDotLine;
    }

    uint32_t modifiers() const
    {
        const std::pair<int, ModifierKey> keyBits[] = {{kVkShift, modifierShift},
                                                       {kVkControl, modifierControl},
                                                       {kVkMenu, modifierAlt},
                                                       {kVkSpace, modifierSpace},
                                                       {kVkReturn, modifierEnter}};
        uint32_t m = 0;
        for (const auto& [vk, bit] : keyBits)
            if (held.count(vk)) m |= bit;
        return m;
    }
    // Builds the bit set the window would send: bit i is set while the key assigned to operation i
    // is held. With 'L' held, i is 1 and the result is 2.
    uint32_t dragKeys() const
    {
        uint32_t d = 0;
        for (int i = 0; i < keyDragCount; ++i)
            if (keys[i] != 0 && held.count(keys[i])) d |= 1u << i;
        return d;
    }
};

// The image centre (200, 150) lies under the window centre (100, 50), so at 100 % and without
// scrolling an image point is the client point plus (100, 100).
struct InputFixture : ::testing::Test {
    NullViewHost viewHost;
    CanvasView view;
    FakeHost host;
    Document doc;
    BrushState brushes;
    // The same host is passed twice, as the shell and as the tool provider. The window role is
    // attached later in SetUp.
    CanvasInput input{view, doc, brushes, host, host};

    void SetUp() override
    {
        view.host = &viewHost;
        view.initialise(100, 4000, 4000, false);
        view.setImageSize(400, 300);
        view.g.resetToImageCentre();
        view.onResize();
        input.attachWindow(&host);
        // Brush sizes are in tenths of a pixel: 80 is a brush 8 pixels wide. Entry 1 of the list
        // is the eraser's.
        brushes.slots.working.size = 80;
        brushes.list.entries[1].size = 200;
    }
    // The pointer (and the pen over the tablet, which drives it) to a client position.
    void moveTo(int cx, int cy)
    {
        host.cursor = {1000 + cx, 1000 + cy};
        host.tabletX = host.cursor.x;
        host.tabletY = host.cursor.y;
    }
    // The sample the window or the tablet would push now.
    PointerSample sample(PointerDevice device = PointerDevice::mouse) const
    {
        PointerSample s;
        if (device == PointerDevice::mouse) {
            s.x = host.cursor.x - host.origin.x;
            s.y = host.cursor.y - host.origin.y;
        } else {
            s.x = host.tabletX - host.origin.x;
            s.y = host.tabletY - host.origin.y;
            s.pressure = host.tabletPressure;
        }
        s.modifiers = host.modifiers();
        s.dragKeys = host.dragKeys();
        s.time = host.now;
        s.device = device;
        s.overCanvas = host.overCanvas;
        return s;
    }
    // Built anew for each packet, so changes to options, keys or cursor since the last one are
    // seen.
    TabletFrame frame() const
    {
        TabletFrame f;
        f.originX = host.origin.x;
        f.originY = host.origin.y;
        f.cursorX = host.cursor.x - host.origin.x;
        f.cursorY = host.cursor.y - host.origin.y;
        f.dragKeys = host.dragKeys();
        f.overCanvasAt = [this](double, double) { return host.overCanvas; };
        f.optFlag = host.opts.optFlag;
        f.sideType1 = host.opts.sideType1;
        f.sideType2 = host.opts.sideType2;
        return f;
    }
    void down(int32_t kind, PointerDevice d = PointerDevice::mouse) { input.pointerDown(kind, sample(d)); }
    void move(PointerDevice d = PointerDevice::mouse) { input.pointerMove(sample(d)); }
    void up(int32_t kind, PointerDevice d = PointerDevice::mouse) { input.pointerUp(kind, sample(d)); }
};

TEST_F(InputFixture, MouseStrokeRunsThroughTheStrokeEngineWithFullPressure)
{
    moveTo(100, 50);
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_TRUE(host.captured);
    moveTo(110, 60);
    move();
    move(PointerDevice::penTip);  // tablet events do not continue a mouse stroke
    up(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(host.captured);
    // Press, one move and release. The pen's move in between left no sample.
    ASSERT_EQ(host.strokeSamples.size(), 3u);
    EXPECT_DOUBLE_EQ(host.strokeSamples[0].x, 200.0);
    EXPECT_DOUBLE_EQ(host.strokeSamples[0].y, 150.0);
    EXPECT_DOUBLE_EQ(host.strokeSamples[1].x, 210.0);
    // A mouse has no pressure of its own, so the stroke gets the full 1.0.
    EXPECT_FLOAT_EQ(host.strokeSamples[1].pressure, 1.0f);
    EXPECT_EQ(host.log.front(), "begin ink");
}

TEST_F(InputFixture, TabletStrokeUsesPacketPositionAndPressure)
{
    // Off the cursor and off whole pixels on purpose: 1120.5 - 1000 is client 120.5, or image
    // 220.5. Using the cursor would give 200, and rounding would lose the half.
    host.tabletX = 1120.5;
    host.tabletY = 1040.25;
    down(pointerPrimary, PointerDevice::penTip);
    ASSERT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_FALSE(input.fromMouse());
    EXPECT_DOUBLE_EQ(host.strokeSamples[0].x, 220.5);
    EXPECT_DOUBLE_EQ(host.strokeSamples[0].y, 140.25);
    EXPECT_FLOAT_EQ(host.strokeSamples[0].pressure, 0.5f);
    // With the mouse-coordinate option the cursor gives the place, the packet the pressure.
    TabletInput tablet;
    TabletContextGeometry g;
    g.inExtX = g.inExtY = g.outExtX = g.sysExtX = g.sysExtY = 4000;
    g.outExtY = -4000;  // one unit a pixel, no flip
    tablet.setGeometry(g);
    tablet.maxPressure = 1024;
    TabletFrame f = frame();
    // The packet lies at client (130, 60) but the cursor is still at (100, 50). The image x of 200
    // shows that the cursor was used, while 512 / 1024 still gives the pressure.
    f.optFlag |= kOptMouseCoordinates;
    PointerSample packet;
    packet.x = 1130;
    packet.y = 1060;
    packet.rawPressure = 512;
    packet.buttons = buttonLeft;
    packet.device = PointerDevice::penTip;
    input.pointerMove(tablet.windowSample(packet, f));
    EXPECT_DOUBLE_EQ(host.strokeSamples[1].x, 200.0);
    EXPECT_FLOAT_EQ(host.strokeSamples[1].pressure, 0.5f);
    up(pointerPrimary);  // mouse release does not end a tablet stroke
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    up(pointerPrimary, PointerDevice::penTip);
    EXPECT_EQ(input.state, InteractionState::idle);
}

TEST_F(InputFixture, MouseClickRightAfterPenLiftIsIgnored)
{
    input.notePenUp(host.now);
    // The limit is 500 ms: at 499 the click is dropped, and at exactly 500 it counts again.
    host.now += 499;
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_TRUE(host.strokeSamples.empty());
    host.now += 1;
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    up(pointerPrimary);
    // The rule is for mouse clicks only: the tablet itself may press again at once.
    input.notePenUp(host.now);
    down(pointerPrimary, PointerDevice::penTip);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
}

TEST_F(InputFixture, PressOutsideTheCanvasIsIgnored)
{
    // Client x runs from 0 to 199 in this view, so 200 is the first position outside it.
    moveTo(200, 50);  // x == viewWidth
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::idle);
    moveTo(10, 10);
    // The position is inside the view this time, so the refusal comes from the overCanvas flag
    // alone.
    host.overCanvas = false;
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(host.captured);
}

TEST_F(InputFixture, SpaceWinsOverEveryToolAndCtrlRotates)
{
    // No dot may appear, because Space is checked before the selected tool.
    input.tool = toolDotLine;
    host.held = {kVkSpace};
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::canvasMove);
    moveTo(90, 45);
    move();
    // Scroll grows as the cursor goes left: from 100 to 90 gives +10, which carries the image left
    // with it.
    EXPECT_EQ(view.g.scrollX, 10);  // the image follows the cursor
    EXPECT_EQ(view.g.scrollY, 5);
    up(pointerPrimary);
    host.held = {kVkSpace, kVkControl};
    // Straight right of the centre, which is 0 degrees. The window's y grows downward, so a point
    // straight below the centre is 90.
    moveTo(150, 50);
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::canvasRotation);
    moveTo(100, 100);  // from 0 degrees to 90 degrees around the centre (100, 50)
    move();
    EXPECT_EQ(view.g.angleDegrees, 90);
    EXPECT_EQ(viewHost.lastSampler, SamplerKind::nearestRotated);  // fast while turning
    up(pointerPrimary);
    EXPECT_EQ(viewHost.lastSampler, SamplerKind::bilinearRotated);  // quality on release
    EXPECT_TRUE(host.strokeSamples.empty());
}

TEST_F(InputFixture, TabletStartedCanvasMoveFollowsTheTablet)
{
    // No mouse messages arrive while the pen is near, so the tablet must carry the drag.
    host.held = {kVkSpace};
    down(pointerPrimary, PointerDevice::penTip);
    ASSERT_EQ(input.state, InteractionState::canvasMove);
    // Space is needed only to start the move; letting go of it does not end the drag.
    host.held.clear();
    moveTo(80, 50);
    move(PointerDevice::penTip);
    EXPECT_EQ(view.g.scrollX, 20);
    up(pointerPrimary, PointerDevice::penTip);
    EXPECT_EQ(input.state, InteractionState::idle);
    // A mouse drag is not continued by tablet events.
    host.held = {kVkSpace};
    down(pointerPrimary);
    moveTo(60, 50);
    move(PointerDevice::penTip);
    // Still 20 from the pen's drag. Had the pen's move to x = 60 counted, the mouse drag would
    // have added another 20.
    EXPECT_EQ(view.g.scrollX, 20);
    up(pointerPrimary, PointerDevice::penTip);
    // The pen's release is refused for the same reason as its move: this drag belongs to the
    // mouse.
    EXPECT_EQ(input.state, InteractionState::canvasMove);
    up(pointerPrimary);
}

// The line draw type is set first to show that Shift wins over it. No tool is asked for; the
// controller changes the brush size itself.
TEST_F(InputFixture, ShiftAlwaysStartsTheBrushSizeDrag)
{
    input.drawType = drawLine;
    host.held = {kVkShift};
    view.setZoom(200);
    down(pointerPrimary);
    ASSERT_EQ(input.state, InteractionState::brushSizeDrag);
    // Size in tenths times zoom in percent, divided by 1000: 200 * 80 / 1000 = 16 window pixels.
    EXPECT_EQ(input.circleDiameter, 200 * 80 / 1000);
    host.cursor.x += 7;
    move();
    // One window pixel is a whole image pixel of size, 10 tenths, even at 200 % zoom.
    EXPECT_EQ(brushes.slots.working.size, 80 + 10 * 7);
    host.cursor.x -= 1000;
    move();
    // The size stops at 5 tenths instead of reaching zero or below, although the cursor has gone
    // far outside the window.
    EXPECT_EQ(brushes.slots.working.size, 5);
    up(pointerPrimary);
    // Every circle drawn is erased again: an even number of draws per position.
    EXPECT_EQ(host.log.size() % 2, 0u);
    EXPECT_TRUE(host.requested.empty());
    // Enter with the pen changes the eraser's entry.
    host.held = {kVkShift, kVkReturn};
    // Brings the cursor back over the canvas; after the long drag a press would otherwise be
    // refused as outside.
    moveTo(100, 50);
    down(pointerPrimary);
    host.cursor.x += 2000;
    move();
    // 200 + 2000 * 10 would be 20200, so the size is held at the upper limit of 1000.
    EXPECT_EQ(brushes.list.entries[1].size, 1000);
    up(pointerPrimary);
}

TEST_F(InputFixture, EraserEndWithPenGivesFreeHandEraseWhateverTheDrawType)
{
    // The straight line is made available so that a free stroke can only come from the eraser rule
    // and not from a refused line.
    host.available = {ToolOperation::straightLine};
    input.drawType = drawLine;
    down(pointerPrimary, PointerDevice::penEraser);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_EQ(host.log.front(), "begin erase");
    EXPECT_TRUE(host.requested.empty());
    // The release comes from the tip although the eraser end pressed. It ends the stroke all the
    // same: the next press is accepted.
    up(pointerPrimary, PointerDevice::penTip);
    // The eraser tool keeps its draw type.
    input.tool = toolEraser;
    down(pointerPrimary);
    ASSERT_EQ(host.requested.size(), 1u);
    EXPECT_EQ(host.requested[0], ToolOperation::straightLine);
    EXPECT_EQ(input.state, InteractionState::lineLikeDrag);
}

TEST_F(InputFixture, UnavailableOperationsRefuseThePress)
{
    // The key asks for a line, which startTool refuses by returning null. The press must then
    // leave nothing behind: no capture, and no free stroke in its place.
    host.held = {'L'};
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(host.captured);
    EXPECT_TRUE(host.strokeSamples.empty());
}

TEST_F(InputFixture, FillClicksAndKeyFills)
{
    input.drawType = drawFill;
    moveTo(50, 25);
    down(pointerPrimary);
    // The fill has run already. The state stays at done until the release, so moves in between
    // start nothing.
    EXPECT_EQ(input.state, InteractionState::done);
    up(pointerPrimary);
    host.held = {0x60, 'P'};  // erase key plus fill-with-pen key: the fill key forces ink
    input.drawType = drawFree;
    down(pointerPrimary);
    up(pointerPrimary);
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[0], "fill 150,125");
    // The line would read "erasefill" if the erase key had counted. The draw type is free here, so
    // the fill comes from the key alone.
    EXPECT_EQ(host.log[1], "fill 150,125");
}

TEST_F(InputFixture, RightButtonFunctions)
{
    // 0: an erase stroke from the mouse with constant pressure, even from a tablet user.
    down(pointerRight);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_EQ(host.log.front(), "begin erase");
    EXPECT_FLOAT_EQ(host.strokeSamples[0].pressure, 1.0f);
    // Only the button that started an operation can end it.
    up(pointerPrimary);  // another button's release is ignored
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    up(pointerRight);
    EXPECT_EQ(input.state, InteractionState::idle);
    // Refused with the area move tool.
    input.tool = toolAreaMove;
    down(pointerRight);
    EXPECT_EQ(input.state, InteractionState::idle);
    EXPECT_FALSE(host.captured);
    // 2: undo.
    input.tool = toolPen;
    host.opts.rbttFunc = 2;
    down(pointerRight);
    EXPECT_EQ(host.undos, 1);
    // An action that is over at the press parks the controller in done, so the matching release
    // has something to end.
    EXPECT_EQ(input.state, InteractionState::done);
    up(pointerRight);
    // The rotation tool resets the rotation.
    view.setAngle(40, true);
    // rbttFunc is still 2 here, yet the press resets the angle: the rotation tool's own meaning
    // comes before the option.
    input.tool = toolCanvasRotation;
    down(pointerRight);
    EXPECT_EQ(view.g.angleDegrees, 0);
    up(pointerRight);
}

TEST_F(InputFixture, SideSwitchesAndToolSelection)
{
    host.opts.sideType2 = 5;
    down(pointerSideTail);
    // A side switch can change the tool on the press itself, without any stroke.
    EXPECT_EQ(input.tool, toolEraser);
    up(pointerSideTail);
    host.opts.sideType1 = 2;
    down(pointerSidePen);
    EXPECT_EQ(input.state, InteractionState::canvasMove);
    up(pointerSidePen);
    // Tools that are not built yet cannot be selected.
    input.selectTool(toolText, true);
    EXPECT_EQ(input.tool, toolEraser);
    input.selectTool(toolDotLine, true);
    EXPECT_EQ(input.tool, toolDotLine);
}

// Each log entry holds image coordinates: client (103, 52) becomes 203,152.
TEST_F(InputFixture, DotLineDrawsOnlyWhenThePixelChanges)
{
    input.tool = toolDotLine;
    moveTo(100, 50);
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::dotLine);
    move();
    moveTo(103, 52);
    move();
    up(pointerPrimary);
    // The controller passes every move on; the dot line itself draws only when the pixel changes.
    const std::vector<std::string> expected = {"dot 200,150", "dotto 200,150", "dotto 203,152",
                                               "dotend 203,152"};
    EXPECT_EQ(host.log, expected);
}

TEST_F(InputFixture, AutoSaveRunsOnlyAtTheEndOfAnOperationAfterTheInterval)
{
    host.opts.optFlag |= kOptAutoSave;
    host.opts.autoSaveMin = 5;
    // Starts the interval at the fake's present time, so the waiting times below are exact.
    input.resetAutoSaveClock(host.now);
    host.now += 300000;
    down(pointerPrimary);
    up(pointerPrimary);
    EXPECT_EQ(host.autoSaves, 0);  // exactly the interval is not more than it
    host.now += 1;
    down(pointerPrimary);
    // The interval is long past while the button is down, but the check waits for the release,
    // when the stroke is complete.
    host.now += 1000000;
    move();
    EXPECT_EQ(host.autoSaves, 0);  // never during a stroke
    up(pointerPrimary);
    EXPECT_EQ(host.autoSaves, 1);
    down(pointerPrimary);
    up(pointerPrimary);
    // The save restarted the clock. An operation straight after it is too early for another.
    EXPECT_EQ(host.autoSaves, 1);
}

TEST_F(InputFixture, WheelZoomsOrChangesLayerButNotDuringADrag)
{
    input.wheel(120);
    EXPECT_EQ(view.g.zoomPercent, 150);
    input.wheel(-120);
    // Zero is neither up nor down. Testing only for a positive step would treat it as a step down.
    EXPECT_EQ(view.g.zoomPercent, 100);
    // A message without a step changes nothing.
    input.wheel(0);
    EXPECT_EQ(view.g.zoomPercent, 100);
    down(pointerPrimary);
    input.wheel(120);
    // A drag in progress was started with the present zoom, so the wheel is ignored until the
    // button is up.
    EXPECT_EQ(view.g.zoomPercent, 100);
    up(pointerPrimary);
    host.opts.wheelFunc = 1;
    input.wheel(120);
    input.wheel(-120);
    EXPECT_EQ(host.log.back(), "layer down");
    // Read from the end, because the stroke above has left its own entries in the log.
    EXPECT_EQ(host.log[host.log.size() - 2], "layer up");
    const size_t before = host.log.size();
    input.wheel(0);
    EXPECT_EQ(host.log.size(), before);
}

TEST_F(InputFixture, BrushCircleFollowsTheStroke)
{
    // The circle is drawn by inversion, so each position appears twice: once to show it and once
    // to remove it.
    host.opts.optFlag = kOptBrushCircle;
    view.setZoom(200);
    down(pointerPrimary);
    EXPECT_EQ(input.circleDiameter, 16);  // 80 tenths at 200 %
    moveTo(120, 50);
    move();
    up(pointerPrimary);
    // The circles use client coordinates, not image ones. The last one is removed before "end", so
    // none is left when the stroke finishes.
    const std::vector<std::string> expected = {"begin ink",        "circle 100,50 16", "circle 100,50 16",
                                               "circle 120,50 16", "circle 120,50 16", "end"};
    EXPECT_EQ(host.log, expected);
    // Eraser-only circle does not show for ink.
    host.log.clear();
    host.opts.optFlag = kOptBrushCircle | kOptBrushCircleEraserOnly;
    down(pointerPrimary);
    // -1 stands for no circle. A diameter kept from the earlier stroke would be 16.
    EXPECT_EQ(input.circleDiameter, -1);
    up(pointerPrimary);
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
    // The bar has room for the base on both sides of the view. Scroll 0 therefore sits at position
    // baseX, and negative scroll still gives a valid position.
    EXPECT_EQ(viewHost.bars.extentW, view.g.viewWidth + 2 * baseX);

    moveTo(100, 50);
    down(pointerMiddle);
    ASSERT_EQ(input.state, InteractionState::canvasMove);
    moveTo(90, 55);
    move();
    // Scroll counts window pixels: a drag of 10 gives 10 even at 50 % zoom, where it covers 20
    // image pixels.
    EXPECT_EQ(view.g.scrollX, 10);
    EXPECT_EQ(view.g.scrollY, -5);
    EXPECT_EQ(viewHost.barX, baseX + 10);
    EXPECT_EQ(viewHost.barY, baseY - 5);
    EXPECT_EQ(viewHost.lastSampler, SamplerKind::nearestScaled);  // fast while dragging
    up(pointerMiddle);
    EXPECT_EQ(viewHost.lastSampler, SamplerKind::averageScaled);  // quality again below 100 %

    // A scroll bar position is an offset from the bar's base.
    view.onScrollBarPosition(true, baseX + 3);
    view.onScrollBarPosition(false, baseY - 7);
    // The position sets the scroll outright as position minus base; the 10 from the drag is not
    // added.
    EXPECT_EQ(view.g.scrollX, 3);
    EXPECT_EQ(view.g.scrollY, -7);
}

TEST_F(InputFixture, ViewChangesKeepThePointAtTheWindowCentre)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; everything they
        // change is passed in.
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
        // Restores the size for each case, since a case may change the client area.
        viewHost.w = 200;
        viewHost.h = 100;
        view.onResize();
        view.setZoom(150);
        view.setAngle(30, true);
        // Gives the view a scroll that the change has to fold into its origin. The expected scroll
        // of 0 with the same image point in the middle shows that it did.
        view.scrollBy(17, -11);
        const ViewPoint before = view.g.windowToImageInt(view.g.halfW(), view.g.halfH());
        c.apply(view, viewHost);
        EXPECT_EQ(view.g.scrollX, 0) << c.what;
        EXPECT_EQ(view.g.scrollY, 0) << c.what;
        // halfW() and halfH() are read again here, because after a resize the window centre is
        // another client point.
        EXPECT_EQ(view.g.windowToImageInt(view.g.halfW(), view.g.halfH()), before) << c.what;
        EXPECT_EQ(view.g.angleDegrees, c.angleAfter == -1000 ? 30 : c.angleAfter) << c.what;
        // Undoes what a case may leave behind, so the next one starts unmirrored and unrotated.
        if (view.g.mirror) view.toggleMirror();
        view.setAngle(0, true);
    }
    // The scroll reset goes back to the image centre.
    view.scrollBy(40, 40);
    // Unlike recentre, this gives up the place being viewed: the origin returns to (200, 150),
    // half of the 400 x 300 image.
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
        // (350 - 100) / 1000 is a quarter of the input range, so the result is 10 + 250 = 260, or
        // 10 + 750 = 760 when the axis is flipped. The output extent of 500 does not scale it;
        // only its sign matters.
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

// Each case gives a raw packet and the sample expected from it. Position and pressure are
// converted, and the remaining fields must come through with the meaning they had.
TEST(TabletSample, CarriesPositionPressureButtonsKeysAndDevice)
{
    // Four tablet units a screen pixel: the sample keeps the quarter pixels.
    TabletContextGeometry g;
    g.inExtX = g.inExtY = g.outExtX = 4000;
    g.outExtY = -4000;  // no y flip
    g.sysExtX = g.sysExtY = 1000;
    TabletInput tablet;
    tablet.setGeometry(g);
    tablet.maxPressure = 1024;
    TabletFrame f;
    f.originX = 100;
    f.originY = 50;
    f.cursorX = 7;
    f.cursorY = 9;
    f.dragKeys = 1u << keyDragLine;
    std::vector<std::pair<double, double>> asked;  // the screen points asked about
    // Answers false and notes the point, so the test can check both the question asked and that
    // the answer reaches the sample.
    f.overCanvasAt = [&](double sx, double sy) {
        asked.emplace_back(sx, sy);
        return false;
    };
    struct Packet {
        PointerDevice device;
        uint32_t buttons;
        double x, y;
        int32_t pressure;
    };
    struct Case {
        Packet packet;
        int32_t optFlag;
        double x, y;
        float pressure;
        uint32_t buttons;
        PointerDevice device;
    } const cases[] = {
        {{PointerDevice::penTip, buttonLeft, 1001, 2002, 256},
         0,
         150.25,
         450.5,
         0.25f,
         buttonLeft,
         PointerDevice::penTip},
        {{PointerDevice::penEraser, buttonLeft | buttonSidePen | buttonRight, 3, 1, 1024},
         0,
         -99.25,
         -49.75,
         1.0f,
         buttonLeft | buttonSidePen,
         PointerDevice::penEraser},
        {{PointerDevice::penTip, buttonSideTail, 0, 0, 0},
         0,
         -100,
         -50,
         0.0f,
         buttonSideTail,
         PointerDevice::penTip},
        // Tablet units finer than the context's: the sample keeps them.
        {{PointerDevice::penTip, 0, 1001.5, 2002.25, 0},
         0,
         150.375,
         450.5625,
         0.0f,
         0,
         PointerDevice::penTip},
        // The mouse-coordinate option takes the cursor for the place, the packet for the rest.
        {{PointerDevice::penTip, buttonLeft, 1001, 2002, 512},
         kOptMouseCoordinates,
         7,
         9,
         0.5f,
         buttonLeft,
         PointerDevice::penTip},
    };
    // The first case works out as 1001 / 4 = 250.25 on the screen, less the window origin 100 =
    // 150.25, with pressure 256 / 1024 = 0.25. The second ends left of and above the window, and
    // its negative coordinates are kept.
    for (const Case& c : cases) {
        f.optFlag = c.optFlag;
        PointerSample in;
        in.x = c.packet.x;
        in.y = c.packet.y;
        in.rawPressure = c.packet.pressure;
        in.buttons = c.packet.buttons;
        in.device = c.packet.device;
        // Modifiers and time travel with the packet, whereas the drag keys come from the frame.
        in.modifiers = modifierShift | modifierSpace;
        in.time = 4321;
        // Emptied for each case, so that a count of one means one question per sample.
        asked.clear();
        const PointerSample s = tablet.windowSample(in, f);
        EXPECT_DOUBLE_EQ(s.x, c.x) << c.packet.x;
        EXPECT_DOUBLE_EQ(s.y, c.y) << c.packet.y;
        EXPECT_FLOAT_EQ(s.pressure, c.pressure);
        EXPECT_EQ(s.rawPressure, c.packet.pressure);
        EXPECT_EQ(s.maxPressure, 1024);
        // The right-button bit of the second case is dropped, while the tip and side switch bits
        // stay.
        EXPECT_EQ(s.buttons, c.buttons);
        EXPECT_EQ(s.device, c.device);
        EXPECT_EQ(s.modifiers, uint32_t(modifierShift | modifierSpace));
        EXPECT_EQ(s.dragKeys, f.dragKeys);
        EXPECT_EQ(s.time, 4321u);
        EXPECT_FALSE(s.overCanvas);
        // The window is asked about the pen's own screen point, mapped once.
        ASSERT_EQ(asked.size(), 1u);
        // This holds for the mouse-coordinate case too: there the sample takes the cursor's place,
        // but the question is still about the pen.
        EXPECT_DOUBLE_EQ(asked[0].first, c.packet.x / 4);
        EXPECT_DOUBLE_EQ(asked[0].second, c.packet.y / 4);
    }
}

TEST_F(InputFixture, SamplesReachToolsInImageCoordinatesWithTheirKeysAndTime)
{
    // A mouse-driven erase (right button) draws with full pressure even when a pen moves it.
    host.tabletPressure = 0.3f;
    host.held = {kVkControl};
    host.now = 777;
    down(pointerRight);
    move(PointerDevice::penTip);
    ASSERT_EQ(host.strokeSamples.size(), 1u);  // the tablet does not continue a mouse press
    up(pointerRight);
    ASSERT_EQ(host.strokeSamples.size(), 2u);
    // Refers into the vector, so its last use has to come before the next press adds a sample and
    // may move the storage.
    const InputSample& s = host.strokeSamples[0];
    EXPECT_DOUBLE_EQ(s.x, 200.0);
    EXPECT_DOUBLE_EQ(s.y, 150.0);
    // The tool gets both positions: image x is 200 while windowX stays at the client's 100.
    EXPECT_DOUBLE_EQ(s.windowX, 100.0);
    EXPECT_EQ(s.modifiers, uint32_t(modifierControl));
    EXPECT_EQ(s.time, 777u);
    EXPECT_EQ(s.device, PointerDevice::mouse);
    // The pen's side switch set to erase is mouse-sourced but follows the pen, at full pressure.
    host.opts.sideType1 = sideErase;
    moveTo(100, 50);
    down(pointerSidePen, PointerDevice::mouse);
    ASSERT_EQ(input.state, InteractionState::freeStroke);
    moveTo(110, 50);
    move(PointerDevice::penTip);
    // Two samples from the first stroke, then this press and the pen's move. The move counts here,
    // though one was ignored in the mouse stroke above.
    ASSERT_EQ(host.strokeSamples.size(), 4u);
    EXPECT_DOUBLE_EQ(host.strokeSamples[3].x, 210.0);
    // The pen's own 0.3 is not used: the way the stroke was started decides its pressure.
    EXPECT_FLOAT_EQ(host.strokeSamples[3].pressure, 1.0f);
    EXPECT_EQ(host.strokeSamples[3].device, PointerDevice::penTip);
    up(pointerSidePen, PointerDevice::mouse);
    EXPECT_EQ(input.state, InteractionState::idle);
}

TEST_F(InputFixture, MultiClickToolsTakeFurtherClicksAndEndOnRightButtonEscOrEnter)
{
    // The other stroke tests run without a created document. This one needs it because finishing a
    // tool adds a real undo record, and undoSource is given the same size as the layer.
    ASSERT_TRUE(doc.create(400, 300, true));
    ASSERT_TRUE(host.undoSource.create(400, 300));
    host.undoSource.clear();
    host.available = {ToolOperation::polyline};
    input.drawType = drawPolyline;
    host.opts.optFlag |= kOptAutoSave;
    input.resetAutoSaveClock(host.now);
    struct Case {
        const char* what;
        int endKey;  // 0: right-button release
    } const cases[] = {{"right button", 0}, {"Esc", kVkEscape}, {"Enter", kVkReturn}};
    for (const Case& c : cases) {
        host.log.clear();
        moveTo(100, 50);
        down(pointerPrimary);
        up(pointerPrimary);  // the release does not end it
        ASSERT_EQ(input.state, InteractionState::multiClick) << c.what;
        EXPECT_TRUE(input.waitingForClicks());
        // The capture is kept between clicks, though no button is down.
        EXPECT_TRUE(host.captured);
        moveTo(120, 60);
        down(pointerPrimary);
        up(pointerPrimary);
        down(pointerPrimary, PointerDevice::penTip);  // another source's press is not a click
        // The tool takes Backspace and goes on, while 'A' is handed back as unused; neither ends
        // the polyline.
        EXPECT_TRUE(input.keyDown(kVkBack, host.now));
        EXPECT_FALSE(input.keyDown('A', host.now));
        // One millisecond over five minutes for each case, so that each end finds the auto-save
        // interval passed.
        host.now += 5 * 60000 + 1;
        if (c.endKey)
            EXPECT_TRUE(input.keyDown(c.endKey, host.now));
        else
            up(pointerRight);
        EXPECT_EQ(input.state, InteractionState::idle) << c.what;
        EXPECT_FALSE(host.captured);
        // The opening click is absent because the tool logs nothing on begin, and so is the pen's
        // press. Whichever way it ends, finish is called once.
        const std::vector<std::string> expected = {"press 220,160", "back", "finish"};
        EXPECT_EQ(host.log, expected) << c.what;
    }
    // Each end added the tool's undo record and ran the auto-save check.
    EXPECT_EQ(doc.history.undoCount(), 3);
    EXPECT_EQ(host.autoSaves, 3);
    EXPECT_FALSE(input.keyDown(kVkEscape, host.now));  // idle: keys go to the main window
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
    // The cursor number (2 the eraser end) and button bits (1 tip, 2 lower, 4 upper switch).
    auto send = [&](uint32_t cursor, uint32_t buttons, int x, int y) {
        PointerSample p;
        p.device = cursor == 2 ? PointerDevice::penEraser : PointerDevice::penTip;
        p.buttons = ((buttons & 1) ? buttonLeft : 0u) | ((buttons & 2) ? buttonSidePen : 0u) |
                    ((buttons & 4) ? buttonSideTail : 0u);
        p.x = x;
        p.y = y;
        p.rawPressure = 512;
        p.time = host.now;
        tablet.onSample(p, frame(), input);
    };
    // The first packet is compared with itself: no move.
    send(1, 0, 1100, 1050);
    EXPECT_TRUE(host.strokeSamples.empty());
    // Switches left to the driver act as the buttons it reports: the lower one as the middle button
    // (canvas move), the upper one as the right button (by default the eraser without pressure).
    send(1, 2, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::canvasMove);
    // With the option unset the switch arrives as an ordinary middle button, not as
    // pointerSidePen.
    EXPECT_EQ(input.downKind, pointerMiddle);
    EXPECT_TRUE(host.captured);
    send(1, 0, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::idle);
    send(1, 4, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::freeStroke);
    EXPECT_EQ(input.downKind, pointerRight);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "begin erase"), 1);
    send(1, 0, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::idle);
    // The lower switch set to canvas move starts the move as a mouse-sourced drag.
    host.opts.sideType1 = 2;
    send(1, 2, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::canvasMove);
    // Now the press keeps the switch's own kind, because the controller has to look up the option
    // for it.
    EXPECT_EQ(input.downKind, pointerSidePen);
    EXPECT_TRUE(input.fromMouse());
    send(1, 0, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::idle);
    // The upper switch set to undo.
    host.opts.sideType2 = 4;
    send(1, 4, 1100, 1050);
    // The undo happens on the press; the packet with no buttons only brings the controller back to
    // idle.
    EXPECT_EQ(host.undos, 1);
    send(1, 0, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::idle);
    // The eraser end's tip gives an erase stroke; the lift ends it and starts the tap rule.
    send(2, 1, 1100, 1050);
    ASSERT_EQ(input.state, InteractionState::freeStroke);
    // The first of the two came from the upper switch acting as the right button.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "begin erase"), 2);
    EXPECT_FALSE(input.fromMouse());
    send(2, 0, 1100, 1050);
    EXPECT_EQ(input.state, InteractionState::idle);
    // The clock has not moved since the lift, so this mouse click falls within the 500 ms and is
    // ignored.
    down(pointerPrimary);
    EXPECT_EQ(input.state, InteractionState::idle);
}

// Without rotation, averaging is used only below 100 % and only for quality drawing. With
// rotation, bilinear is used up to and including 200 %, and fast drawing takes the nearest pixel
// throughout.
TEST(SamplerChoice, FollowsZoomRotationAndQuality)
{
    EXPECT_EQ(chooseSampler(50, 0, true), SamplerKind::averageScaled);
    EXPECT_EQ(chooseSampler(50, 0, false), SamplerKind::nearestScaled);
    EXPECT_EQ(chooseSampler(100, 0, true), SamplerKind::nearestScaled);
    EXPECT_EQ(chooseSampler(200, 10, true), SamplerKind::bilinearRotated);
    EXPECT_EQ(chooseSampler(201, 10, true), SamplerKind::nearestRotated);
    EXPECT_EQ(chooseSampler(100, 10, false), SamplerKind::nearestRotated);
    EXPECT_EQ(choosePartialSampler(99, 0), SamplerKind::averageScaled);
    // A negative angle counts as rotated just like a positive one. Partial redraws take no quality
    // flag and choose as quality drawing does.
    EXPECT_EQ(choosePartialSampler(200, -5), SamplerKind::bilinearRotated);
}

}  // namespace
