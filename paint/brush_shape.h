#pragma once
// Brush tips: 100 x 100 grey texels with a Shift-JIS name, and the set of 16 tips.
#include <cstdint>

constexpr int kTipSide = 100;
constexpr int kTipTexels = kTipSide * kTipSide;
constexpr int kTipCount = 16;
constexpr int kTipNameSize = 16;

struct BrushShape {
    char name[kTipNameSize];     // Shift-JIS, zero-terminated
    uint8_t texels[kTipTexels];  // texel (u, v) at v * 100 + u, row 0 at the top
};

struct TipSet {
    BrushShape tips[kTipCount];
    bool modified = false;  // the set is written at exit only when this is set
};

// Sets a tip name from Shift-JIS bytes, cut to 15 bytes without splitting a double-byte character
// and zero-filled to 16 bytes.
void setTipName(BrushShape& shape, const char* sjis);
