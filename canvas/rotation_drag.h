#pragma once
// Angle bookkeeping of the canvas-rotation drag: the view turns by the change of the cursor's
// direction seen from the window centre.
#include <cstdint>

struct RotationDrag {
    int32_t angleStart = 0;
    int32_t reference = 0;

    // Starts at the current view angle; (x, y) is the cursor relative to the client origin.
    void begin(int32_t currentAngle, int32_t x, int32_t y, int32_t halfW, int32_t halfH);
    // Returns the angle to apply for the new cursor position (multiples of 45 while snapping).
    int32_t move(int32_t x, int32_t y, int32_t halfW, int32_t halfH, bool snap);
};
