// The layer window through real mouse events on the offscreen platform.
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/image32.h"
#include "core/layer.h"
#include "formats/picture_loader.h"
#include "palette_fixture.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/surface.h"
#include "ui/colour_hsv.h"
#include "ui/layer_files.h"
#include "ui/layer_rows.h"
#include "ui/layer_settings_dialog.h"
#include "ui/layer_window.h"

namespace {

// Works the layer window with toolbar commands, mouse events on its list and answered dialogs, and
// checks the document, the undo count, the canvas refreshes and the painted pixels. The document
// reports its changes to the observer, which passes them to the window's follow(); a test that
// writes to layers directly and then reads the window's pixels calls redrawAll() itself. Menus and
// dialogs run inside the message that opens them, so their answers, such as modal.fill or
// setMenuAutoChoice(), have to be in place beforehand. LayerFilesTest adds a temporary directory
// to the same setup.
struct LayerWindowTest : PaletteFixture {
    LayerWindow window{model, shell};
    FollowingObserver observer;
    void SetUp() override
    {
        PaletteFixture::SetUp();
        observer.follower = [this](const DocumentChange& c) { window.follow(c); };
        doc.observer = &observer;
        ASSERT_TRUE(window.create(nullptr));
        // A fixed size, because the scrolling test needs a list too short for its 16 rows.
        moveWindow(window.hwnd, 10, 10, 200, 400, true);
        showWindow(window.hwnd, SW_SHOWNA);
        window.rebuild();
        processPendingMessages();
    }
    WindowHandle list() { return window.list.hwnd; }
    void press(int command) { sendMessage(window.hwnd, WM_COMMAND, makeWParam(command, BN_CLICKED), 0); }
    void click(int x, int y, unsigned keys = 0)
    {
        simulateMouse(list(), WM_LBUTTONDOWN, x, y, MK_LBUTTON | keys);
        simulateMouse(list(), WM_LBUTTONUP, x, y, keys);
    }
    void drag(int x0, int y0, int x1, int y1)
    {
        simulateMouse(list(), WM_LBUTTONDOWN, x0, y0, MK_LBUTTON);
        simulateMouse(list(), WM_MOUSEMOVE, x1, y1, MK_LBUTTON);
        simulateMouse(list(), WM_LBUTTONUP, x1, y1, 0);
    }
    void threeLayers()
    {
        press(layerCmdNew);
        press(layerCmdNew);
        doc.select(0);
        window.redrawAll();
    }
};

TEST_F(LayerWindowTest, EveryToolbarCommandChangesTheStackWithOneUndoRecord)
{
    struct Step {
        int command;
        int layersAfter;
    };
    // From one layer: new, duplicate, move down, move up, merge-and-keep, merge, delete.
    const Step steps[] = {{layerCmdNew, 2},    {layerCmdDuplicate, 3},     {layerCmdMoveDown, 3},
                          {layerCmdMoveUp, 3}, {layerCmdMergeDownMove, 3}, {layerCmdMergeDown, 2},
                          {layerCmdDelete, 1}};
    // The steps build on each other: the count goes 1, 2, 3, stays at 3 through both moves and the
    // merge that keeps its layer, then falls to 2 and 1. Expecting one more record per step makes
    // both a missing and a doubled record fail.
    int undo = doc.history.undoCount();
    for (const Step& s : steps) {
        press(s.command);
        EXPECT_EQ(doc.layerCount(), s.layersAfter) << s.command;
        EXPECT_EQ(doc.history.undoCount(), ++undo) << s.command;
    }
    EXPECT_EQ(observer.canvasRefreshes, 7);
    // The last layer is never deleted, the bottom layer has nothing to merge into: no record.
    press(layerCmdDelete);
    press(layerCmdMergeDown);
    press(layerCmdMoveUp);
    EXPECT_EQ(doc.history.undoCount(), undo);
}

TEST_F(LayerWindowTest, TheCurrentRowStaysInViewAndTheWheelScrolls)
{
    // Fifteen new layers make 16 with the first, and fifteen moves are enough to carry the current
    // one from any row to the last, index 15.
    for (int i = 0; i < 15; ++i) press(layerCmdNew);
    for (int i = 0; i < 15; ++i) press(layerCmdMoveDown);
    ASSERT_EQ(doc.currentIndex, 15);
    const int first = window.list.firstRow();
    EXPECT_GT(first, 0);
    WinRect c;
    getClientRect(list(), &c);
    // The row's offset in the list is its distance from the first shown row times the row height;
    // 20 more pixels have to fit, not the whole row.
    EXPECT_LT((doc.currentIndex - first) * kLayerRowHeight + 20, c.height());  // its name and boxes show
    EXPECT_EQ(pixel(list(), 1, (doc.currentIndex - first) * kLayerRowHeight + 3), 0xffd1c6u);
    // One notch is 120 and scrolls three rows, stopping at 0. Ten notches down ask for 30 rows,
    // more than the 16 there are, so the first row stops visibleRows() short of the layer count.
    simulateWheel(list(), 50, 50, 120, 0);
    EXPECT_EQ(window.list.firstRow(), std::max(0, first - 3));
    simulateWheel(list(), 50, 50, -120 * 10, 0);
    EXPECT_EQ(window.list.firstRow(), doc.layerCount() - window.list.visibleRows());
}

TEST_F(LayerWindowTest, AFloatingSelectionRefusesEveryCommand)
{
    shell.floating = true;
    press(layerCmdNew);
    press(layerCmdSettings);
    EXPECT_EQ(doc.layerCount(), 1);
    EXPECT_EQ(modal.messageBoxes, 2);
    EXPECT_EQ(modal.lastText, "現在は実行できません");
}

TEST_F(LayerWindowTest, DraggingTheCurrentRowOneDownMovesItBelowThatLayer)
{
    threeLayers();
    // Compared by pointer: a move reorders the layer objects, so the same object has to turn up at
    // index 1.
    Layer* top = doc.layerAt(0);
    drag(100, 10, 100, 10);  // released on its own row: no move
    EXPECT_EQ(doc.layerAt(0), top);
    const int undo = doc.history.undoCount();
    drag(100, 10, 100, kLayerRowHeight + 17);
    EXPECT_EQ(doc.layerAt(1), top);
    EXPECT_EQ(doc.currentIndex, 1);
    EXPECT_EQ(doc.history.undoCount(), undo + 1);
    EXPECT_EQ(window.list.drag(), LayerListView::Drag::none);
}

TEST_F(LayerWindowTest, VisibilityOpacityAndCtrlClick)
{
    threeLayers();
    click(42, 25);  // the visibility box of row 0
    EXPECT_FALSE(doc.layerAt(0)->visible());
    EXPECT_EQ(doc.currentIndex, 0);

    // The opacity bar to both ends, with the capture outside the window.
    simulateMouse(list(), WM_LBUTTONDOWN, 80, kLayerRowHeight + 26, MK_LBUTTON);
    // At -40 the pointer is off the list, and the value is held at 0. At 134, the last pixel of a
    // bar of 79 that starts at 56 (56 + 79 - 1), it reaches the full 128.
    simulateMouse(list(), WM_MOUSEMOVE, -40, kLayerRowHeight + 26, MK_LBUTTON);
    EXPECT_EQ(doc.layerAt(1)->opacity, 0);
    EXPECT_EQ(opacityToPercent(0), 0);
    simulateMouse(list(), WM_MOUSEMOVE, 134, kLayerRowHeight + 26, MK_LBUTTON);
    simulateMouse(list(), WM_LBUTTONUP, 134, kLayerRowHeight + 26, 0);
    EXPECT_EQ(doc.layerAt(1)->opacity, 128);
    EXPECT_EQ(opacityToPercent(128), 100);
    EXPECT_EQ(doc.currentIndex, 0);  // the bar does not select
    EXPECT_GE(observer.canvasRefreshes, 1);

    click(100, 2 * kLayerRowHeight + 10, MK_CONTROL);
    EXPECT_EQ(doc.currentIndex, 2);
    EXPECT_FALSE(doc.layerAt(0)->visible());
    // Row 0 was hidden by the first click already, so row 1 is the one that shows Ctrl+click
    // hiding the other layers.
    EXPECT_FALSE(doc.layerAt(1)->visible());
    EXPECT_TRUE(doc.layerAt(2)->visible());

    // Tool keys pressed over the window go on to the main window.
    simulateKey(window.hwnd, 'E', true, false, false, false, "e");
    EXPECT_EQ(shell.keys, std::vector<unsigned>{'E'});
}

TEST_F(LayerWindowTest, RowPixelsFollowTheGeometry)
{
    threeLayers();
    doc.layerAt(1)->setVisible(false);
    doc.layerAt(1)->opacity = 64;
    window.redrawAll();
    const WindowHandle w = list();
    const int r1 = kLayerRowHeight;
    EXPECT_EQ(pixel(w, 0, 0), 0x000000u);         // outline
    EXPECT_EQ(pixel(w, 1, 3), 0xffd1c6u);         // thumbnail cell of the current row
    EXPECT_EQ(pixel(w, 1, r1 + 3), 0xf8f8f8u);    // and of another row
    EXPECT_EQ(pixel(w, 36, 19), 0x000000u);       // visibility frame
    EXPECT_EQ(pixel(w, 42, 25), 0x002080u);       // visible mark
    EXPECT_EQ(pixel(w, 37, r1 + 20), 0x000000u);  // the X of a hidden layer
    EXPECT_EQ(pixel(w, 42, r1 + 22), 0xffffffu);
    EXPECT_EQ(pixel(w, 55, 23), 0x000000u);   // opacity frame
    EXPECT_EQ(pixel(w, 134, 26), 0x95baf3u);  // full bar at 128
    // Half opacity fills 64 * 79 / 128 = 39.5, cut to 39 pixels, from 56 to 94. The checks at 94
    // and 96 stay clear of 95, so rounding the half up would pass as well.
    EXPECT_EQ(pixel(w, 56 + 64 * 79 / 128 - 1, r1 + 26), 0x95baf3u);
    EXPECT_EQ(pixel(w, 56 + 64 * 79 / 128 + 1, r1 + 26), 0xf8f8f8u);
    EXPECT_EQ(pixel(w, 20, 3 * kLayerRowHeight + 5), 0x808080u);  // below the last row
    // The thumbnail: a 64 x 48 plane becomes 29 x 21, framed in black, paper white.
    EXPECT_EQ(pixel(w, 1, 6), 0x000000u);
    EXPECT_EQ(pixel(w, 16, 16), 0xffffffu);
}

// The opacity figure stays inside its row, whatever the stand-in font's digits measure.
TEST_F(LayerWindowTest, OpacityFigureEndsInsideTheRow)
{
    // The surface is 60 pixels wider than a row, so anything painted past the row's end lands on
    // the marker colour and is counted.
    constexpr int kWide = kLayerRowWidth + 60;
    constexpr uint32_t kMarker = 0x00ff00;
    SurfaceHandle s = createMemorySurface(kWide, kLayerRowHeight);
    ASSERT_TRUE(s);
    LayerRowPainter painter;
    for (const int opacity : {128, 127, 64, 0}) {
        surfaceFillRect(s, WinRect{0, 0, kWide, kLayerRowHeight}, kMarker);
        doc.current->opacity = opacity;
        painter.paintRow(s, 0, *doc.current, true, 0xffffff);
        int w = 0, h = 0, stride = 0;
        const uint32_t* px = memorySurfacePixels(s, &w, &h, &stride);
        int outside = 0, figure = 0, touching = 0;
        for (int y = 0; y < kLayerRowHeight; ++y)
            for (int x = 0; x < kWide; ++x) {
                const uint32_t c = px[y * stride + x] & 0xffffff;
                if (x >= kLayerRowWidth) outside += c != kMarker;
                // The figure's ink: right of the opacity bar, inside the text cell, and none of it
                // against the row's frame, where it would read as cut off.
                if (x > 136 && x < kLayerRowWidth - 1 && y > 1 && y < kLayerRowHeight - 1) {
                    // The row is painted as the current one, with 0xffd1c6 behind the text, so any
                    // other colour is ink. The last column before the frame is counted again in
                    // touching.
                    figure += c != 0xffd1c6;
                    if (x == kLayerRowWidth - 2) touching += c != 0xffd1c6;
                }
            }
        EXPECT_EQ(outside, 0) << opacity;
        // Without this, the other two counts would also be 0 for an empty cell.
        EXPECT_GT(figure, 0) << opacity;
        EXPECT_EQ(touching, 0) << opacity;
        EXPECT_EQ(px[20 * stride + kLayerRowWidth - 1] & 0xffffff, 0u) << opacity;  // the row's frame
    }
    deleteMemorySurface(s);
}

TEST_F(LayerWindowTest, RightClickSetsPaletteColourAndRole)
{
    settings.Palette[3] = 0x123456;
    setMenuAutoChoice(layerCmdPaletteFirst + 3);
    simulateMouse(list(), WM_RBUTTONDOWN, 100, 10, MK_RBUTTON);
    EXPECT_EQ(doc.layerAt(0)->colour, 0x123456u);
    setMenuAutoChoice(layerCmdRoleFirst + static_cast<int>(LayerRoleBackground));
    simulateMouse(list(), WM_RBUTTONDOWN, 100, 10, MK_RBUTTON);
    EXPECT_EQ(doc.layerAt(0)->role(), LayerRoleBackground);
    EXPECT_EQ(pixel(list(), 100, 6), 0xcddfbcu);  // the role band
}

TEST_F(LayerWindowTest, SettingsDialogCutsTheNameAndConvertsOpacityAndColour)
{
    // Runs while the dialog is open. The name of 40 characters is cut to 31, 100 percent becomes
    // opacity 128, and 10, 20 and 300 give 0x0a, 0x14 and 0xff, the last held at 255.
    modal.fill = [](WindowHandle d) {
        setDlgItemText(d, lsName, "0123456789012345678901234567890123456789");
        setDlgItemText(d, lsOpacity, "100");
        setDlgItemText(d, lsRedEdit, "10");
        setDlgItemText(d, lsGreenEdit, "20");
        setDlgItemText(d, lsBlueEdit, "300");  // clamped
    };
    doc.current->opacity = 64;
    press(layerCmdSettings);
    EXPECT_STREQ(doc.current->name, "0123456789012345678901234567890");
    EXPECT_EQ(doc.current->opacity, 128);
    EXPECT_EQ(doc.current->colour, 0x0a14ffu);
    // Several properties change, but the canvas is refreshed once for the whole dialog.
    EXPECT_EQ(observer.canvasRefreshes, 1);

    modal.button = IDCANCEL;
    // An unchanged opacity would also be seen if no dialog opened, so the runs are counted.
    int runs = 0;
    modal.fill = [&runs](WindowHandle d) {
        ++runs;
        setDlgItemText(d, lsOpacity, "0");
    };
    press(layerCmdSettings);
    EXPECT_EQ(doc.current->opacity, 128);
    // A double click on a row opens it too.
    simulateMouse(list(), WM_LBUTTONDBLCLK, 100, 10, MK_LBUTTON);
    simulateMouse(list(), WM_LBUTTONUP, 100, 10, 0);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(doc.current->opacity, 128);
}

TEST_F(LayerWindowTest, PickerAndPaletteDriveTheColour)
{
    settings.Palette[9] = 0x203040;
    uint32_t fromPicker = 0;
    modal.fill = [&](WindowHandle d) {
        WindowHandle picker = getDlgItem(d, lsPicker);
        WinRect c;
        getClientRect(picker, &c);
        // The square takes the shorter side of the picker and the hue bar stands to its right, so
        // a click 12 pixels past the square's edge lands on the bar.
        const int side = std::min(c.width(), c.height());
        // The hue bar's top row is red; the square's top-right corner is full saturation and value.
        simulateMouse(picker, WM_LBUTTONDOWN, side + 12, 0, MK_LBUTTON);
        simulateMouse(picker, WM_LBUTTONUP, side + 12, 0, 0);
        simulateMouse(picker, WM_LBUTTONDOWN, side - 1, 0, MK_LBUTTON);
        simulateMouse(picker, WM_LBUTTONUP, side - 1, 0, 0);
        bool ok = false;
        fromPicker = static_cast<uint32_t>(getDlgItemInt(d, lsRedEdit, &ok, false) << 16) |
                     static_cast<uint32_t>(getDlgItemInt(d, lsGreenEdit, &ok, false) << 8) |
                     static_cast<uint32_t>(getDlgItemInt(d, lsBlueEdit, &ok, false));
        // Right click stores the colour into cell 0; left click on cell 9 takes that colour.
        WindowHandle cells = getDlgItem(d, lsPalette);
        getClientRect(cells, &c);
        // Red is stored before cell 9 is taken, so cell 0 keeps red while the layer ends up with
        // 0x203040.
        simulateMouse(cells, WM_RBUTTONDOWN, 1, 1, MK_RBUTTON);
        simulateMouse(cells, WM_RBUTTONUP, 1, 1, 0);
        // With eight cells across and two down, 3/16 of the width is the middle of column 1 and
        // 3/4 of the height the middle of row 1: cell 1 * 8 + 1 = 9.
        simulateMouse(cells, WM_LBUTTONDOWN, c.width() * 3 / 16, c.height() * 3 / 4, MK_LBUTTON);
        simulateMouse(cells, WM_LBUTTONUP, c.width() * 3 / 16, c.height() * 3 / 4, 0);
    };
    press(layerCmdSettings);
    EXPECT_EQ(fromPicker, 0xff0000u);
    EXPECT_EQ(settings.Palette[0], 0xff0000u);
    EXPECT_EQ(doc.current->colour, 0x203040u);
}

// Black palette cells (the default) are still sixteen cells: each has its frame and a gap of the
// face colour between it and the next.
TEST_F(LayerWindowTest, PaletteCellsStayApartWhenTheyShareAColour)
{
    settings.Palette[9] = 0x203040;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    modal.fill = [&](WindowHandle d) {
        WindowHandle cells = getDlgItem(d, lsPalette);
        invalidateRect(cells, nullptr, true);
        updateWindow(cells);
        grabClientPixels(cells, &px, &w, &h);
    };
    modal.button = IDCANCEL;
    press(layerCmdSettings);
    ASSERT_GT(w, 16);
    ASSERT_GT(h, 4);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)] & 0xffffff; };
    const int cols = PaletteCells::kColumns, rows = PaletteCells::kRows;
    for (int i = 0; i < cols * rows; ++i) {
        const int col = i % cols, row = i / cols;
        // Integer division makes one cell's right edge the next one's left, with nothing between.
        // With eight columns and a width of 100, column 0 spans 0 to 11 and column 1 spans 12 to
        // 24, so widths may differ by one.
        const int left = col * w / cols, right = (col + 1) * w / cols;
        const int top = row * h / rows, bottom = (row + 1) * h / rows;
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        EXPECT_EQ(at(cx, cy), settings.Palette[i] & 0xffffff) << i;
        // The cell's own edge is not ink: neighbours never run together.
        EXPECT_NE(at(left, cy), 0u) << i;
        EXPECT_NE(at(right - 1, cy), 0u) << i;
        EXPECT_NE(at(cx, top), 0u) << i;
        EXPECT_NE(at(cx, bottom - 1), 0u) << i;
        EXPECT_EQ(at(left + PaletteCells::kCellGap, cy), 0u) << i;  // the frame
    }
}

