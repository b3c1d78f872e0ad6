/*
 * Shows the size list as a scrolling grid whose cells set the working brush's size and density,
 * and edits that list by modified clicks or a right-click menu. A press marks a cell in pressed_
 * and records in mouse_ what is under way; the release or the closing menu resets both before
 * runCommand changes the list. List edits and size changes go through rebuild, which refits
 * columns and scrolling and then calls redraw, while a changed pressed cell or scroll position
 * needs redraw alone. Painting only copies the back buffer that redraw filled.
 */
#include "ui/size_list_window.h"

#include <algorithm>
#include <vector>

#include "paint/brush_slots.h"
#include "paint/brush_state.h"
#include "platform/menu.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/alt_substitute.h"
#include "settings/app_settings.h"
#include "settings/size_list.h"
#include "toolkit/dialog_helpers.h"

namespace {
const char* const kSizeListClass = "SizeList";
constexpr int kBufferStep = 100;
constexpr int kMinTrackW = 80, kMinTrackH = 60;

int roundUp(int v)
{
    // Rounds up to a multiple of 100 and gives at least 100: 0 becomes 100, 100 stays and 101
    // becomes 200. Small steps of a resize therefore seldom need a new surface.
    return std::max(kBufferStep, (v + kBufferStep - 1) / kBufferStep * kBufferStep);
}

bool held(unsigned vk)
{
    // The high bit of the key state means the key is down; the low bit is only the toggle state.
    return (getKeyState(vk) & 0x8000) != 0;
}
}  // namespace

SizeListWindow::~SizeListWindow()
{
    if (buffer_) deleteMemorySurface(buffer_);
}

bool SizeListWindow::create(WindowHandle owner)
{
    static bool registered = false;
    // The class is registered once for all instances; after a failure the flag stays false, so the
    // next call tries again.
    if (!registered)
        registered = registerWindowClass(kSizeListClass, nullptr, nullptr, nullptr, -1, nullptr, 0);
    if (!registered) return false;
    return createWindowFor(this, WS_EX_TOOLWINDOW, kSizeListClass, "ｻｲｽﾞﾘｽﾄ (右ｸﾘｯｸ:ﾒﾆｭｰ)",
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL, 0, 0, 150, 150,
                           owner, nullptr);
}

int SizeListWindow::preFilter(unsigned message, WParam, LParam l, LResult*)
{
    return limitTrackSize(message, l, kMinTrackW, kMinTrackH);
}

bool SizeListWindow::ensureBuffer(int w, int h)
{
    if (buffer_ && w <= bufferW_ && h <= bufferH_) return true;
    // Neither side ever shrinks, so growing in width keeps the height already reached.
    const int nw = std::max(roundUp(w), bufferW_), nh = std::max(roundUp(h), bufferH_);
    // The new surface is made before the old one is deleted, so a failure leaves the old buffer
    // and its sizes valid.
    SurfaceHandle s = createMemorySurface(nw, nh);
    if (!s) return false;
    if (buffer_) deleteMemorySurface(buffer_);
    buffer_ = s;
    bufferW_ = nw;
    bufferH_ = nh;
    return true;
}

void SizeListWindow::redraw()
{
    if (!hwnd) return;
    WinRect c;
    getClientRect(hwnd, &c);
    if (!ensureBuffer(c.width(), c.height())) return;
    // The grid is painted pixel by pixel at its own size, then put into the (scaled) buffer.
    std::vector<uint32_t> px(static_cast<size_t>(bufferW_) * static_cast<size_t>(bufferH_));
    paintSizeGrid(px.data(), bufferW_, bufferW_, bufferH_, model.sizes, grid, pressed_);
    memorySurfacePut(buffer_, 0, 0, bufferW_, bufferH_, px.data(), bufferW_);
    // No background erase is asked for, as onPaint covers the client area itself.
    invalidateRect(hwnd, nullptr, false);
}

