#pragma once
// What the canvas controller asks of the window system, as plain callbacks: the canvas window
// installs them when it is created. Free of window-layer and raster types so either side can
// include it.
#include <cstdint>
#include <functional>

#include "canvas/view_geometry.h"

struct CanvasWindowServices {
    std::function<bool(int virtualKey)> keyHeld;
    std::function<ViewPoint()> cursorScreen;
    std::function<ViewPoint()> clientOriginScreen;
    std::function<bool()> cursorOverCanvas;
    std::function<uint32_t()> tickCount;
    std::function<void(bool on)> capture;
    std::function<void(int32_t tool)> setCursorForTool;
    std::function<void()> repaintNow;
    std::function<void(const ViewRect&)> invalidate;
    std::function<void(bool shown, const ScrollBarLayout&, int32_t posX, int32_t posY)> setScrollBars;
    std::function<void(int32_t& w, int32_t& h)> clientSize;
};
