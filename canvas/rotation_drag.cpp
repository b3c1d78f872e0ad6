/*
 * Turns cursor positions into whole-degree directions around the window centre and adds up their
 * changes between moves.
 */
#include "canvas/rotation_drag.h"

#include <cmath>

#include "canvas/view_geometry.h"

namespace {
double cursorAngle(int32_t x, int32_t y, int32_t halfW, int32_t halfH)
{
    return std::atan2(static_cast<double>(y - halfH), static_cast<double>(x - halfW)) * 180.0 /
           3.14159265358979323846;
}
}  // namespace

void RotationDrag::begin(int32_t currentAngle, int32_t x, int32_t y, int32_t halfW, int32_t halfH)
{
    angleStart = currentAngle;
    reference = static_cast<int32_t>(cursorAngle(x, y, halfW, halfH));
}

int32_t RotationDrag::move(int32_t x, int32_t y, int32_t halfW, int32_t halfH, bool snap)
{
    const int32_t a = static_cast<int32_t>(cursorAngle(x, y, halfW, halfH));
    // Crossing left of the centre jumps from 179 to -179, a change of -358 instead of 2, hence the
    // wrap.
    angleStart = wrapAngleOnce(angleStart + a - reference);
    reference = a;
    // The stored angle stays unsnapped: 100 returns 90, yet small moves still add up.
    return snap ? angleStart / 45 * 45 : angleStart;
}
