#pragma once
// The drawing parameters derived from a brush entry when a stroke or a shape begins.
#include <cstdint>

#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/pressure_curve.h"

struct StrokeParams {
    double maxDiameter = 1.0;      // pixels
    double minDiameter = 0.0;      // pixels, reached at zero pressure
    int32_t density = 255;         // 1..255
    int32_t minDensity = 0;        // reached at zero pressure
    float interval = 0.1f;         // dab spacing as a fraction of the diameter
    float pressureFrom = 1.0f;     // pressure at the start of the segment being drawn
    float pressureTo = 1.0f;       // and at its end
    const uint8_t* tip = nullptr;  // 100 x 100 texels
    uint64_t tipKey = 0;           // key of the tip's texels (see tipKey() in paint/dab.h), 0 = none
    bool overpaint = false;
    bool antialias = true;
    int32_t smoothingCount = 0;  // window n = 2 x level
    bool curve = false;
    int32_t smoothingType = 0;
    PressureCurve pressure;  // the response table the walker reads (linear when never built)
};

// Free-hand strokes. defHosei is the setting DefHosei (level used when the entry says 0).
// The entry's fields are clamped to their ranges first; the pressure curve is built into the result.
StrokeParams paramsForStroke(const BrushEntry& entry, const TipSet& tips, int defHosei);
// Shapes: minimum diameter 0, both pressures 1.0, linear pressure curve.
StrokeParams paramsForShape(const BrushEntry& entry, const TipSet& tips);
