/*
 * Keeps one working brush in step with the pen and eraser slots, which are indices into the brush
 * list. Switching between pen and eraser, or selecting a brush for the current mode, first offers
 * the working copy to storeWorking and then loads the new entry. Stepping and shortcut keys only
 * work out an index and go through selectBrush.
 */
#include "paint/brush_slots.h"

#include <algorithm>

namespace {
bool isBrushMode(int mode)
{
    return mode == BrushModePen || mode == BrushModeEraser;
}
int clampIndex(int i)
{
    return std::clamp(i, 0, kBrushCount - 1);
}
// Every mode except eraser yields the pen slot, so callers check isBrushMode first.
int& slotOf(BrushSlots& s, int mode)
{
    return mode == BrushModeEraser ? s.eraserIndex : s.penIndex;
}
}  // namespace

void initBrushSlots(BrushSlots& slots, const BrushList& list, int penBrushNo, int eraseBrushNo)
{
    slots.mode = BrushModePen;
    slots.penIndex = clampIndex(penBrushNo);
    slots.eraserIndex = clampIndex(eraseBrushNo);
    slots.workingIndex = slots.penIndex;
    slots.working = list.entries[slots.penIndex];
}

const BrushEntry& entryForStroke(const BrushSlots& slots, const BrushList& list, bool eraser)
{
    const int kind = eraser ? BrushModeEraser : BrushModePen;
    // The working copy may hold edits that are not yet in the list; in another tool's mode neither
    // kind matches and the list entry is used.
    if (kind == slots.mode) return slots.working;
    return list.entries[clampIndex(eraser ? slots.eraserIndex : slots.penIndex)];
}

bool storeWorking(BrushSlots& slots, BrushList& list, int index, bool force, bool manualSave)
{
    if (!isBrushMode(slots.mode)) return false;
    if (!force && manualSave) return false;
    if (index == -1) index = slots.workingIndex;
    if (index < 0 || index >= kBrushCount) return false;
    list.entries[index] = slots.working;
    return true;
}

bool switchMode(BrushSlots& slots, BrushList& list, int newMode, bool manualSave)
{
    if (isBrushMode(slots.mode) && isBrushMode(newMode) && slots.mode != newMode)
        storeWorking(slots, list, slots.workingIndex, false, manualSave);
    slots.mode = newMode;
    if (isBrushMode(newMode)) {
        const int index = clampIndex(slotOf(slots, newMode));
        // When both slots share an entry, the working copy stays, along with its unsaved edits.
        if (index != slots.workingIndex) {
            slots.workingIndex = index;
            slots.working = list.entries[index];
        }
    }
    return true;
}

bool selectBrush(BrushSlots& slots, BrushList& list, int index, bool forEraser, bool manualSave)
{
    if (!isBrushMode(slots.mode) || index < 0 || index >= kBrushCount) return false;
    const int slotMode = forEraser ? BrushModeEraser : slots.mode;
    if (slotMode == slots.mode) {
        // Stores under the old workingIndex before it is replaced. With manualSave nothing is
        // stored, so even selecting the same index again reloads the list entry over the edits.
        storeWorking(slots, list, slots.workingIndex, false, manualSave);
        slotOf(slots, slotMode) = index;
        slots.workingIndex = index;
        slots.working = list.entries[index];
        return true;
    }
    // The eraser slot changes while the pen is current; the working copy is untouched, hence
    // false.
    slotOf(slots, slotMode) = index;
    return false;
}

bool stepBrush(BrushSlots& slots, BrushList& list, BrushStep direction, bool forEraser, bool manualSave)
{
    if (!isBrushMode(slots.mode)) return false;
    // Entries step as rows of two filled downwards: from 5, Left gives 3, Right 7 and Up 4, while
    // Down has nowhere to go.
    const int b = clampIndex(slotOf(slots, forEraser ? BrushModeEraser : slots.mode));
    int next = -1;
    switch (direction) {
        case BrushStep::Left:
            if (b >= 2) next = b - 2;
            break;
        case BrushStep::Right:
            if (b < 30) next = b + 2;
            break;
        case BrushStep::Up:
            if (b % 2 == 1) next = b - 1;
            break;
        case BrushStep::Down:
            if (b % 2 == 0 && b <= 30) next = b + 1;
            break;
    }
    if (next < 0) return false;
    return selectBrush(slots, list, next, forEraser, manualSave);
}

bool selectBrushByKey(BrushSlots& slots, BrushList& list, uint8_t key, bool forEraser, bool manualSave)
{
    // Zero marks an entry without a shortcut, so it must not match.
    if (key == 0) return false;
    for (int i = 0; i < kBrushCount; ++i)
        if (list.entries[i].key == key) return selectBrush(slots, list, i, forEraser, manualSave);
    return false;
}
