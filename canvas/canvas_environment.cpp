/*
 * Answers the controller's questions about keys, cursor, clock and tablet and passes on its window
 * requests, mostly through the optional callbacks in services. Where a callback is unset, a query
 * answers false, zero or a default point and a request does nothing.
 */
#include "canvas/canvas_environment.h"

#include "settings/app_settings.h"

bool CanvasEnvironment::keyHeld(int virtualKey)
{
    return services.keyHeld && services.keyHeld(virtualKey);
}

int CanvasEnvironment::keyPlusDragKey(int action)
{
    if (action < 0 || action >= keyDragCount) return 0;
    const KeyTable& t = appSettings().keyTable;
    const int pos = t.dragBlock + action;
    // With a block start of 20, action 3 reads entry 23. The start is tested by itself because a
    // negative one could still give a valid position: -2 + 5 = 3.
    if (t.dragBlock < 0 || pos >= KeyTable::kCount) return 0;
    return KeyTable::keyOf(t.entries[pos]);
}

ViewPoint CanvasEnvironment::cursorScreen()
{
    return services.cursorScreen ? services.cursorScreen() : ViewPoint{};
}

ViewPoint CanvasEnvironment::clientOriginScreen()
{
    return services.clientOriginScreen ? services.clientOriginScreen() : ViewPoint{};
}

bool CanvasEnvironment::cursorOverCanvas()
{
    return services.cursorOverCanvas && services.cursorOverCanvas();
}

uint32_t CanvasEnvironment::tickCount()
{
    return services.tickCount ? services.tickCount() : 0;
}

void CanvasEnvironment::tabletPacket(double& screenX, double& screenY, float& pressure)
{
    if (tablet) {
        tablet->currentScreen(screenX, screenY);
        pressure = tablet->pressure();
        return;
    }
    // Without a tablet the cursor stands in for the pen, in whole pixels and at full pressure.
    const ViewPoint c = cursorScreen();
    screenX = c.x;
    screenY = c.y;
    pressure = 1.0f;
}

void CanvasEnvironment::captureMouse()
{
    if (services.capture) services.capture(true);
}

void CanvasEnvironment::releaseMouse()
{
    if (services.capture) services.capture(false);
}

void CanvasEnvironment::setCanvasCursor(int32_t tool)
{
    if (services.setCursorForTool) services.setCursorForTool(tool);
}

void CanvasEnvironment::repaintNow()
{
    if (services.repaintNow) services.repaintNow();
}

void CanvasEnvironment::xorBrushCircle(int32_t x, int32_t y, int32_t diameter)
{
    if (drawBrushCircle) drawBrushCircle(x, y, diameter);
}
