/*
 * Builds the default brush records from fixed parameters, with sizes in tenths of a pixel. Each
 * record starts zeroed and gets its name through setBrushName.
 */
#include "paint/builtin_brushes.h"

#include <cstring>

namespace {
const char kPenName[] = "\x83\x79\x83\x93";                     // ペン
const char kEraserName[] = "\x8f\xc1\x82\xb5\x83\x53\x83\x80";  // 消しゴム
const char kSpareName[] = "---";

BrushEntry makeEntry(const char* name, uint16_t size, uint8_t density, uint8_t minSize, uint8_t minDensity,
                     uint8_t interval, uint8_t smoothing, uint8_t tip, uint8_t flags)
{
    BrushEntry e;
    std::memset(&e, 0, sizeof e);
    setBrushName(e, name);
    e.size = size;
    e.density = density;
    e.minSize = minSize;
    e.minDensity = minDensity;
    e.interval = interval;
    e.pressure = 50;
    e.smoothing = smoothing;
    e.tip = tip;
    e.flags = flags;
    e.key = 0;
    e.smoothingType = 0;
    return e;
}
}  // namespace

BrushEntry builtinBrushEntry(int index)
{
    // A 20-pixel eraser; minimum size and density of 100 percent keep it at full strength even at
    // zero pressure.
    if (index == 1)
        return makeEntry(kEraserName, 200, 255, 100, 100, 20, 1, 0, kBrushAntialias | kBrushOverpaint);
    // An 8-pixel pen that can thin to nothing at zero pressure but keeps its density.
    BrushEntry e = makeEntry(kPenName, 80, 255, 0, 100, 10, 3, 1, kBrushAntialias);
    // Spare entries differ from the pen only in name.
    if (index != 0) setBrushName(e, kSpareName);
    return e;
}

void installBuiltinBrushList(BrushList& list)
{
    for (int i = 0; i < kBrushCount; ++i) list.entries[i] = builtinBrushEntry(i);
}
