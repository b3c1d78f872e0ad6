#pragma once
// What an assigned key does: the command byte of a key-table entry turned into an action for the
// main window.
#include <cstdint>

struct KeyTable;

enum class KeyActionKind {
    none,
    selectTool,  // value: tool index
    command,     // value: menu command id
    zoomIn,
    zoomOut,
    zoom100,
    resetRotation,
    brushStep,  // value: 0 left, 1 right, 2 up, 3 down
    layerAbove,
    layerBelow,
    togglePenEraser,
    drawType,  // value: draw type index
    opacityUp,
    opacityDown,
    toggleVisible,
};

struct KeyAction {
    KeyActionKind kind = KeyActionKind::none;
    int32_t value = 0;
    bool operator==(const KeyAction&) const = default;
};

KeyAction keyActionForCommandByte(uint8_t commandByte);

// Command byte of the first key-table entry with this key, or -1. Key 0 never matches.
int32_t keyTableCommandFor(const KeyTable& table, int virtualKey);
