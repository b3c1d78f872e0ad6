#pragma once
// The pen and eraser slots of the brush list and the working copy the palettes edit.
#include <cstdint>

#include "paint/brush_entry.h"

enum BrushMode : int {
    BrushModePen = 0,
    BrushModeEraser = 1,
    // 2 and above: another tool
};

enum class BrushStep { Left, Right, Up, Down };  // "ﾌﾞﾗｼﾘｽﾄ←", "→", "↑", "↓"

struct BrushSlots {
    int mode = BrushModePen;
    int penIndex = 0;     // setting PenBrushNo
    int eraserIndex = 1;  // setting EraseBrushNo
    int workingIndex = 0;
    BrushEntry working{};  // copy of entry workingIndex, edited by the palettes
};

// Start-up: mode pen, slot indices from the settings (clamped to 0..31), working = copy of the pen
// entry.
void initBrushSlots(BrushSlots& slots, const BrushList& list, int penBrushNo, int eraseBrushNo);

// The entry a pen (eraser == false) or eraser stroke draws with: the working copy when the stroke's
// kind is the current mode, else the list entry of the slot.
const BrushEntry& entryForStroke(const BrushSlots& slots, const BrushList& list, bool eraser);

// manualSave is OptFlag bit 0x80 ("ﾌﾞﾗｼﾃﾞｰﾀは手動保存"). The functions below return true when the
// working copy or the mode changed, so the control window must be refreshed.

// Stores the working copy into entry index (workingIndex when -1), only in pen or eraser mode and,
// unless force, only when manualSave is clear. True when stored.
bool storeWorking(BrushSlots& slots, BrushList& list, int index, bool force, bool manualSave);
bool switchMode(BrushSlots& slots, BrushList& list, int newMode, bool manualSave);
bool selectBrush(BrushSlots& slots, BrushList& list, int index, bool forEraser, bool manualSave);
bool stepBrush(BrushSlots& slots, BrushList& list, BrushStep direction, bool forEraser, bool manualSave);
// Selects the first entry whose shortcut key is key (not 0); false when none has it.
bool selectBrushByKey(BrushSlots& slots, BrushList& list, uint8_t key, bool forEraser, bool manualSave);
