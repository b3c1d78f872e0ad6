#pragma once

#include <cstdint>

#include "core/density_plane.h"

// Animation role, (flags >> 1) & 3.
enum LayerRole : int {
    LayerRoleFrame = 0,       // "フレーム（コマ）"
    LayerRoleBackground = 1,  // "背景"
    LayerRoleHidden = 2,      // "表示しない"
};

constexpr uint8_t LayerFlagVisible = 0x01;
constexpr uint8_t LayerFlagRoleMask = 0x06;  // the animation role
constexpr int LayerRoleShift = 1;
constexpr int LayerNameSize = 32;
constexpr int LayerOpacityMax = 128;

// One layer: ink of a single colour whose strength per pixel is the plane.
struct Layer {
    char name[LayerNameSize] = {};      // Shift-JIS, always zero-terminated inside the 32 bytes
    uint32_t colour = 0;                // 0x00RRGGBB
    uint8_t opacity = LayerOpacityMax;  // 0..128
    uint8_t flags = LayerFlagVisible;   // bit 0 visible, bits 1-2 role
    DensityPlane plane;

    bool visible() const { return (flags & LayerFlagVisible) != 0; }
    void setVisible(bool on) { flags = on ? (flags | LayerFlagVisible) : (flags & ~LayerFlagVisible); }
    int role() const { return (flags & LayerFlagRoleMask) >> LayerRoleShift; }
    void setRole(int role)
    {
        flags = static_cast<uint8_t>((flags & ~LayerFlagRoleMask) |
                                     ((role << LayerRoleShift) & LayerFlagRoleMask));
    }

    // Copies a Shift-JIS name, cut to 31 bytes without splitting a double-byte character.
    void setName(const char* sjis);
    // Copies a raw 32-byte name field (from a file or record) and keeps it terminated.
    void setNameField(const char* field32);
    // Name, colour, opacity and flags of another layer (not the pixels).
    void copySettingsFrom(const Layer& other);
};

// Opacity 0..128 shown as percent, and back: percent = trunc(opacity * 0.78125 + 0.5),
// opacity = trunc(percent * 1.28 + 0.5).
int opacityToPercent(int opacity);
int percentToOpacity(int percent);
