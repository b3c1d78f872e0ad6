#pragma once
// The windows placed at start-up besides the main window, in their fixed order: the saved-geometry
// keys of each, its default place relative to the main window, and for the six palette windows
// their ViewFlag bit and view-menu command. Each window's creation registers its handle here; the
// placement, the view-menu toggles, the start-up showing, hide-all and the geometry saved at exit
// all run over this one table.
#include <cstdint>

#include "platform/win_types.h"
#include "settings/window_placement_record.h"

enum class PlacedWindow { control, layer, preview, imageView, info, sizeList, textDialog, count };
constexpr int kPlacedWindowCount = static_cast<int>(PlacedWindow::count);

// How much of a window's geometry is saved: its top-left corner, the corner and its height, or its
// whole rectangle.
enum class SavedGeometry { position, positionHeight, rectangle };

struct WindowPlacementEntry {
    PlacedWindow window;
    SavedGeometry saved;
    int32_t WindowPlacementRecord::*x;  // left or x; kNoPosition selects the default
    int32_t WindowPlacementRecord::*y;
    int32_t WindowPlacementRecord::*right;  // right, or the height (positionHeight); null otherwise
    int32_t WindowPlacementRecord::*bottom;
    // Default top-left: offsets from the main window's left or right and top or bottom edge.
    bool fromRight, fromBottom;
    int32_t dx, dy;
    int32_t defaultW, defaultH;  // 0: the size is kept
    int32_t minSavedH;           // a saved height is raised to this
    uint16_t viewBit;            // 0: not a palette window (never shown at start-up)
    int toggleCommand;
};

const WindowPlacementEntry& placementEntry(PlacedWindow w);
// The entry of a view-menu toggle command; null for other commands.
const WindowPlacementEntry* paletteEntryForCommand(int command);

// The window's rectangle at start-up from the saved record, the main window's rectangle and the
// window's current size.
WinRect placementTarget(const WindowPlacementEntry& e, const WindowPlacementRecord& saved,
                        const WinRect& main, int32_t currentW, int32_t currentH);
// The geometry of a window's restored rectangle written into the record.
void storePlacement(const WindowPlacementEntry& e, const WinRect& normal, WindowPlacementRecord& saved);

// The created windows. A window whose creation is not part of this build stays null: its bits and
// saved geometry are kept as they were.
class PlacedWindows {
public:
    void attach(PlacedWindow w, WindowHandle handle, void (*beforeShow)() = nullptr);
    WindowHandle handle(PlacedWindow w) const { return slots_[static_cast<int>(w)].handle; }

    // Places every attached window (after the main window, whose outer rectangle is given).
    void placeAll(const WindowPlacementRecord& saved, const WinRect& main) const;
    // Shows the palette windows whose ViewFlag bit is set, without activating them.
    void showVisible(uint16_t viewFlag) const;
    // A view-menu toggle: flips the bit and shows (activating) or hides the window; false for other
    // commands.
    bool toggle(int command, uint16_t& viewFlag) const;
    // Hide all / restore (Tab), on ViewFlag and ViewBkFlag.
    void hideAllOrRestore(uint16_t& viewFlag, uint16_t& viewBkFlag) const;
    void storeAll(WindowPlacementRecord& saved) const;

private:
    struct Slot {
        WindowHandle handle = nullptr;
        void (*beforeShow)() = nullptr;
    };
    Slot slots_[kPlacedWindowCount];
};
