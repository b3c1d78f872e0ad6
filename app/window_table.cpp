/*
 * Drives the placing, showing, toggling and saving of the secondary windows from one constant
 * table. Each row names, through member pointers, the record fields that hold a window's geometry,
 * so the same code reads them in placementTarget and writes them in storePlacement. PlacedWindows
 * adds the live handles: attach fills a slot, and the other methods skip the window work for an
 * empty one. The view flags belong to the caller and are changed in place by toggle and
 * hideAllOrRestore.
 */
#include "app/window_table.h"

#include <algorithm>
#include <iterator>

#include "app/command_ids.h"
#include "app/shell_rules.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/screen_placement.h"

namespace {

using R = WindowPlacementRecord;

// Rows must stand in the order of the PlacedWindow enum, because placementEntry uses the enum
// value as the index.
const WindowPlacementEntry kEntries[kPlacedWindowCount] = {
    {PlacedWindow::control, SavedGeometry::position, &R::CtlWinX, &R::CtlWinY, nullptr, nullptr, true, false,
     -270, 55, 0, 0, 0, kViewControlWindow, cmdControlWindow},
    {PlacedWindow::layer, SavedGeometry::positionHeight, &R::LayerWinX, &R::LayerWinY, &R::LayerWinH, nullptr,
     false, true, 10, -270, 0, 240, 200, kViewLayerWindow, cmdLayerWindow},
    {PlacedWindow::preview, SavedGeometry::rectangle, &R::PrevWinLeft, &R::PrevWinTop, &R::PrevWinRight,
     &R::PrevWinBottom, false, false, 7, 60, 150, 150, 0, kViewPreviewWindow, cmdPreviewWindow},
    {PlacedWindow::imageView, SavedGeometry::rectangle, &R::ImgVWinLeft, &R::ImgVWinTop, &R::ImgVWinRight,
     &R::ImgVWinBottom, false, false, 50, 60, 150, 150, 0, kViewImageViewWindow, cmdImageViewWindow},
    {PlacedWindow::info, SavedGeometry::position, &R::InfoWinX, &R::InfoWinY, nullptr, nullptr, false, false,
     7, 150, 0, 0, 0, kViewInfoWindow, cmdInfoWindow},
    {PlacedWindow::sizeList, SavedGeometry::rectangle, &R::SListWinLeft, &R::SListWinTop, &R::SListWinRight,
     &R::SListWinBottom, false, false, 7, 120, 150, 150, 0, kViewSizeListWindow, cmdSizeListWindow},
    {PlacedWindow::textDialog, SavedGeometry::position, &R::TextWinX, &R::TextWinY, nullptr, nullptr, false,
     false, 100, 100, 0, 0, 0, 0, 0},
};

// The palette windows in the order hide-all visits them.
constexpr PlacedWindow kPalettes[] = {PlacedWindow::control,   PlacedWindow::layer, PlacedWindow::preview,
                                      PlacedWindow::imageView, PlacedWindow::info,  PlacedWindow::sizeList};

}  // namespace

const WindowPlacementEntry& placementEntry(PlacedWindow w)
{
    return kEntries[static_cast<int>(w)];
}

const WindowPlacementEntry* paletteEntryForCommand(int command)
{
    // The viewBit test keeps out the text dialog, whose command is 0 and would otherwise match a
    // command of 0.
    for (const WindowPlacementEntry& e : kEntries)
        if (e.viewBit && e.toggleCommand == command) return &e;
    return nullptr;
}

