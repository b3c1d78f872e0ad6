/*
 * Runs the tool window that lists the document's layers under a strip of buttons. Presses in the
 * list and commands from buttons and menus change the Document, and follow turns the reported
 * changes into scrolling and redrawing. Rows are drawn into an off-screen buffer that onPaint
 * copies to the window, so a changed row must be redrawn there before it can show. A press on a
 * row or an opacity bar takes the mouse capture and sets a drag mode, which lasts until the button
 * is released or the capture is lost. runCommand and file drops do nothing to the layers while a
 * selection floats.
 */
#include "ui/layer_window.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/layer.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/dialog_helpers.h"
#include "ui/layer_files.h"
#include "ui/layer_settings_dialog.h"
#include "ui/toolbar_art.h"

namespace {
const char* const kLayerWindowClass = "LayerWindow";
const char* const kLayerListClass = "LayerList";
const char* const kLayerCreateFailed = "ﾚｲﾔの作成に失敗";
const char* const kNotNow = "現在は実行できません";
const char* const kPictureFailed = "画像の読み込みに失敗";
const char* const kMemoryRefused = "メモリが不足しています";
constexpr int kToolbarId = 100;
constexpr int kListId = 101;
constexpr int kToolbarStrings = 20000;
constexpr int kOpenFilter = 20100;
constexpr int kSaveFilter = 20101;
constexpr int kIconSide = 13;
constexpr int kLayerButtonCount = 9;
// The modes of Document::showLayers.
constexpr int kHideEvery = 0, kShowEvery = 1, kShowCurrentOnly = 2;
constexpr int kMinHeight = 200;
constexpr int kDefaultHeight = 240;
constexpr uint32_t kInsertionLine = 0xff0000;
constexpr int kPaletteCell = 30, kPaletteCellHeight = 17;
constexpr int kRoleCount = 3;
// Indexed by role number, in the same order as the list in the settings dialog.
const char* const kRoleNames[kRoleCount] = {"フレーム（コマ）", "背景", "表示しない"};

bool registerClasses()
{
    static bool done = false;
    // Set once both registrations succeed, so a failed attempt is repeated on the next call.
    // CS_DBLCLKS is what makes the list receive double-click messages.
    if (!done)
        done = registerWindowClass(kLayerWindowClass, nullptr, nullptr, nullptr,
                                   static_cast<int32_t>(getSysColour(COLOR_BTNFACE)), nullptr, 0) &&
               registerWindowClass(kLayerListClass, nullptr, nullptr, nullptr, -1, nullptr, CS_DBLCLKS);
    return done;
}

// An arrow carrying a small rectangle (the reorder drag).
CursorHandle makeDragCursor()
{
    // Monochrome cursor masks hold one bit per pixel, 4 bytes per row of 32, with the leftmost
    // pixel in the highest bit. AND 1 with XOR 0, the starting state, leaves the screen unchanged.
    constexpr int kSide = 32, kRowBytes = 4;
    uint8_t andMask[kSide * kRowBytes], xorMask[kSide * kRowBytes];
    std::fill(std::begin(andMask), std::end(andMask), 0xff);
    std::fill(std::begin(xorMask), std::end(xorMask), 0x00);
    // Makes one pixel opaque by clearing its AND bit, then picks white or black with the XOR bit.
    // For (10, 2) that is byte 9, bit 0x20.
    auto set = [&](int x, int y, bool white) {
        const int i = y * kRowBytes + x / 8;
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        andMask[i] = static_cast<uint8_t>(andMask[i] & ~bit);
        if (white)
            xorMask[i] = static_cast<uint8_t>(xorMask[i] | bit);
        else
            xorMask[i] = static_cast<uint8_t>(xorMask[i] & ~bit);
    };
    // The arrow head with its tip at (0, 0): white inside, black along its edges.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y && x < 11; ++x) set(x, y, x != 0 && x != y && y != 15 && x != 10);
    // The carried row: a white box with a black border, x 8 to 21 and y 18 to 25.
    for (int y = 18; y < 26; ++y)
        for (int x = 8; x < 22; ++x) set(x, y, !(y == 18 || y == 25 || x == 8 || x == 21));
    return createCursorFromMasks(andMask, xorMask, kSide, kSide, 0, 0);
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The list

LayerListView::~LayerListView()
{
    if (buffer_) deleteMemorySurface(buffer_);
}

bool LayerListView::create(WindowHandle parent)
{
    // The size is provisional; LayerWindow::onSize places the list under the toolbar. For a child
    // window the menu argument carries the control id.
    return createWindowFor(this, 0, kLayerListClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 100,
                           parent, reinterpret_cast<MenuHandle>(static_cast<intptr_t>(kListId)));
}

// Counts the row cut off by the lower edge as well: a height of 200 holds 5 full rows and gives 6.
int LayerListView::visibleRows() const
{
    WinRect c;
    getClientRect(hwnd, &c);
    return c.height() / kLayerRowHeight + 1;
}

// Makes the buffer large enough for the client area, growing but not shrinking it, so repeated
// resizing does not reallocate each time. False means there is no buffer at all.
bool LayerListView::ensureBuffer()
{
    WinRect c;
    getClientRect(hwnd, &c);
    const int w = std::max(c.width(), kLayerRowWidth);
    const int h = visibleRows() * kLayerRowHeight;
    if (buffer_ && w <= bufferW_ && h <= bufferH_) return true;
    SurfaceHandle s = createMemorySurface(std::max(w, bufferW_), std::max(h, bufferH_));
    // The new surface is made before the old one is freed. If that fails, the old buffer stays in
    // use, even though it is smaller than wanted.
    if (!s) return buffer_ != nullptr;
    if (buffer_) deleteMemorySurface(buffer_);
    buffer_ = s;
    bufferW_ = std::max(w, bufferW_);
    bufferH_ = std::max(h, bufferH_);
    return true;
}

// With 10 layers and a page of 6 the range is 0 to 9, and first_ may reach 4. The clamp also pulls
// the list back up after layers have been removed.
void LayerListView::updateScrollRange()
{
    const int count = owner_.model.document.layerCount();
    const int page = visibleRows();
    setScrollRange(hwnd, SB_VERT, 0, std::max(0, count - 1), static_cast<uint32_t>(page), true);
    first_ = std::clamp(first_, 0, std::max(0, count - page));
    setScrollPos(hwnd, SB_VERT, first_, true);
}

// Fills the buffer and marks the window for painting; before the window exists it does nothing.
void LayerListView::redrawAll()
{
    if (!hwnd || !ensureBuffer()) return;
    const Document& doc = owner_.model.document;
    owner_.painter.paintList(buffer_, bufferW_, bufferH_, doc, first_, owner_.model.settings.ImageBkCol);
    invalidateRect(hwnd, nullptr, false);
}

// Redraws one row, or just its thumbnail or text part. Rows scrolled out of view or past the last
// layer are skipped, so callers can pass an index unchecked.
void LayerListView::redrawRow(int index, bool thumbnail, bool text)
{
    const Document& doc = owner_.model.document;
    if (!hwnd || index < first_ || index >= first_ + visibleRows() || index >= doc.layerCount()) return;
    if (!ensureBuffer()) return;
    // The buffer starts at the first shown row: with first_ at 2, layer 4 is drawn at y = 70.
    const int y = (index - first_) * kLayerRowHeight;
    owner_.painter.paintRow(buffer_, y, *doc.layerAt(index), index == doc.currentIndex,
                            owner_.model.settings.ImageBkCol, thumbnail, text);
    WinRect r{0, y, bufferW_, y + kLayerRowHeight};
    invalidateRect(hwnd, &r, false);
}

void LayerListView::rebuild()
{
    // Comes first because it may change first_, which the drawing uses.
    updateScrollRange();
    redrawAll();
}

void LayerListView::showRow(int row)
{
    // The last visible row is cut by the window's edge: a row counts as shown above it.
    const int page = std::max(1, visibleRows() - 1);
    // Scrolls by the least amount: a row above moves to the top, one below to the last full place.
    // With 5 full rows, row 7 asks for first_ = 3. Nothing is drawn here; follow calls rebuild
    // afterwards.
    if (row < first_)
        first_ = row;
    else if (row >= first_ + page)
        first_ = row - page + 1;
    else
        return;
    updateScrollRange();
}

int LayerListView::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    WinRect c;
    getClientRect(hwnd, &c);
    blitBackBuffer(s, c, buffer_, bufferW_, bufferH_, kLayerListBackground);
    // The insertion line goes onto the window and not into the buffer, so removing it takes no
    // more than another copy of the strip beneath it.
    if (slot_ >= 0) {
        const int y = kLayerRowHeight * (slot_ - first_);
        surfaceFillRect(s, WinRect{0, y - 1, c.width(), y + 1}, kInsertionLine);
    }
    endPaint(hwnd, &ps);
    return 1;
}

int LayerListView::onSize(unsigned type, int, int)
{
    // Sizes that arrive before the window has its placement are ignored.
    if (type == SIZE_MINIMIZED || !owner_.shell.placementDone()) return 1;
    rebuild();
    return 1;
}

int LayerListView::onVScroll(unsigned code, unsigned position, WindowHandle scrollBar)
{
    const int p = scrollTo(ScrollBarRef{hwnd, SB_VERT}, code, static_cast<int>(position), scrollBar);
    // A negative result, or the position already shown, needs no redraw.
    if (p < 0 || p == first_) return 1;
    first_ = p;
    redrawAll();
    // Paints at once so that the rows keep up while the scroll thumb is dragged.
    updateWindow(hwnd);
    return 1;
}

int LayerListView::onMouseWheel(unsigned, unsigned delta, int, int)
{
    constexpr int kRowsPerNotch = 3;
    // The delta is a signed 16-bit value in an unsigned parameter: 0xFF88 is -120, one notch
    // towards the user, and moves the list 3 rows down.
    const int notches = static_cast<int16_t>(static_cast<uint16_t>(delta)) / 120;
    const int count = owner_.model.document.layerCount();
    const int p = std::clamp(first_ - notches * kRowsPerNotch, 0, std::max(0, count - visibleRows()));
    if (p != first_) {
        first_ = p;
        setScrollPos(hwnd, SB_VERT, first_, true);
        redrawAll();
    }
    return 1;
}

// Makes the row current and arms a possible reorder; onMouseMove decides whether it becomes one. A
// press below the last row arms nothing.
void LayerListView::rowPress(unsigned keys, int row)
{
    Document& doc = owner_.model.document;
    if (row >= doc.layerCount()) return;
    // A press on the row that is already current skips the redraws but still arms the drag.
    if (row != doc.currentIndex) {
        const int former = doc.currentIndex;
        doc.selectAndShow(row);
        // With Ctrl held every other layer is hidden too, which changes the text part of many rows
        // and so takes a full redraw.
        if (keys & MK_CONTROL) {
            doc.showLayers(kShowCurrentOnly);
            redrawAll();
        } else {
            redrawRow(former, false, true);
            redrawRow(row, false, true);
        }
        // Thumbnails keep their colours; only the cell fill changes with the current row.
        redrawRow(former, true, false);
        redrawRow(row, true, false);
    }
    setCapture(hwnd);
    drag_ = Drag::rowPress;
    dragLayer_ = row;
}

int LayerListView::onLButtonDown(unsigned keys, int x, int y)
{
    if (drag_ != Drag::none) return 1;
    Document& doc = owner_.model.document;
    // Scrolling goes by whole rows, so the remainder is the position in the row wherever the list
    // stands: y = 80 is 10 pixels into the third row shown.
    const int yInRow = y % kLayerRowHeight;
    const int row = rowAt(y);
    if (row < doc.layerCount()) {
        // The visibility box and the opacity bar act on the row under the pointer without making
        // it current. They are tested before the floating selection, so they keep working while
        // one exists.
        if (inVisibilityBox(x, yInRow)) {
            doc.toggleVisible(row);
            redrawRow(row, false, true);
            return 1;
        }
        if (inOpacityBar(x, yInRow)) {
            // The canvas is not told during the drag; onLButtonUp or onCaptureChanged sends one
            // refresh at its end.
            doc.setOpacity(row, opacityAtX(x), false);
            redrawRow(row, false, true);
            setCapture(hwnd);
            drag_ = Drag::opacity;
            dragLayer_ = row;
            return 1;
        }
    }
    if (owner_.shell.selectionFloating()) return 1;
    rowPress(keys, row);
    return 1;
}

int LayerListView::onLButtonDblClk(unsigned keys, int x, int y)
{
    const int row = rowAt(y);
    if (row >= owner_.model.document.layerCount()) return 1;
    // The second of two quick clicks arrives as a double click, so it is passed on as a press;
    // otherwise fast clicking on the box would lose every other toggle.
    if (inVisibilityBox(x, y % kLayerRowHeight)) return onLButtonDown(keys, x, y);
    // openSettings edits the current layer, so the row has to become current first. rowPress also
    // takes the capture, which endDrag gives back before the modal dialog opens.
    if (row != owner_.model.document.currentIndex) rowPress(keys, row);
    endDrag();
    owner_.openSettings();
    return 1;
}

// Finds the boundary, 0 to the layer count, where the dragged layer would go. The bias moves the
// switch to the middle of a neighbouring row. With layer 2 current and no scrolling, y = 120 gives
// 2 (stay), y = 125 gives 4 (below layer 3) and y = 50 gives 1 (above layer 1).
int LayerListView::slotFor(int y) const
{
    const Document& doc = owner_.model.document;
    const int under = rowAt(y);
    const int bias = under == doc.currentIndex ? 0 : under < doc.currentIndex ? 17 : -17;
    int t = first_ + (y + bias) / kLayerRowHeight;
    // Integer division rounds towards zero, so a small negative position would otherwise count as
    // the first shown row.
    if (y + bias < 0) t = first_ - 1;
    // The boundary directly below the current layer would not move it either, so downward slots
    // skip past it.
    if (doc.currentIndex < t) ++t;
    return std::clamp(t, 0, doc.layerCount());
}

// Invalidates the two-pixel strips at the old and the new place; -1 stands for no line.
void LayerListView::setInsertionSlot(int slot)
{
    if (slot == slot_) return;
    WinRect c;
    getClientRect(hwnd, &c);
    auto invalidateLine = [&](int s) {
        if (s < 0) return;
        const int y = kLayerRowHeight * (s - first_);
        WinRect r{0, y - 1, c.width(), y + 1};
        invalidateRect(hwnd, &r, false);
    };
    invalidateLine(slot_);
    slot_ = slot;
    invalidateLine(slot_);
}

int LayerListView::onMouseMove(unsigned, int x, int y)
{
    // Under capture the pointer may be outside the list, so the sign of both coordinates has to be
    // restored.
    x = static_cast<int16_t>(x);
    y = static_cast<int16_t>(y);
    Document& doc = owner_.model.document;
    if (drag_ == Drag::opacity) {
        const int v = opacityAtX(x);
        // The layer is looked up again on each move and may be gone; an equal value saves a
        // redraw.
        if (Layer* l = doc.layerAt(dragLayer_); l && l->opacity != v) {
            doc.setOpacity(dragLayer_, v, false);
            redrawRow(dragLayer_, false, true);
        }
        return 1;
    }
    if (drag_ != Drag::rowPress && drag_ != Drag::reorder) return 1;
    const int t = slotFor(y);
    if (drag_ == Drag::rowPress) {
        // While the slot is still the layer's own place this stays a plain press, so a slightly
        // shaky click does not reorder.
        if (t == doc.currentIndex) return 1;
        drag_ = Drag::reorder;
        // Made on the first reorder and kept for later ones.
        if (!dragCursor_) dragCursor_ = makeDragCursor();
        setCursor(dragCursor_);
    }
    setInsertionSlot(t);
    return 1;
}

// Clears the drag state before releasing the capture, because the release calls onCaptureChanged
// straight away and a drag still marked active would be cancelled there. A capture held by another
// window is left alone.
void LayerListView::endDrag()
{
    setInsertionSlot(-1);
    drag_ = Drag::none;
    dragLayer_ = -1;
    if (getCapture() == hwnd) releaseCapture();
}

int LayerListView::onLButtonUp(unsigned, int, int)
{
    // Both are copied first, since endDrag resets them.
    const Drag was = drag_;
    const int slot = slot_;
    drag_ = Drag::none;  // the capture release below must not cancel twice
    endDrag();
    Document& doc = owner_.model.document;
    if (was == Drag::reorder) {
        setCursor(loadStandardCursor(IDC_ARROW));
        // The move runs with the drag already closed, so list updates it causes do not meet a
        // half-finished drag or a stale insertion line.
        if (slot >= 0) moveCurrentLayerTo(doc, slot);
    } else if (was == Drag::opacity) {
        doc.notify(RefreshCanvas);  // the drag changed the opacity silently
    }
    if (was != Drag::none) owner_.shell.releaseKeyboard(owner_.hwnd);
    return 1;
}

// Handles a capture lost by other means than the button. A reorder is dropped without moving
// anything; an opacity drag has already changed the layer, so the canvas still needs its refresh.
int LayerListView::onCaptureChanged(WindowHandle gaining)
{
    if (gaining != hwnd && drag_ != Drag::none) {
        const bool opacity = drag_ == Drag::opacity;
        drag_ = Drag::none;
        setInsertionSlot(-1);
        dragLayer_ = -1;
        if (opacity) owner_.model.document.notify(RefreshCanvas);
    }
    return 0;
}

int LayerListView::onSetCursor(WindowHandle, int, unsigned)
{
    setCursor(drag_ == Drag::reorder && dragCursor_ ? dragCursor_ : loadStandardCursor(IDC_ARROW));
    return 1;
}

int LayerListView::onRButtonDown(unsigned, int x, int y)
{
    if (drag_ != Drag::none) return 1;
    const int row = rowAt(y);
    if (row < owner_.model.document.layerCount()) contextMenu(row, x, y);
    return 1;
}

void LayerListView::contextMenu(int row, int x, int y)
{
    Layer* layer = owner_.model.document.layerAt(row);
    if (!layer) return;
    MenuHandle palette = createPopupMenu();
    for (int i = 0; i < kPaletteCount; ++i) {
        // The break at half the count starts a second column: of 16 colours, entry 8 heads it.
        const uint32_t flags = MF_OWNERDRAW | (i == kPaletteCount / 2 ? MF_MENUBREAK : 0);
        appendMenu(palette, flags, static_cast<uintptr_t>(layerCmdPaletteFirst + i), nullptr);
        // The colour travels as item data, which onDrawItem reads back to paint the cell.
        setMenuItemData(palette, static_cast<unsigned>(layerCmdPaletteFirst + i), MF_BYCOMMAND,
                        owner_.model.settings.Palette[i]);
    }
    MenuHandle roles = createPopupMenu();
    for (int r = 0; r < kRoleCount; ++r)
        appendMenu(roles, MF_STRING, static_cast<uintptr_t>(layerCmdRoleFirst + r), kRoleNames[r]);
    // The radio mark relies on role ids following each other from layerCmdRoleFirst.
    checkMenuRadioItem(roles, layerCmdRoleFirst, layerCmdRoleFirst + kRoleCount - 1,
                       static_cast<unsigned>(layerCmdRoleFirst + layer->role()), MF_BYCOMMAND);
    MenuHandle menu = createPopupMenu();
    appendMenu(menu, MF_POPUP, reinterpret_cast<uintptr_t>(palette), "パレット");
    appendMenu(menu, MF_POPUP, reinterpret_cast<uintptr_t>(roles), "アニメ時の扱い");
    Point p{x, y};
    clientToScreen(hwnd, &p);
    // TPM_RETURNCMD delivers the choice as the return value and not as a WM_COMMAND. A dismissed
    // menu gives 0, which changes no layer.
    const int cmd = trackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, hwnd);
    // Destroying the parent menu destroys the two attached submenus as well.
    destroyMenu(menu);
    if (cmd >= layerCmdPaletteFirst && cmd < layerCmdPaletteFirst + kPaletteCount) {
        layer->colour = owner_.model.settings.Palette[cmd - layerCmdPaletteFirst] & 0xffffff;
        owner_.model.document.notify(RefreshCanvas | RefreshLayerRow, row);
    } else if (cmd >= layerCmdRoleFirst && cmd < layerCmdRoleFirst + kRoleCount) {
        layer->setRole(cmd - layerCmdRoleFirst);
        // The role shows on the canvas only in animation edit mode.
        const bool shown = (owner_.model.settings.ViewFlag & kViewAnimEdit) != 0;
        owner_.model.document.notify(RefreshLayerRow | (shown ? RefreshCanvas : 0u), row);
    }
    owner_.shell.releaseKeyboard(owner_.hwnd);
}

