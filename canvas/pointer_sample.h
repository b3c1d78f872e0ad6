#pragma once
// Pointer samples as the canvas receives them and as its tools receive them.
#include <cstdint>

#include "platform/pointer_sample.h"

// A sample in image coordinates, as tools receive it (ruler constraints already applied where the
// interaction asks for them). Pressure is 1 for mouse-driven interactions.
struct InputSample {
    double x = 0.0;
    double y = 0.0;
    float pressure = 1.0f;
    double windowX = 0.0;  // the window position it came from (for previews)
    double windowY = 0.0;
    uint32_t buttons = 0;
    uint32_t modifiers = 0;
    uint32_t time = 0;
    PointerDevice device = PointerDevice::mouse;
};