WinRect placementTarget(const WindowPlacementEntry& e, const WindowPlacementRecord& saved,
                        const WinRect& main, int32_t currentW, int32_t currentH)
{
    // Only x is tested for the marker; when it is set, the saved y, right and bottom are ignored
    // as well.
    const bool useDefault = saved.*e.x == WindowPlacementRecord::kNoPosition;
    int32_t x = saved.*e.x, y = saved.*e.y, w = currentW, h = currentH;
    if (useDefault) {
        // Example: the layer window has dx 10 and dy -270 from the left and bottom edges. With the
        // main window's left at 0 and bottom at 1000 it lands at (10, 730), and its default height
        // of 240 ends it at 970.
        x = (e.fromRight ? main.right : main.left) + e.dx;
        y = (e.fromBottom ? main.bottom : main.top) + e.dy;
        if (e.defaultW) w = e.defaultW;
        if (e.defaultH) h = e.defaultH;
    } else if (e.saved == SavedGeometry::positionHeight) {
        // In this mode the right field holds a height, not an edge: a saved 120 for the layer
        // window is raised to its minimum of 200.
        h = std::max(e.minSavedH, saved.*e.right);
    } else if (e.saved == SavedGeometry::rectangle) {
        w = saved.*e.right - x;
        h = saved.*e.bottom - y;
    }
    // Saved edges that coincide or are reversed would give a size of zero or less, so each side is
    // held to at least 1.
    return WinRect{x, y, x + std::max(1, w), y + std::max(1, h)};
}

void storePlacement(const WindowPlacementEntry& e, const WinRect& r, WindowPlacementRecord& saved)
{
    saved.*e.x = r.left;
    saved.*e.y = r.top;
    if (e.saved == SavedGeometry::positionHeight) {
        saved.*e.right = r.height();
    } else if (e.saved == SavedGeometry::rectangle) {
        saved.*e.right = r.right;
        saved.*e.bottom = r.bottom;
    }
}

void PlacedWindows::attach(PlacedWindow w, WindowHandle handle, void (*beforeShow)())
{
    slots_[static_cast<int>(w)] = Slot{handle, beforeShow};
}

void PlacedWindows::placeAll(const WindowPlacementRecord& saved, const WinRect& main) const
{
    for (const WindowPlacementEntry& e : kEntries) {
        WindowHandle w = handle(e.window);
        WinRect now;
        if (!w || !getWindowRect(w, &now)) continue;
        // The current size goes in because rows that save only a position, or have no default
        // size, keep it.
        const WinRect t = placementTarget(e, saved, main, now.width(), now.height());
        moveWindow(w, t.left, t.top, t.width(), t.height(), true);
        // Runs after the move, since it works on where the window now stands; a saved place may
        // lie off the present screens.
        keepOnScreen(w);
    }
}

void PlacedWindows::showVisible(uint16_t viewFlag) const
{
    for (PlacedWindow p : kPalettes) {
        const Slot& s = slots_[static_cast<int>(p)];
        if (!s.handle || !(viewFlag & placementEntry(p).viewBit)) continue;
        if (s.beforeShow) s.beforeShow();
        showWindow(s.handle, SW_SHOWNA);
    }
}

bool PlacedWindows::toggle(int command, uint16_t& viewFlag) const
{
    const WindowPlacementEntry* e = paletteEntryForCommand(command);
    if (!e) return false;
    // The bit flips even when the window was never created, so the flag still records the choice
    // and the command counts as handled.
    viewFlag ^= e->viewBit;
    const Slot& s = slots_[static_cast<int>(e->window)];
    if (!s.handle) return true;
    if (viewFlag & e->viewBit) {
        // Runs before the window appears, so that it does not show outdated content first.
        if (s.beforeShow) s.beforeShow();
        showWindow(s.handle, SW_SHOWNORMAL);
    } else {
        showWindow(s.handle, SW_HIDE);
    }
    return true;
}

void PlacedWindows::hideAllOrRestore(uint16_t& viewFlag, uint16_t& viewBkFlag) const
{
    // The list of toggles is worked out from both flags before the loop below starts changing
    // viewFlag.
    const HideAllResult r = hideAllToggles(viewFlag, viewBkFlag);
    viewBkFlag = r.viewBkFlag;
    for (uint16_t command : r.toggles) toggle(command, viewFlag);
    // The hidden marker flips last, once the single window bits have been changed, so the next
    // call sees the opposite state.
    viewFlag ^= kViewWindowsHidden;
}

void PlacedWindows::storeAll(WindowPlacementRecord& saved) const
{
    for (const WindowPlacementEntry& e : kEntries) {
        WinRect r;
        // A window that is missing or whose rectangle cannot be read leaves its saved fields
        // untouched.
        if (WindowHandle w = handle(e.window); w && getNormalRect(w, &r)) storePlacement(e, r, saved);
    }
}