int LayerListView::onMeasureItem(MeasureItemStruct* item)
{
    if (!item || item->ctlType != ODT_MENU) return 0;
    item->itemWidth = kPaletteCell;
    item->itemHeight = kPaletteCellHeight;
    return 1;
}

// The highlight or menu colour fills the whole cell and the colour box is inset by 4 and 2 pixels,
// so the selection shows as a border around it.
int LayerListView::onDrawItem(DrawItemStruct* item)
{
    if (!item || item->ctlType != ODT_MENU) return 0;
    const WinRect& r = item->rcItem;
    surfaceFillRect(item->surface, r,
                    getSysColour((item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_MENU));
    const WinRect box{r.left + 4, r.top + 2, r.right - 4, r.bottom - 2};
    surfaceFillRect(item->surface, box, static_cast<uint32_t>(item->itemData) & 0xffffff);
    surfaceFrameRect(item->surface, box, 0x000000);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// The window

bool LayerWindow::create(WindowHandle owner)
{
    if (!registerClasses()) return false;
    if (!createWindowFor(this, WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES, kLayerWindowClass, "レイヤ",
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 200, kDefaultHeight, owner,
                         nullptr))
        return false;
    // The buttons below hold pointers into these strings, so tips has to live until the toolbar
    // has been created.
    const std::vector<std::string> tips = loadStringList(kToolbarStrings, '/');
    std::vector<StripButton> buttons;
    // Image i belongs to command layerCmdNew + i, so the picture strip, the tips and the command
    // ids share one order. A button without a tip text gets a null pointer.
    for (int i = 0; i < kLayerButtonCount; ++i)
        buttons.push_back(
            {i, layerCmdNew + i, TBSTYLE_BUTTON,
             i < static_cast<int>(tips.size()) ? tips[static_cast<size_t>(i)].c_str() : nullptr});
    if (!createStripToolbar(toolbar, hwnd, kToolbarId, 0, 0, layerToolbarArt(), kLayerButtonCount, kIconSide,
                            buttons))
        return false;
    // Needed before any layout, as the list starts at this height.
    toolbarHeight_ = toolbar.overallSize().y;
    if (!list.create(hwnd)) return false;
    // The list's scroll bar width: the frame minus the client of the list.
    WinRect lw, lc;
    getWindowRect(list.hwnd, &lw);
    getClientRect(list.hwnd, &lc);
    // The toolbar's nine buttons are wider than the rows here: the window takes the wider of the two.
    frameWidth_ = std::max(kLayerRowWidth + (lw.width() - lc.width()), toolbar.overallSize().x);
    setClientSize(hwnd, frameWidth_, kDefaultHeight - toolbarHeight_);
    WinRect c;
    getClientRect(hwnd, &c);
    // Lays out explicitly, because size messages that came before the list existed were ignored by
    // onSize.
    onSize(SIZE_RESTORED, c.width(), c.height());
    return true;
}

int LayerWindow::onSize(unsigned type, int width, int height)
{
    if (type == SIZE_MINIMIZED || !list.hwnd) return 1;
    moveWindow(toolbar.hwnd, 0, 0, width, toolbarHeight_, true);
    // The list keeps a height of at least 1 when the window is lower than the toolbar.
    moveWindow(list.hwnd, 0, toolbarHeight_, width, std::max(1, height - toolbarHeight_), true);
    return 1;
}

int LayerWindow::onSizing(unsigned, WinRect* rect)
{
    if (!rect) return 0;
    WinRect w;
    getWindowRect(hwnd, &w);
    rect->right = rect->left + w.width();  // the width is fixed
    // Too small a height is corrected by moving the bottom edge, which keeps the top where it is.
    if (rect->height() < kMinHeight) rect->bottom = rect->top + kMinHeight;
    return 1;
}

int LayerWindow::onMouseWheel(unsigned keys, unsigned delta, int x, int y)
{
    // Wheel input that reaches the frame is passed on, so the list scrolls without having the
    // focus.
    return list.onMouseWheel(keys, delta, x, y);
}

int LayerWindow::onCommand(int id, int, WindowHandle)
{
    if (id < layerCmdNew || id > layerCmdMenu) return 0;
    runCommand(id);
    return 1;
}

// Tests the flags from the widest effect to the narrowest, and one branch is enough: a rebuild
// already includes the single row. showRow comes before rebuild because it may move first_.
void LayerWindow::follow(const DocumentChange& change)
{
    if (change.flags & RefreshShowCurrent) {
        list.showRow(model.document.currentIndex);
        list.rebuild();
    } else if (change.flags & RefreshLayerWindow) {
        list.rebuild();
    } else if (change.flags & RefreshLayerRow) {
        redrawRow(change.index);
    }
}

// The common entry for toolbar buttons and the popup menu, so the floating-selection test covers
// both. Apart from that refusal and unknown ids, the keyboard is handed back through the shell at
// the end.
void LayerWindow::runCommand(int id)
{
    if (shell.selectionFloating()) {
        warn(kNotNow);
        return;
    }
    Document& doc = model.document;
    if (isLayerStackCommand(id)) {
        const LayerStackOutcome outcome = runLayerStackCommand(doc, id);
        if (outcome == LayerStackOutcome::noNewLayer) warn(kLayerCreateFailed);
        if (outcome == LayerStackOutcome::noMemory) warn(kMemoryRefused);
        shell.releaseKeyboard(hwnd);
        return;
    }
    switch (id) {
        case layerCmdSettings:
            openSettings();
            break;
        case layerCmdMenu:
            showMenu();
            break;
        case layerCmdShowCurrentOnly:
        case layerCmdShowAll:
        case layerCmdHideAll:
            doc.showLayers(id == layerCmdShowCurrentOnly ? kShowCurrentOnly
                           : id == layerCmdShowAll       ? kShowEvery
                                                         : kHideEvery);
            break;
        case layerCmdLoadFile:
            loadFromFile();
            break;
        case layerCmdSaveFile:
            saveToFile();
            break;
        default:
            return;
    }
    shell.releaseKeyboard(hwnd);
}

void LayerWindow::showMenu()
{
    MenuHandle menu = createPopupMenu();
    appendMenu(menu, MF_STRING, layerCmdShowCurrentOnly, "カレントレイヤのみ表示");
    appendMenu(menu, MF_STRING, layerCmdShowAll, "すべて表示");
    appendMenu(menu, MF_STRING, layerCmdHideAll, "すべて非表示");
    appendMenu(menu, MF_SEPARATOR, 0, nullptr);
    appendMenu(menu, MF_STRING, layerCmdLoadFile, "ファイルから読込");
    appendMenu(menu, MF_STRING, layerCmdSaveFile, "ファイルに保存");
    // The menu's top right corner is set to the button's bottom right corner, so it opens
    // downwards and to the left.
    const WinRect b = toolbar.buttonRect(layerCmdMenu);
    Point p{b.right, b.bottom};
    clientToScreen(toolbar.hwnd, &p);
    const int cmd = trackPopupMenu(menu, TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, p.x, p.y, hwnd);
    destroyMenu(menu);
    // The choice goes back through runCommand and meets the same checks as a button; a dismissed
    // menu gives 0 and runs nothing.
    if (cmd >= layerCmdShowCurrentOnly && cmd <= layerCmdSaveFile) runCommand(cmd);
}

void LayerWindow::openSettings()
{
    Layer* layer = model.document.current;
    if (!layer) return;
    // Redraws are requested when the dialog was confirmed; after a cancel the layer is as before.
    if (editLayerSettings(hwnd, *layer, model.settings.Palette))
        model.document.notify(RefreshCanvas | RefreshLayerRow, model.document.currentIndex);
    bringWindowToTop(hwnd);
}

// Shows the warning itself, so callers use the result just to count successes.
bool LayerWindow::loadLayerFile(const std::string& path)
{
    const LayerLoad r = loadLayerFromPicture(model.document, path);
    if (r != LayerLoad::ok) {
        warn(r == LayerLoad::noLayer ? kLayerCreateFailed : kPictureFailed);
        return false;
    }
    return true;
}

void LayerWindow::loadFromFile()
{
    std::string path;
    if (!openFileDialog(hwnd, loadString(kOpenFilter), nullptr, model.settings.OpenDir, &path)) return;
    loadLayerFile(path);
}

void LayerWindow::saveToFile()
{
    const Layer* layer = model.document.current;
    if (!layer) return;
    namespace fs = std::filesystem;
    const std::string doc = shell.documentPath();
    // Proposes the document's own folder, or the configured save folder while the document has no
    // path. A document in C:\art with a layer named line leads to C:\art\line.
    const std::string folder = doc.empty() ? model.settings.SaveDir : fs::path(doc).parent_path().string();
    const std::string name = sjisToUi(layer->name);
    const std::string proposed = folder.empty() ? name : (fs::path(folder) / name).string();
    std::string path;
    if (!saveFileDialog(hwnd, loadString(kSaveFilter), "png", proposed, true, &path)) return;
    if (!saveLayerAsPng(*layer, path)) warn("保存に失敗しました");
}

int LayerWindow::onDropFiles(WParam drop)
{
    if (shell.selectionFloating()) return 1;
    const int count = dragQueryFileCount(drop);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        char path[4096];
        // An entry whose path cannot be fetched is skipped and the rest are still loaded.
        if (dragQueryFile(drop, i, path, sizeof path) <= 0) continue;
        // The call stands on the left of the || so that it runs for each file; the other way
        // round, loading would stop after the first success.
        any = loadLayerFile(path) || any;
    }
    if (any) setForegroundWindow(hwnd);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Placement