void SizeListWindow::rebuild()
{
    if (!hwnd) return;
    WinRect c;
    getClientRect(hwnd, &c);
    grid.columns = SizeGrid::columnsFor(c.width());
    const int rows = grid.rowCount(model.sizes.count());
    // Only whole rows count as a page. With 20 items, a client 150 wide and 150 high gives 3
    // columns, 7 rows and a page of 6, so firstRow may be 0 or 1. The max calls keep the limits
    // valid for an empty list or a client lower than one cell.
    const int page = c.height() / kSizeCellHeight;
    setScrollRange(hwnd, SB_VERT, 0, std::max(0, rows - 1), static_cast<uint32_t>(std::max(1, page)), true);
    grid.firstRow = std::clamp(grid.firstRow, 0, std::max(0, rows - std::max(1, page)));
    setScrollPos(hwnd, SB_VERT, grid.firstRow, true);
    redraw();
}

int SizeListWindow::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    WinRect c;
    getClientRect(hwnd, &c);
    blitBackBuffer(s, c, buffer_, bufferW_, bufferH_, kSizeListBackground);
    endPaint(hwnd, &ps);
    return 1;
}

int SizeListWindow::onSize(unsigned type, int, int)
{
    if (type != SIZE_MINIMIZED && shell.placementDone()) rebuild();
    return 1;
}

int SizeListWindow::onVScroll(unsigned code, unsigned position, WindowHandle scrollBar)
{
    const int p = scrollTo(ScrollBarRef{hwnd, SB_VERT}, code, static_cast<int>(position), scrollBar);
    // A negative result leaves the grid where it is.
    if (p >= 0 && p != grid.firstRow) {
        grid.firstRow = p;
        redraw();
    }
    return 1;
}

void SizeListWindow::apply(int cell)
{
    // An item may carry a diameter, a density or both; the part it lacks leaves the working
    // brush's value unchanged. The clamps also keep the values within the narrower field types.
    const SizeListItem item = model.sizes.item(cell);
    BrushEntry& working = model.brushes.slots.working;
    if (sizeItemHasDiameter(item))
        working.size = static_cast<uint16_t>(std::clamp(sizeItemDiameter(item), 5, 1000));
    if (sizeItemHasDensity(item))
        working.density = static_cast<uint8_t>(std::clamp(sizeItemDensity(item), 1, 255));
    shell.brushChanged();
}

int SizeListWindow::onLButtonDown(unsigned keys, int x, int y)
{
    if (mouse_ != Mouse::none) return 1;
    const int cell = grid.hitTest(x, y, model.sizes.count());
    if (cell < 0) return 1;
    // Alt wins over Shift. Deleting and replacing wait for the button's release, while a plain
    // click changes the brush at once.
    if (altRoleNow(model.settings.AltSubstitute, held).held) {
        mouse_ = Mouse::deleting;
    } else if (keys & MK_SHIFT) {
        mouse_ = Mouse::replacing;
    } else {
        apply(cell);
        mouse_ = Mouse::applying;
    }
    pressed_ = cell;
    redraw();
    setCapture(hwnd);
    return 1;
}

int SizeListWindow::onLButtonUp(unsigned, int, int)
{
    // State is copied and cleared before the capture is released, because releaseCapture sends the
    // capture change at once and onCaptureChanged would otherwise treat it as a cancelled press.
    // The command acts on the cell pressed, wherever the pointer is by now.
    const Mouse was = mouse_;
    const int cell = pressed_;
    mouse_ = Mouse::none;
    pressed_ = -1;
    if (getCapture() == hwnd) releaseCapture();
    if (was == Mouse::deleting)
        runCommand(sizeCmdDelete, cell);
    else if (was == Mouse::replacing)
        runCommand(sizeCmdReplace, cell);
    else
        redraw();
    if (was != Mouse::none) shell.releaseKeyboard(hwnd);
    return 1;
}

