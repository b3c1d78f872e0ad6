#pragma once
// The tablet context of one window. Each tablet event over the program becomes one PointerSample,
// handed to the context's sink while the event is delivered: nothing is queued, so nothing is lost
// when the interface thread is busy for a while. A sample carries the event's own time stamp (on
// the tick count's clock) and keys, its buttons (buttonLeft the tip, buttonSidePen the lower side switch,
// buttonSideTail the upper one), its pressure as the device's value with the maximum of its axis, and its
// position in the context's input units: absolute tablet units that map to sub-pixel screen coordinates
// through the context description (the classic packet-to-screen rule applies unchanged: inputs and outputs
// are 16 units a pixel, the y extents have opposite signs so that y is not flipped). While the pen is
// near the tablet, mouse events synthesised from it are not delivered as mouse messages to the
// context's window.

#include <cstdint>
#include <functional>

#include "platform/pointer_sample.h"
#include "platform/win_types.h"

struct TabletContextInfo {
    int32_t maxPressure = 0;
    int32_t inOrgX = 0, inOrgY = 0, inExtX = 0, inExtY = 0;
    int32_t outOrgX = 0, outOrgY = 0, outExtX = 0, outExtY = 0;
    int32_t sysOrgX = 0, sysOrgY = 0, sysExtX = 0, sysExtY = 0;
};

using TabletSink = std::function<void(const PointerSample&)>;

// Opens the one tablet context for a window; returns a nonzero context handle.
uintptr_t tabletOpen(WindowHandle window, TabletSink sink);
void tabletClose(uintptr_t context);
bool tabletGetInfo(uintptr_t context, TabletContextInfo* info);

// Test support: a tablet event through the real Qt event path at a client point of `window`.
// type: 0 press, 1 move, 2 release. pressure 0..1. sideButtons: buttonSidePen, buttonSideTail.
// time: the event's time stamp (0: the current tick).
bool simulateTablet(WindowHandle window, int type, double x, double y, double pressure, uint32_t sideButtons,
                    bool eraser, uint32_t time = 0);
