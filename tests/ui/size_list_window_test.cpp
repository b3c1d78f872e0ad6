// The size list window: picks, edits through the mouse and the menu, drawing, and the file.
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "palette_fixture.h"
#include "platform/menu.h"
#include "ui/size_list_cells.h"
#include "ui/size_list_window.h"

namespace {

// The virtual key code of Alt.
constexpr unsigned kVkAlt = 0x12;

// Three entries cover the three kinds: size only, density only and both. A zero means that the
// entry doesn't carry that value.
struct SizeListTest : PaletteFixture {
    SizeListWindow window{model, shell};
    void SetUp() override
    {
        PaletteFixture::SetUp();
        sizes.append(25, 0);    // size only
        sizes.append(0, 77);    // density only
        sizes.append(120, 40);  // both
        // The appends above are setup, so the flag is cleared and later reports only what the test
        // itself changes.
        sizes.setModified(false);
        ASSERT_TRUE(window.create(nullptr));
        moveWindow(window.hwnd, 10, 10, 200, 150, true);
        showWindow(window.hwnd, SW_SHOWNA);
        window.rebuild();
        processPendingMessages();
        // Both values differ from those in the entries, so a value that was applied can be told
        // from one that was left alone.
        slots.working.size = 80;
        slots.working.density = 90;
    }
    // Client point of cell i.
    Point cellPoint(int i) const
    {
        // The point lies 10 pixels inside the cell on both axes. It holds for an unscrolled grid
        // only, since the first visible row isn't taken into account.
        return Point{(i % window.grid.columns) * kSizeCellWidth + 10,
                     (i / window.grid.columns) * kSizeCellHeight + 10};
    }
    void click(int i, unsigned keys = 0)
    {
        const Point p = cellPoint(i);
        simulateMouse(window.hwnd, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON | keys);
        simulateMouse(window.hwnd, WM_LBUTTONUP, p.x, p.y, keys);
    }
};

TEST_F(SizeListTest, ClicksApplyOnlyWhatTheEntryCarries)
{
    click(1);
    // Entry 1 has no size, so the working size of 80 survives and only the density changes.
    EXPECT_EQ(slots.working.size, 80);
    EXPECT_EQ(slots.working.density, 77);
    click(0);
    EXPECT_EQ(slots.working.size, 25);
    // The density is still the 77 from the click before, since entry 0 carries only a size.
    EXPECT_EQ(slots.working.density, 77);
    click(2);
    EXPECT_EQ(slots.working.size, 120);
    EXPECT_EQ(slots.working.density, 40);
    // One notification for each of the three picks, including those that changed a single value.
    EXPECT_EQ(shell.brushChanges, 3);
    // Picking reads the list and must not mark it as changed.
    EXPECT_FALSE(sizes.modified());
    EXPECT_EQ(window.mouse(), SizeListWindow::Mouse::none);
}

TEST_F(SizeListTest, ShiftReplacesAltDeletesAndTheMenuAppendsAndInserts)
{
    click(0, MK_SHIFT);  // replace: the size-only entry takes the working size
    // The density stays 0 although the working density is 90: replacing keeps the kind of the
    // entry.
    EXPECT_EQ(sizes.item(0), makeSizeListItem(80, 0));
    // Mouse messages have no flag for Alt, so the key itself is held down around the click.
    simulateKey(window.hwnd, kVkAlt, true, false, false, true, nullptr);
    click(1);
    simulateKey(window.hwnd, kVkAlt, false, false, false, false, nullptr);
    ASSERT_EQ(sizes.count(), 2);
    // The entry that was last has moved up from index 2 into the gap.
    EXPECT_EQ(sizes.item(1), makeSizeListItem(120, 40));

    // Right click on empty space: append size and density.
    setMenuAutoChoice(sizeCmdAppendBoth);
    // At y 140 the pointer is well below the few entries, so the click hits no cell.
    simulateMouse(window.hwnd, WM_RBUTTONDOWN, 5, 140, MK_RBUTTON);
    ASSERT_EQ(sizes.count(), 3);
    // The working values are still 80 and 90, so the Shift and Alt clicks didn't apply an entry to
    // the brush.
    EXPECT_EQ(sizes.item(2), makeSizeListItem(80, 90));
    // Inserting needs a cell: on empty space nothing happens.
    setMenuAutoChoice(sizeCmdInsertDensity);
    simulateMouse(window.hwnd, WM_RBUTTONDOWN, 5, 140, MK_RBUTTON);
    EXPECT_EQ(sizes.count(), 3);
    const Point p = cellPoint(0);
    setMenuAutoChoice(sizeCmdInsertDensity);
    simulateMouse(window.hwnd, WM_RBUTTONDOWN, p.x, p.y, MK_RBUTTON);
    ASSERT_EQ(sizes.count(), 4);
    // The new entry goes in front of the clicked cell and takes its index. It carries the working
    // density of 90 and no size.
    EXPECT_EQ(sizes.item(0), makeSizeListItem(0, 90));
    EXPECT_EQ(window.mouse(), SizeListWindow::Mouse::none);
    EXPECT_TRUE(sizes.modified());

    // The edits persist in slist.dat.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("slist_" + std::to_string(::getpid()) + ".dat")).string();
    ASSERT_TRUE(sizes.save(file));
    SizeList back;
    ASSERT_TRUE(back.load(file));
    // Removed before the comparisons, so a mismatch doesn't leave the file behind.
    std::filesystem::remove(file);
    ASSERT_EQ(back.count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.item(i), sizes.item(i));
}

// The rows of the glyph drawn at (x, y) in the buffer, as bits 5..0 like the glyph table.
std::vector<int> glyphRows(const std::vector<uint32_t>& px, int stride, int x, int y, uint32_t colour)
{
    std::vector<int> rows;
    for (int r = 0; r < 8; ++r) {
        int bits = 0;
        // Column 0 gives 32 and column 5 gives 1, so ink in columns 1 and 5 reads as 16 + 1 = 17.
        // The top byte of the pixel is ignored.
        for (int c = 0; c < 6; ++c)
            if ((px[static_cast<size_t>((y + r) * stride + x + c)] & 0xffffff) == colour) bits |= 0x20 >> c;
        rows.push_back(bits);
    }
    return rows;
}

TEST(SizeGridDrawing, SizesWithOneDecimalAndDensitiesRightAligned)
{
    const std::vector<int> zero{14, 17, 17, 17, 17, 17, 17, 14}, one{4, 12, 4, 4, 4, 4, 4, 4},
        five{30, 16, 16, 30, 17, 1, 17, 14}, nine{14, 17, 17, 17, 15, 1, 17, 14},
        point{0, 0, 0, 0, 0, 0, 0, 4}, blank(8, 0), marker{4, 4, 10, 10, 14, 17, 17, 17},
        seven{31, 17, 2, 2, 4, 4, 4, 4};
    SizeList list;
    // Sizes are in tenths: 5 is drawn as 0.5, 1000 as 100.0 and 95 as 9.5.
    list.append(5, 0);
    list.append(1000, 0);
    list.append(95, 0);
    list.append(0, 7);
    SizeGrid grid;
    grid.columns = 4;
    const int w = 160, h = 30;
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    paintSizeGrid(px.data(), w, w, h, list, grid, -1);
    const uint32_t ink = 0x000000, density = 0x3c00ff;
    // Cells are 39 pixels apart and the text starts at (5, 4) in the first, so the last digit in
    // cell 2 is read from x = 5 + 78 + 24 = 107.
    auto at = [&](int cell, int dx, int dy, uint32_t c) {
        return glyphRows(px, w, 5 + 39 * cell + dx, 4 + dy, c);
    };
    // Characters are 6 pixels wide and end at a fixed place: tenths at 24, point at 18, units at
    // 12, tens at 6, hundreds at 0.
    EXPECT_EQ(at(0, 24, 0, ink), five);  // 0.5
    EXPECT_EQ(at(0, 18, 0, ink), point);
    EXPECT_EQ(at(0, 12, 0, ink), zero);
    EXPECT_EQ(at(0, 6, 0, ink), blank);
    EXPECT_EQ(at(1, 24, 0, ink), zero);  // 100.0
    EXPECT_EQ(at(1, 12, 0, ink), zero);
    EXPECT_EQ(at(1, 6, 0, ink), zero);
    EXPECT_EQ(at(1, 0, 0, ink), one);
    EXPECT_EQ(at(2, 24, 0, ink), five);  // 9.5
    EXPECT_EQ(at(2, 12, 0, ink), nine);
    // The density has a line of its own, 11 pixels below the size, and its own colour.
    EXPECT_EQ(at(3, 0, 11, density), marker);  // density 7: marker and units only
    EXPECT_EQ(at(3, 24, 11, density), seven);
    EXPECT_EQ(at(3, 18, 11, density), blank);
    EXPECT_EQ(at(3, 24, 0, ink), blank);                                    // no size
    // Cell 0 shows 0.5, so its hundreds place is empty and the box colour shows through at this
    // pixel.
    EXPECT_EQ(px[static_cast<size_t>(5 * w + 5)] & 0xffffff, 0xe8e8fcu);    // the box
    EXPECT_EQ(px[0] & 0xffffff, 0x000000u);                                 // the outline
    EXPECT_EQ(px[static_cast<size_t>(5 * w + 158)] & 0xffffff, 0x808080u);  // beyond the cells
}

TEST(SizeGridLayout, ColumnsAndHitTest)
{
    // Even a window narrower than one cell gets a column, which keeps divisions by the column
    // count valid.
    EXPECT_EQ(SizeGrid::columnsFor(1), 1);
    // Cells take 39 pixels and one more is needed at the end: 79 = 2 * 39 + 1 and 118 = 3 * 39 +
    // 1.
    EXPECT_EQ(SizeGrid::columnsFor(79), 2);
    EXPECT_EQ(SizeGrid::columnsFor(118), 3);
    SizeGrid g;
    g.columns = 3;
    g.firstRow = 1;
    // x 40 is in column 1 and y 3 in the top visible row, which is row 1 after scrolling: 1 * 3 +
    // 1 = 4.
    EXPECT_EQ(g.hitTest(40, 3, 10), 4);
    EXPECT_EQ(g.hitTest(116, 30, 10), 8);
    EXPECT_EQ(g.hitTest(116, 60, 10), -1);  // index 11 beyond the count
    // x 117 = 3 * 39 is just past the last column. Without a column check it would come out as 1 *
    // 3 + 3 = 6, the first cell of the next row.
    EXPECT_EQ(g.hitTest(117, 3, 10), -1);   // column 3
}

}  // namespace