int SizeListWindow::onCaptureChanged(WindowHandle gaining)
{
    // Losing the capture drops a pending delete or replace without running it; a brush change
    // already applied stays. An open menu is exempt, since onRButtonDown resets that state itself.
    if (gaining != hwnd && mouse_ != Mouse::none && mouse_ != Mouse::menuOpen) {
        mouse_ = Mouse::none;
        pressed_ = -1;
        redraw();
    }
    return 0;
}

int SizeListWindow::onRButtonDown(unsigned, int x, int y)
{
    if (mouse_ != Mouse::none) return 1;
    const int cell = grid.hitTest(x, y, model.sizes.count());
    mouse_ = Mouse::menuOpen;
    pressed_ = cell;
    redraw();
    // Paints the pressed cell now, before the menu's own message loop takes over.
    updateWindow(hwnd);
    // Off the cells only appending is offered; the entries that need a cell are grayed.
    const uint32_t onCell = cell >= 0 ? MF_ENABLED : MF_GRAYED;
    MenuHandle add = createPopupMenu();
    appendMenu(add, MF_STRING, sizeCmdAppendBoth, "サイズ+濃度");
    appendMenu(add, MF_STRING, sizeCmdAppendSize, "サイズのみ");
    appendMenu(add, MF_STRING, sizeCmdAppendDensity, "濃度のみ");
    MenuHandle insert = createPopupMenu();
    appendMenu(insert, MF_STRING, sizeCmdInsertBoth, "サイズ+濃度");
    appendMenu(insert, MF_STRING, sizeCmdInsertSize, "サイズのみ");
    appendMenu(insert, MF_STRING, sizeCmdInsertDensity, "濃度のみ");
    MenuHandle menu = createPopupMenu();
    appendMenu(menu, MF_POPUP, reinterpret_cast<uintptr_t>(add), "追加");
    appendMenu(menu, MF_POPUP | onCell, reinterpret_cast<uintptr_t>(insert), "挿入");
    appendMenu(menu, MF_STRING | onCell, sizeCmdReplace, "置き換え\b(Shift+左ｸﾘｯｸ)");
    appendMenu(menu, MF_STRING | onCell, sizeCmdDelete, "削除\b(Alt+左ｸﾘｯｸ)");
    Point p{x, y};
    clientToScreen(hwnd, &p);
    const int cmd = trackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, hwnd);
    // Destroying the menu also destroys the two submenus attached to it.
    destroyMenu(menu);
    mouse_ = Mouse::none;
    pressed_ = -1;
    // Zero means the menu was dismissed, so only the pressed look has to be cleared.
    if (cmd)
        runCommand(cmd, cell);
    else
        redraw();
    shell.releaseKeyboard(hwnd);
    return 1;
}

void SizeListWindow::runCommand(int id, int cell)
{
    SizeList& list = model.sizes;
    const BrushEntry& w = model.brushes.slots.working;
    const int size = w.size, density = w.density;
    // Checked again here because cell is −1 when the menu was opened beside the cells.
    const bool onCell = cell >= 0 && cell < list.count();
    switch (id) {
        case sizeCmdAppendBoth:
            list.append(size, density);
            break;
        case sizeCmdAppendSize:
            // A 0 is passed for the part the new item leaves out.
            list.append(size, 0);
            break;
        case sizeCmdAppendDensity:
            list.append(0, density);
            break;
        case sizeCmdInsertBoth:
            if (onCell) list.insert(cell, size, density);
            break;
        case sizeCmdInsertSize:
            if (onCell) list.insert(cell, size, 0);
            break;
        case sizeCmdInsertDensity:
            if (onCell) list.insert(cell, 0, density);
            break;
        case sizeCmdReplace:
            // Replacing writes both values, even over an item that held only one.
            if (onCell) list.replace(cell, size, density);
            break;
        case sizeCmdDelete:
            if (onCell) list.remove(cell);
            break;
        default:
            return;
    }
    // Runs even when no valid cell was given, and the mouse handlers rely on its redraw to clear
    // the pressed look.
    rebuild();
}