// Hue is in degrees; saturation and value run to 255. The six full colours sit 60 degrees apart;
// 30 falls in the middle of a sector, where half of 255, 127.5, comes out as 0x80.
TEST(ColourHsv, ConversionsOfTheSixSectors)
{
    struct Case {
        int h, s, v;
        uint32_t rgb;
    };
    const Case cases[] = {{0, 255, 255, 0xff0000},   {60, 255, 255, 0xffff00},  {120, 255, 255, 0x00ff00},
                          {180, 255, 255, 0x00ffff}, {240, 255, 255, 0x0000ff}, {300, 255, 255, 0xff00ff},
                          {30, 255, 255, 0xff8000},  {200, 0, 90, 0x5a5a5a},    {0, 0, 0, 0x000000}};
    for (const Case& c : cases) {
        EXPECT_EQ(hsvToRgb(c.h, c.s, c.v), c.rgb) << c.h << " " << c.s << " " << c.v;
        const Hsv back = rgbToHsv(c.rgb);
        EXPECT_EQ(back.v, c.v);
        EXPECT_EQ(back.s, c.s);
        // A grey has no hue, so the 200 in the table cannot come back. Elsewhere rounding may
        // shift it: 0xff8000 gives 60 * 128 / 255 = 30.1.
        if (c.s) {
            EXPECT_NEAR(back.h, c.h, 1);
        }
    }
}

