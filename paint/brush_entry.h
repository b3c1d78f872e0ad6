#pragma once
// One brush of the brush list: a 28-byte record stored byte for byte in blist.dat.
#include <cstddef>
#include <cstdint>

constexpr int kBrushEntrySize = 28;
constexpr int kBrushNameSize = 16;
constexpr int kBrushCount = 32;

// flags bits
constexpr uint8_t kBrushAntialias = 0x01;
constexpr uint8_t kBrushOverpaint = 0x02;
constexpr uint8_t kBrushCurve = 0x04;

struct BrushEntry {
    char name[kBrushNameSize];  // 0: Shift-JIS, zero-terminated
    uint16_t size;              // 16: diameter in tenths of a pixel, 5..1000
    uint8_t density;            // 18: 1..255
    uint8_t minSize;            // 19: percent of size at zero pressure, 0..100
    uint8_t minDensity;         // 20: percent of density at zero pressure, 0..100
    uint8_t interval;           // 21: dab spacing in percent of the diameter, 1..100
    uint8_t pressure;           // 22: pressure response 0..100, 50 = linear
    uint8_t smoothing;          // 23: 0 = default level, v = 1..26 means level v - 1
    uint8_t tip;                // 24: tip index 0..15
    uint8_t flags;              // 25: kBrushAntialias | kBrushOverpaint | kBrushCurve
    uint8_t key;                // 26: shortcut virtual-key code, 0 = none
    uint8_t smoothingType;      // 27: 0 strong, 1 medium, 2 weak
};
static_assert(sizeof(BrushEntry) == kBrushEntrySize, "BrushEntry must stay 28 bytes");

struct BrushList {
    BrushEntry entries[kBrushCount];
};

// Byte-exact little-endian serialisation of one record (28 bytes, no validation: stored bytes are
// kept as they are; consumers clamp when they use them).
void brushEntryToBytes(const BrushEntry& entry, uint8_t out[kBrushEntrySize]);
BrushEntry brushEntryFromBytes(const uint8_t in[kBrushEntrySize]);

// Brings every numeric field into its documented range (used before a record drives drawing).
void clampBrushEntry(BrushEntry& entry);

// Sets the name from Shift-JIS bytes, cut to 15 bytes without splitting a double-byte character.
void setBrushName(BrushEntry& entry, const char* sjis);
