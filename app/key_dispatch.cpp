/*
 * Turns a pressed key into an action in two steps: keyTableCommandFor finds the command byte
 * assigned to the key, and keyActionForCommandByte splits it into category and index and looks up
 * the action. Nothing is carried out here; the caller gets a KeyAction, whose kind is none for a
 * byte without a meaning. The caller has to sort out the -1 of an unassigned key before narrowing
 * to a byte.
 */
#include "app/key_dispatch.h"

#include "app/command_ids.h"
#include "canvas/canvas_input.h"
#include "settings/key_table.h"

namespace {

// A command byte is category * 32 + index.
constexpr int kCategoryShift = 5;
constexpr uint8_t kIndexMask = 0x1F;

enum KeyCategory : int {
    categoryTool = 0,
    categoryEdit = 1,
    categoryView = 2,
    categoryKeyDrag = 3,  // read by the canvas while a press starts
    categoryBrush = 4,
    categoryDrawType = 5,
    categoryLayer = 6,
};

using K = KeyActionKind;
// In these tables the position is the index held in the command byte, so reordering rows would
// change what already assigned keys do.
constexpr KeyAction kEdit[] = {{K::command, cmdUndo},
                               {K::command, cmdRedo},
                               {K::command, cmdClearLayer},
                               {K::command, cmdFlipLayerHorizontal},
                               {K::command, cmdColorize}};
constexpr KeyAction kView[] = {{K::command, cmdControlWindow},
                               {K::command, cmdLayerWindow},
                               {K::command, cmdPreviewWindow},
                               {K::command, cmdImageViewWindow},
                               {K::command, cmdAnimationTest},
                               {K::command, cmdGrid},
                               {K::zoomIn, 0},
                               {K::zoomOut, 0},
                               {K::zoom100, 0},
                               {K::resetRotation, 0},
                               {K::command, cmdMirror}};
constexpr KeyAction kBrush[] = {{K::brushStep, 0},      {K::brushStep, 1},  {K::brushStep, 2},
                                {K::brushStep, 3},      {K::layerAbove, 0}, {K::layerBelow, 0},
                                {K::togglePenEraser, 0}};
constexpr KeyAction kLayer[] = {
    {K::command, cmdLayerNew}, {K::opacityUp, 0}, {K::opacityDown, 0}, {K::toggleVisible, 0}};

// An index can reach 31, far past the end of the tables, so one without a row gives the empty
// action.
template <size_t N>
KeyAction pick(const KeyAction (&table)[N], int index)
{
    return index < static_cast<int>(N) ? table[index] : KeyAction{};
}

}  // namespace

// Example: 70 is 2 * 32 + 6, category view and index 6, so zoomIn. 38 is 1 * 32 + 6, but the edit
// table ends at index 4, so the result is none. Key-drag bytes and the unused category 7 also give
// none.
KeyAction keyActionForCommandByte(uint8_t commandByte)
{
    const int index = commandByte & kIndexMask;
    switch (commandByte >> kCategoryShift) {
        case categoryTool:
            return index < toolCount ? KeyAction{K::selectTool, index} : KeyAction{};
        case categoryEdit:
            return pick(kEdit, index);
        case categoryView:
            return pick(kView, index);
        case categoryBrush:
            return pick(kBrush, index);
        case categoryDrawType:
            return index < drawTypeCount ? KeyAction{K::drawType, index} : KeyAction{};
        case categoryLayer:
            return pick(kLayer, index);
        default:
            return {};
    }
}

int32_t keyTableCommandFor(const KeyTable& table, int virtualKey)
{
    // Turned away before the search, so that a table entry whose key is 0 can't match.
    if (virtualKey <= 0 || virtualKey > 0xFF) return -1;
    for (int i = 0; i < KeyTable::kCount; ++i)
        if (KeyTable::keyOf(table.entries[i]) == virtualKey) return KeyTable::commandOf(table.entries[i]);
    return -1;
}
