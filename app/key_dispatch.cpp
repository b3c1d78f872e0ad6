#include "app/key_dispatch.h"

#include "app/command_ids.h"
#include "settings/key_table.h"

KeyAction keyActionForCommandByte(uint8_t commandByte)
{
    const int category = commandByte >> 5;
    const int index = commandByte & 0x1F;
    switch (category) {
        case 0:
            if (index < 9) return {KeyActionKind::selectTool, index};
            break;
        case 1: {
            static const uint16_t edit[4] = {cmdUndo, cmdRedo, cmdClearLayer, cmdFlipLayerHorizontal};
            if (index < 4) return {KeyActionKind::command, edit[index]};
            break;
        }
        case 2:
            if (index <= 4) return {KeyActionKind::command, cmdControlWindow + index};
            switch (index) {
                case 5:
                    return {KeyActionKind::command, cmdGrid};
                case 6:
                    return {KeyActionKind::zoomIn, 0};
                case 7:
                    return {KeyActionKind::zoomOut, 0};
                case 8:
                    return {KeyActionKind::zoom100, 0};
                case 9:
                    return {KeyActionKind::resetRotation, 0};
                case 10:
                    return {KeyActionKind::command, cmdMirror};
                default:
                    break;
            }
            break;
        case 3:
            break;  // key-plus-drag: read by the canvas while a press starts
        case 4:
            if (index <= 3) return {KeyActionKind::brushStep, index};
            if (index == 4) return {KeyActionKind::layerAbove, 0};
            if (index == 5) return {KeyActionKind::layerBelow, 0};
            if (index == 6) return {KeyActionKind::togglePenEraser, 0};
            break;
        case 5:
            if (index < 9) return {KeyActionKind::drawType, index};
            break;
        case 6:
            switch (index) {
                case 0:
                    return {KeyActionKind::command, cmdLayerNew};
                case 1:
                    return {KeyActionKind::opacityUp, 0};
                case 2:
                    return {KeyActionKind::opacityDown, 0};
                case 3:
                    return {KeyActionKind::toggleVisible, 0};
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return {};
}

int32_t keyTableCommandFor(const KeyTable& table, int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 0xFF) return -1;
    for (int i = 0; i < KeyTable::kCount; ++i)
        if (KeyTable::keyOf(table.entries[i]) == virtualKey) return KeyTable::commandOf(table.entries[i]);
    return -1;
}
