/*
 * Converts the units of a brush entry into the numbers that dab drawing works with; shapes start
 * from the stroke values and override pressure and minimum size.
 */
#include "paint/stroke_params.h"

#include <algorithm>

#include "paint/dab.h"

StrokeParams paramsForStroke(const BrushEntry& raw, const TipSet& tips, int defHosei)
{
    BrushEntry e = raw;
    clampBrushEntry(e);
    StrokeParams p;
    // Tenths of a pixel, then a percentage of the result: size 125 with minSize 40 gives 12.5 and
    // 5 pixels.
    p.maxDiameter = e.size * 0.1;
    p.minDiameter = p.maxDiameter * e.minSize * 0.01;
    p.density = e.density;
    p.minDensity = e.minDensity * e.density / 100;
    p.interval = e.interval * 0.01f;
    p.pressureFrom = 1.0f;
    p.pressureTo = 1.0f;
    p.tip = tips.tips[e.tip].texels;
    p.tipKey = tipKey(p.tip);
    p.overpaint = (e.flags & kBrushOverpaint) != 0;
    p.antialias = (e.flags & kBrushAntialias) != 0;
    // An entry of 4 means level 3 and a count of 6; 0 defers to the setting.
    const int level = e.smoothing >= 1 ? e.smoothing - 1 : std::clamp(defHosei, 0, 25);
    p.smoothingCount = 2 * level;
    p.curve = (e.flags & kBrushCurve) != 0;
    p.smoothingType = e.smoothingType;
    p.pressure.build(e.pressure);
    return p;
}

StrokeParams paramsForShape(const BrushEntry& entry, const TipSet& tips)
{
    StrokeParams p = paramsForStroke(entry, tips, 0);
    p.minDiameter = 0.0;
    p.pressureFrom = 1.0f;
    p.pressureTo = 1.0f;
    p.pressure.build(50);
    return p;
}
