#pragma once
// Tablet packets. Qt's tablet events become a packet stream for one window: each packet is announced
// with WT_PACKET (first parameter the packet serial, second the context) and fetched with
// tabletGetPacket. Packet coordinates are absolute tablet units that map to sub-pixel screen
// coordinates through the context description (the classic packet-to-screen rule applies unchanged:
// inputs and outputs are 16 units a pixel, the y extents have opposite signs so that y is not flipped).
// While the pen is near the tablet, mouse events synthesised from it are not delivered as mouse
// messages.

#include <cstdint>

#include "platform/win_types.h"

struct TabletPacket {
    int32_t cursor = 0;    // 2 for the eraser end, 1 for the tip
    uint32_t buttons = 0;  // bit 0 tip, bit 1 lower side switch, bit 2 upper side switch
    int32_t x = 0, y = 0;
    int32_t pressure = 0;  // 0..maxPressure
};

struct TabletContextInfo {
    int32_t maxPressure = 0;
    int32_t inOrgX = 0, inOrgY = 0, inExtX = 0, inExtY = 0;
    int32_t outOrgX = 0, outOrgY = 0, outExtX = 0, outExtY = 0;
    int32_t sysOrgX = 0, sysOrgY = 0, sysExtX = 0, sysExtY = 0;
};

// Opens the one packet context for a window; returns a nonzero context handle.
uintptr_t tabletOpen(WindowHandle window, int queueSize);
void tabletClose(uintptr_t context);
bool tabletGetInfo(uintptr_t context, TabletContextInfo* info);
// Fetches a packet still held in the queue; false when it has been overwritten or never existed.
bool tabletGetPacket(uintptr_t context, uint32_t serial, TabletPacket* packet);

// Test support: a tablet event through the real Qt event path at a client point of `window`.
// type: 0 press, 1 move, 2 release. pressure 0..1. buttons as in TabletPacket (bits 1 and 2).
bool simulateTablet(WindowHandle window, int type, double x, double y, double pressure, uint32_t sideButtons,
                    bool eraser);
