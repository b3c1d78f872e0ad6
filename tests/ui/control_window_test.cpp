// The control window: tools, draw types, the brush list and every edit of the working brush.
#include "palette_fixture.h"
#include "platform/controls.h"
#include "ui/control_window.h"

namespace {

// Drives the control window with the messages its controls send and with simulated mouse and key
// input, then reads the result from what the window shares with the fixture: the input state, the
// brush slots, the brush list, the settings and the recording shell. Where a test changes this
// state directly, it has the window show or redraw it before looking at a control. sendMessage is
// finished on return, while showing and activating windows also needs processPendingMessages.
struct ControlWindowTest : PaletteFixture {
    ControlWindow window{model, shell};
    void SetUp() override
    {
        PaletteFixture::SetUp();
        setTipName(tips.tips[3], "tip3");
        ASSERT_TRUE(window.create(nullptr));
        showWindow(window.hwnd, SW_SHOWNA);
        processPendingMessages();
    }
    WindowHandle item(int id) { return getDlgItem(window.hwnd, id); }
    void command(int id, int code = BN_CLICKED)
    {
        sendMessage(window.hwnd, WM_COMMAND, makeWParam(id, code), 0);
    }
    // Hits the cell 3 pixels inside its upper left corner. A double click takes the left-button
    // branch, so its release is WM_LBUTTONUP with no keys held.
    void clickCell(int column, int row, unsigned message = WM_LBUTTONDOWN)
    {
        const int x = column * window.brushView.cellWidth() + 3, y = row * window.brushView.cellHeight() + 3;
        simulateMouse(item(ctlBrushList), message, x, y, message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON);
        simulateMouse(item(ctlBrushList), message == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, x, y, 0);
    }
};

TEST_F(ControlWindowTest, ToolAndDrawTypeButtons)
{
    for (int b = 0; b < kToolButtonCount; ++b) {
        command(ctlToolFirst + b);
        EXPECT_EQ(input.tool, kToolOfButton[b]) << b;
        EXPECT_TRUE(window.toolBar.isChecked(ctlToolFirst + b));
    }
    command(ctlToolFirst + 1);
    EXPECT_EQ(slots.mode, BrushModeEraser);
    for (int t = 0; t < drawTypeCount; ++t) {
        command(ctlDrawTypeFirst + t);
        EXPECT_EQ(input.drawType, t);
        EXPECT_EQ(settings.DrawType, t);
    }
    EXPECT_GT(shell.focusReturns, 0);
}

TEST_F(ControlWindowTest, BrushListPicksPenAndEraserEntries)
{
    // Entries run down a column of two and then on to the next: column 1, row 1 is 1 * 2 + 1 = 3,
    // and column 2, row 0 is 2 * 2 + 0 = 4.
    clickCell(1, 1);  // entry 3 for the pen
    EXPECT_EQ(slots.penIndex, 3);
    EXPECT_EQ(slots.workingIndex, 3);
    EXPECT_EQ(slots.working.size, brushes.entries[3].size);
    clickCell(2, 0, WM_RBUTTONDOWN);  // entry 4 for the eraser
    EXPECT_EQ(slots.eraserIndex, 4);
    EXPECT_EQ(window.sliders[0].value, brushes.entries[3].size);  // the pen stays the working brush

    // Pen and eraser now share entry 3, while entry 4 belongs to neither and falls back to the
    // plain fill. The slots are changed without the window knowing, hence the redraw before the
    // pixel is read.
    slots.eraserIndex = 3;
    EXPECT_EQ(brushCellFill(3, slots), 0xf4cedeu);
    EXPECT_EQ(brushCellFill(4, slots), 0xefeff9u);
    window.brushView.redraw();
    EXPECT_EQ(pixel(item(ctlBrushList), window.brushView.cellWidth() + 4, window.brushView.cellHeight() + 4),
              0xf4cedeu);

    // A double click opens the brush list dialog on that entry.
    clickCell(1, 1, WM_LBUTTONDBLCLK);
    EXPECT_EQ(shell.brushListDialogs, std::vector<int>{3});

    // Starting at 26 puts entry 31 five places on, at the end of the view. 27 already lies in that
    // range and moves nothing; 2 lies before it and becomes the first entry shown.
    window.scrollBrushIntoView(31);
    EXPECT_EQ(window.brushView.firstIndex, 26);
    window.scrollBrushIntoView(27);
    EXPECT_EQ(window.brushView.firstIndex, 26);
    window.scrollBrushIntoView(2);
    EXPECT_EQ(window.brushView.firstIndex, 2);
}

TEST_F(ControlWindowTest, EveryControlEditsTheWorkingBrush)
{
    // Sliders: a press at the left end of each bar sets its minimum.
    const int ids[6] = {ctlSize, ctlDensity, ctlMinSize, ctlMinDensity, ctlInterval, ctlPressure};
    const int mins[6] = {5, 1, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i) {
        simulateMouse(item(ids[i]), WM_LBUTTONDOWN, 1, 3, MK_LBUTTON);
        simulateMouse(item(ids[i]), WM_LBUTTONUP, 1, 3, 0);
    }
    // A reference, so the later checks see the live brush after each command. The array below is a
    // copy and must therefore be filled after the six presses, in the order of ids and mins.
    const BrushEntry& w = slots.working;
    const int got[6] = {w.size, w.density, w.minSize, w.minDensity, w.interval, w.pressure};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], mins[i]) << ids[i];

    window.smoothing.select(5);
    command(ctlSmoothing, CBN_SELCHANGE);
    EXPECT_EQ(w.smoothing, 5);
    window.smoothingType.select(2);
    command(ctlSmoothingType, CBN_SELCHANGE);
    EXPECT_EQ(w.smoothingType, 2);
    window.shapes.select(3);
    command(ctlBrushShape, CBN_SELCHANGE);
    EXPECT_EQ(w.tip, 3);
    // After the pick the keys go on to the main window, not into the combo.
    simulateKey(window.hwnd, 0x26, true, false, false, false, nullptr);
    simulateKey(window.hwnd, 0x26, false, false, false, false, nullptr);
    EXPECT_EQ(shell.keys, std::vector<unsigned>{0x26});
    EXPECT_EQ(window.shapes.selection(), 3);

    // XOR makes the check hold whatever bits are set at the start: one click flips one bit, and
    // clicks on three boxes leave exactly those three flipped.
    const uint8_t before = w.flags;
    simulateClick(item(ctlOverpaint));
    EXPECT_EQ(w.flags, before ^ kBrushOverpaint);
    simulateClick(item(ctlCurve));
    simulateClick(item(ctlAntialias));
    EXPECT_EQ(w.flags, before ^ (kBrushOverpaint | kBrushCurve | kBrushAntialias));
    // The list entry is untouched until stored.
    EXPECT_NE(brushes.entries[0].size, 5);
}

