/*
 * Draws the brush list as a grid of two rows filled column by column, and turns mouse positions
 * back into entries. Painting and hit testing share firstIndex and the cell sizes, so both must
 * keep the same layout formula. The view borrows the brush list and the slots through attach and
 * changes neither. Clicks are only reported through onPick, and a change made elsewhere needs a
 * call of redraw() to show.
 */
#include "ui/brush_list_view.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "paint/brush_entry.h"
#include "paint/brush_slots.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {
constexpr uint32_t kListBackground = 0xefeff9;
constexpr uint32_t kPenAndEraser = 0xf4cede;
constexpr uint32_t kPen = 0xdbf1df;
constexpr uint32_t kEraser = 0xf8ddc3;
constexpr uint32_t kBoxBorder = 0x303072;
constexpr uint32_t kNameColour = 0x303072;
}  // namespace

uint32_t brushCellFill(int index, const BrushSlots& slots)
{
    // One brush can sit in both slots at once, and that case has its own colour, so it is tested
    // before the single ones.
    const bool pen = index == slots.penIndex, eraser = index == slots.eraserIndex;
    return pen && eraser ? kPenAndEraser : pen ? kPen : eraser ? kEraser : kListBackground;
}

int firstIndexShowing(int firstIndex, int index)
{
    // Six entries are visible, two for each of the three columns; while index is among them the
    // list does not move.
    if (index >= firstIndex && index < firstIndex + 2 * kBrushListVisibleColumns) return firstIndex;
    // Halving and doubling keeps the result even, so a column is never split: index 9 scrolls to
    // 8. The limit keeps the last columns filled: index 31 gives min(15, 13) * 2 = 26, which shows
    // 26 to 31.
    return std::min(index / 2, kBrushListMaxFirst / 2) * 2;
}

bool BrushListView::attach(WindowHandle dialog, int id, BrushList& list, BrushSlots& s)
{
    // Only the addresses are kept, so the list and the slots must outlive the view. They are set
    // before the control is attached, so that handlers called from then on find them.
    brushes = &list;
    slots = &s;
    return attachToControl(this, dialog, id);
}

int BrushListView::cellWidth() const
{
    WinRect c;
    getClientRect(hwnd, &c);
    // At least 1, because entryAt divides by it even when the control has no width.
    return std::max(1, c.width() / kBrushListVisibleColumns);
}

int BrushListView::cellHeight() const
{
    WinRect c;
    getClientRect(hwnd, &c);
    return std::max(1, c.height() / 2);
}

int BrushListView::entryAt(int x, int y) const
{
    // Needed because integer division rounds towards zero: x = -5 would otherwise land in the
    // first column.
    if (x < 0 || y < 0) return -1;
    // With cells of 40x20 and firstIndex 4, the point (90, 25) is in row 1 and column 2, which
    // gives 1 + 4 + 4 = 9.
    const int i = y / cellHeight() + 2 * (x / cellWidth()) + firstIndex;
    return i < kBrushCount ? i : -1;
}

void BrushListView::redraw()
{
    // The background is not erased first, since onPaint covers the whole client area itself;
    // erasing would only add flicker.
    invalidateRect(hwnd, nullptr, false);
}

int BrushListView::onPaint()
{
    PaintStruct ps;
    SurfaceHandle dc = beginPaint(hwnd, &ps);
    WinRect c;
    getClientRect(hwnd, &c);
    // Everything is drawn off screen and copied in one go. The minimum of 1 avoids asking for an
    // empty surface when the control has no size.
    SurfaceHandle m = createMemorySurface(std::max(1, c.width()), std::max(1, c.height()));
    // Without a surface or before attach nothing is drawn, but endPaint below still runs to match
    // beginPaint.
    if (m && brushes && slots) {
        surfaceFillRect(m, c, kListBackground);
        FontHandle old = surfaceSelectFont(m, defaultGuiFont());
        surfaceSetTransparentText(m, true);
        surfaceSetTextColour(m, kNameColour);
        const int cw = cellWidth(), ch = cellHeight();
        for (int col = 0; col < kBrushListVisibleColumns; ++col) {
            for (int row = 0; row < 2; ++row) {
                // The same column by column order as in entryAt; changing one without the other
                // would make clicks pick the wrong brush.
                const int i = firstIndex + 2 * col + row;
                if (i >= kBrushCount) continue;
                const int x = col * cw, y = row * ch;
                const uint32_t fill = brushCellFill(i, *slots);
                surfaceFillRect(m, WinRect{x + 1, y + 1, x + cw - 1, y + ch - 1}, fill);
                surfaceFrameRect(m, WinRect{x + 1, y + 1, x + cw - 1, y + ch - 1}, kBoxBorder);
                // The working entry has its outer frame in its own fill colour, so it stands out
                // by lacking the black line of the others.
                surfaceFrameRect(m, WinRect{x, y, x + cw, y + ch},
                                 i == slots->workingIndex ? fill : 0x000000);
                const BrushEntry& e = brushes->entries[i];
                // The name may fill its field without a closing zero, so its length is bounded
                // before the conversion.
                const std::string name = sjisToUi(std::string(e.name, strnlen(e.name, kBrushNameSize)));
                WinRect tr{x + 2, y + 2, x + cw - 1, y + ch - 1};
                // DT_NOPREFIX prints an & in a brush name as it is instead of underlining the next
                // letter.
                surfaceDrawText(m, name.c_str(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
        }
        // The earlier font goes back in before the surface is deleted.
        surfaceSelectFont(m, old);
        surfaceBlit(dc, 0, 0, c.width(), c.height(), m, 0, 0);
    }
    if (m) deleteMemorySurface(m);
    endPaint(hwnd, &ps);
    return 1;
}

int BrushListView::onLButtonDown(unsigned, int x, int y)
{
    const int i = entryAt(x, y);
    // The three mouse handlers differ only in the last argument. A press that hits no entry, or
    // comes while no callback is set, is swallowed without effect.
    if (i >= 0 && onPick) onPick(ctx, i, 0);
    return 1;
}

int BrushListView::onRButtonDown(unsigned, int x, int y)
{
    const int i = entryAt(x, y);
    if (i >= 0 && onPick) onPick(ctx, i, 1);
    return 1;
}

int BrushListView::onLButtonDblClk(unsigned, int x, int y)
{
    const int i = entryAt(x, y);
    if (i >= 0 && onPick) onPick(ctx, i, 2);
    return 1;
}
