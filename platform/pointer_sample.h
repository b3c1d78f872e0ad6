#pragma once
// One pointer event as the platform delivers it: built by the tablet context straight from each tablet
// event, or by the canvas window from a mouse message, then pushed down into the canvas controller.
// Nothing below asks back for the cursor, the window origin, the pressure or the keys.
#include <cstdint>

enum class PointerDevice : uint8_t { mouse, penTip, penEraser };

// Buttons held at the event.
enum PointerButton : uint32_t {
    buttonLeft = 1u << 0,  // left button or pen tip
    buttonRight = 1u << 1,
    buttonMiddle = 1u << 2,
    buttonSidePen = 1u << 3,   // pen side switch on the pen side (lower)
    buttonSideTail = 1u << 4,  // pen side switch on the tail side (upper)
};

// Keys held at the event.
enum ModifierKey : uint32_t {
    modifierShift = 1u << 0,
    modifierControl = 1u << 1,
    modifierAlt = 1u << 2,
    modifierSpace = 1u << 3,
    modifierEnter = 1u << 4,
};

struct PointerSample {
    // Window (client) position, sub-pixel for the tablet. As the tablet context hands a sample over,
    // the position is still in the context's input units; TabletInput maps it to the window.
    double x = 0.0;
    double y = 0.0;
    float pressure = 1.0f;    // normalised 0..1 (1 for the mouse)
    int32_t rawPressure = 0;  // the device's value and the maximum of its axis (0 for the mouse)
    int32_t maxPressure = 0;
    uint32_t buttons = 0;    // PointerButton bits
    uint32_t modifiers = 0;  // ModifierKey bits
    uint32_t dragKeys = 0;   // bit n: the key assigned to key-plus-drag action n is held
    uint32_t time = 0;       // the event's own millisecond time stamp
    PointerDevice device = PointerDevice::mouse;
    bool overCanvas = true;  // the window under the pointer is the canvas

    bool fromMouse() const { return device == PointerDevice::mouse; }
    bool held(ModifierKey key) const { return (modifiers & key) != 0; }
};