TEST_F(ControlWindowTest, ActivationGoesOnToAShownTextDialog)
{
    WindowHandle text =
        createWindowEx(0, "STATIC", "", WS_POPUP | WS_CAPTION, 0, 0, 80, 60, nullptr, nullptr, nullptr);
    ASSERT_NE(text, nullptr);
    showWindow(text, SW_SHOW);
    setForegroundWindow(window.hwnd);
    processPendingMessages();
    const WindowHandle before = getActiveWindow();
    // If the text window were active already, the last check would pass without the control window
    // doing anything.
    ASSERT_NE(before, text);
    sendMessage(window.hwnd, WM_ACTIVATE, WA_ACTIVE, 0);  // no text dialog: nothing moves
    processPendingMessages();
    EXPECT_EQ(getActiveWindow(), before);
    shell.textDialog = text;
    sendMessage(window.hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    processPendingMessages();
    EXPECT_EQ(getActiveWindow(), text);
    destroyWindow(text);
}

TEST_F(ControlWindowTest, StoreIsOnlyForManualSaving)
{
    EXPECT_FALSE(isWindowEnabled(item(ctlStore)));
    settings.OptFlag |= kOptManualBrushSave;
    // The option is set directly, so showBrush() is called to bring the button's enabled state up
    // to date.
    window.showBrush();
    ASSERT_TRUE(isWindowEnabled(item(ctlStore)));
    slots.working.density = 12;
    simulateClick(item(ctlStore));
    EXPECT_EQ(brushes.entries[0].density, 12);
}

TEST_F(ControlWindowTest, CaptionCollapseAndCommandBar)
{
    window.refreshCaption();
    char text[80] = {};
    getWindowText(window.hwnd, text, sizeof text);
    EXPECT_STREQ(text, "(64x48) [100%] [0度]");

    WinRect full;
    getWindowRect(window.hwnd, &full);
    command(ctlCollapse);
    EXPECT_FALSE(window.expanded());
    WinRect compact;
    getWindowRect(window.hwnd, &compact);
    EXPECT_LT(compact.height(), full.height());
    EXPECT_EQ(compact.width(), full.width());
    command(ctlCollapse);
    getWindowRect(window.hwnd, &compact);
    EXPECT_EQ(compact.height(), full.height());

    command(ctlCmdUndo);
    command(ctlCmdMirror);
    sendMessage(window.hwnd, WM_CLOSE, 0, 0);
    // WM_CLOSE reaches the shell as a command, like the two buttons. The exact list also shows
    // that collapsing sent the shell nothing.
    EXPECT_EQ(shell.commands, (std::vector<int>{shellCmdUndo, shellCmdMirror, shellCmdControlWindow}));
}

// The compact window still shows the button that expands it, 4 pixels above its lower edge, and the
// size slider above it, whatever frame the window has; expanding gives the client back as it was.
TEST_F(ControlWindowTest, CompactWindowEndsBelowTheCollapseButton)
{
    // getWindowRect answers in screen coordinates, with the bottom just past the last pixel row,
    // so the converted y is the first row below the control.
    auto bottomInClient = [this](int id) {
        WinRect r;
        getWindowRect(item(id), &r);
        Point p{r.left, r.bottom};
        screenToClient(window.hwnd, &p);
        return p.y;
    };
    auto clientHeight = [this] {
        WinRect c;
        getClientRect(window.hwnd, &c);
        return c.height();
    };
    const int full = clientHeight();
    // Two rounds, so that a height that drifts by a few pixels per collapse and expansion is
    // caught.
    for (int round = 0; round < 2; ++round) {
        command(ctlCollapse);
        processPendingMessages();
        ASSERT_FALSE(window.expanded());
        const int button = bottomInClient(ctlCollapse);
        EXPECT_EQ(clientHeight(), button + 4);
        EXPECT_LT(bottomInClient(ctlSize), button);
        EXPECT_GT(bottomInClient(ctlMinSize), clientHeight());
        command(ctlCollapse);
        processPendingMessages();
        EXPECT_EQ(clientHeight(), full);
    }
}

}  // namespace
