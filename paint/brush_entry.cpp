/*
 * Converts brush records to and from their stored bytes, field by field at fixed offsets.
 * Conversion keeps out-of-range values, so a record that was read needs clampBrushEntry before its
 * numbers are relied on.
 */
#include "paint/brush_entry.h"

#include <algorithm>
#include <cstring>

#include "paint/brush_shape.h"
#include "core/text_codec.h"

void brushEntryToBytes(const BrushEntry& e, uint8_t out[kBrushEntrySize])
{
    std::memcpy(out, e.name, kBrushNameSize);
    // Low byte first: size 1000 (0x03E8) is stored as E8 03.
    out[16] = uint8_t(e.size & 0xff);
    out[17] = uint8_t(e.size >> 8);
    out[18] = e.density;
    out[19] = e.minSize;
    out[20] = e.minDensity;
    out[21] = e.interval;
    out[22] = e.pressure;
    out[23] = e.smoothing;
    out[24] = e.tip;
    out[25] = e.flags;
    out[26] = e.key;
    out[27] = e.smoothingType;
}

BrushEntry brushEntryFromBytes(const uint8_t in[kBrushEntrySize])
{
    BrushEntry e;
    std::memcpy(e.name, in, kBrushNameSize);
    e.size = uint16_t(in[16] | (in[17] << 8));
    e.density = in[18];
    e.minSize = in[19];
    e.minDensity = in[20];
    e.interval = in[21];
    e.pressure = in[22];
    e.smoothing = in[23];
    e.tip = in[24];
    e.flags = in[25];
    e.key = in[26];
    e.smoothingType = in[27];
    return e;
}

// The name and the shortcut key are left as they are.
void clampBrushEntry(BrushEntry& e)
{
    e.size = std::clamp<uint16_t>(e.size, 5, 1000);
    e.density = std::max<uint8_t>(e.density, 1);
    e.minSize = std::min<uint8_t>(e.minSize, 100);
    e.minDensity = std::min<uint8_t>(e.minDensity, 100);
    e.interval = std::clamp<uint8_t>(e.interval, 1, 100);
    e.pressure = std::min<uint8_t>(e.pressure, 100);
    e.smoothing = std::min<uint8_t>(e.smoothing, 26);
    // Keeps the tip usable as an index into the tip set, at most 15.
    e.tip = std::min<uint8_t>(e.tip, kTipCount - 1);
    // Bits other than these three are dropped.
    e.flags &= kBrushAntialias | kBrushOverpaint | kBrushCurve;
    e.smoothingType = std::min<uint8_t>(e.smoothingType, 2);
}

void setBrushName(BrushEntry& e, const char* sjis)
{
    // A null name is treated as an empty one.
    copySjisField(e.name, kBrushNameSize, sjis ? sjis : "");
}
