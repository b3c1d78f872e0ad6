// Start-up placement rules of the window table: the default places beside the main window, saved
// geometry, and the rule that keeps a window on the virtual screen.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/window_table.h"
#include "toolkit/screen_placement.h"

namespace {

TEST(WindowTable, DefaultPlacesBesideTheMainWindow)
{
    const WindowPlacementRecord none;
    const WinRect main{100, 50, 800, 600};
    const struct {
        PlacedWindow window;
        WinRect expected;  // the current size is 120 x 90
    } cases[] = {
        {PlacedWindow::control, {530, 105, 650, 195}},    {PlacedWindow::layer, {110, 330, 230, 570}},
        {PlacedWindow::preview, {107, 110, 257, 260}},    {PlacedWindow::imageView, {150, 110, 300, 260}},
        {PlacedWindow::info, {107, 200, 227, 290}},       {PlacedWindow::sizeList, {107, 170, 257, 320}},
        {PlacedWindow::textDialog, {200, 150, 320, 240}},
    };
    for (const auto& c : cases) {
        const WinRect r = placementTarget(placementEntry(c.window), none, main, 120, 90);
        EXPECT_EQ(r.left, c.expected.left) << static_cast<int>(c.window);
        EXPECT_EQ(r.top, c.expected.top) << static_cast<int>(c.window);
        EXPECT_EQ(r.right, c.expected.right) << static_cast<int>(c.window);
        EXPECT_EQ(r.bottom, c.expected.bottom) << static_cast<int>(c.window);
    }
}

TEST(WindowTable, SavedGeometryAndItsUnusedFields)
{
    WindowPlacementRecord saved;
    const WinRect main{0, 0, 700, 550};
    saved.PrevWinLeft = 10;
    saved.PrevWinTop = 20;
    saved.PrevWinRight = 210;
    saved.PrevWinBottom = 320;
    WinRect r = placementTarget(placementEntry(PlacedWindow::preview), saved, main, 1, 1);
    EXPECT_EQ(r.width(), 200);
    EXPECT_EQ(r.height(), 300);
    // Only the first field selects the default: a saved top with a missing left is not used.
    saved.ImgVWinTop = 5;
    r = placementTarget(placementEntry(PlacedWindow::imageView), saved, main, 1, 1);
    EXPECT_EQ(r.top, 60);
    // The layer window keeps its width; a saved height below its minimum is raised.
    saved.LayerWinX = 30;
    saved.LayerWinY = 40;
    saved.LayerWinH = 50;
    r = placementTarget(placementEntry(PlacedWindow::layer), saved, main, 180, 300);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.width(), 180);
    EXPECT_EQ(r.height(), 200);
    // Stored back, a rectangle keeps its corners and the layer window its height.
    WindowPlacementRecord out;
    storePlacement(placementEntry(PlacedWindow::sizeList), WinRect{1, 2, 3, 4}, out);
    EXPECT_EQ(out.SListWinLeft, 1);
    EXPECT_EQ(out.SListWinBottom, 4);
    storePlacement(placementEntry(PlacedWindow::layer), WinRect{5, 6, 100, 306}, out);
    EXPECT_EQ(out.LayerWinH, 300);
    EXPECT_EQ(paletteEntryForCommand(cmdPreviewWindow)->window, PlacedWindow::preview);
    EXPECT_EQ(paletteEntryForCommand(cmdHideAll), nullptr);
}

TEST(WindowTable, OnScreenRule)
{
    // Two monitors side by side, the left one at negative coordinates.
    const WinRect v{-1280, 0, 1920, 1080};
    const struct {
        WinRect in;
        int left, top;
    } cases[] = {
        {{-5000, -300, -4800, -100}, -1280, 0},  // on a monitor that is gone
        {{1900, 1000, 2050, 1150}, 1770, 930},   // beyond the right and bottom edges
        {{100, 100, 250, 250}, 100, 100},        // inside: unchanged
        {{-2000, 50, 2000, 250}, -1280, 50},     // wider than the screen: aligned left
        {{1000, 900, 4200, 1980}, -1280, 0},     // exactly the screen's size, beyond its far edges
    };
    for (const auto& c : cases) {
        const WinRect r = keepRectOnScreen(c.in, v);
        EXPECT_EQ(r.left, c.left) << c.in.left;
        EXPECT_EQ(r.top, c.top) << c.in.left;
        EXPECT_EQ(r.width(), c.in.width());
        EXPECT_EQ(r.height(), c.in.height());
    }
}

}  // namespace