struct LayerFilesTest : LayerWindowTest {
    std::filesystem::path dir;
    void SetUp() override
    {
        LayerWindowTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("layer_files_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        LayerWindowTest::TearDown();
    }
};

TEST_F(LayerFilesTest, SavedLayerReadsBackAndLoadsAsALayerNamedAfterTheFile)
{
    doc.current->colour = 0x336699;
    // Column 5 of row 7 is read back as pixel (5, 7). The plane's value becomes the picture's
    // alpha and the layer's colour its RGB, so an untouched point has alpha 0.
    doc.current->plane.row(7)[5] = 200;
    // 40 characters before the extension, to see the name cut to 31 when the file is loaded as a
    // layer.
    const std::string path = (dir / "0123456789012345678901234567890123456789.png").string();
    // Menu, "ファイルに保存", the save dialog answered with the path.
    modal.filePath = path;
    // modal.filePath stays set, so the open dialog further down is answered with the same file.
    setMenuAutoChoice(layerCmdSaveFile);
    press(layerCmdMenu);
    ASSERT_TRUE(std::filesystem::exists(path));
    Image32 back;
    bool alpha = false;
    ASSERT_TRUE(loadPicture(path, back, alpha));
    EXPECT_TRUE(alpha);
    EXPECT_EQ(back.pixelAt(5, 7), (200u << 24) | 0x336699u);
    EXPECT_EQ(back.pixelAt(0, 0) >> 24, 0u);

    const int undo = doc.history.undoCount();
    const char* paths[1] = {path.c_str()};
    simulateFileDrop(window.hwnd, paths, 1, Point{20, 40});
    processPendingMessages();
    ASSERT_EQ(doc.layerCount(), 2);
    EXPECT_EQ(doc.currentIndex, 0);
    EXPECT_STREQ(doc.current->name, "0123456789012345678901234567890");
    EXPECT_EQ(doc.current->colour, 0x336699u);
    EXPECT_EQ(doc.current->plane.at(5, 7), 200);
    EXPECT_EQ(doc.history.undoCount(), undo + 1);

    // "ファイルから読込" through the open dialog; a dropped file while a selection floats is ignored.
    setMenuAutoChoice(layerCmdLoadFile);
    press(layerCmdMenu);
    EXPECT_EQ(doc.layerCount(), 3);
    shell.floating = true;
    simulateFileDrop(window.hwnd, paths, 1, Point{20, 40});
    processPendingMessages();
    EXPECT_EQ(doc.layerCount(), 3);
    shell.floating = false;

    EXPECT_FALSE(window.loadLayerFile((dir / "missing.png").string()));
    // One box in total, from the missing file: the drop ignored above showed none.
    EXPECT_EQ(modal.messageBoxes, 1);
    EXPECT_EQ(modal.lastText, "画像の読み込みに失敗");
    EXPECT_EQ(doc.layerCount(), 3);
}

}  // namespace
