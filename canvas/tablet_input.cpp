#include "canvas/tablet_input.h"

#include <cstdlib>

#include "canvas/canvas_input.h"
#include "settings/app_settings.h"

namespace {
int32_t absNonZero(int32_t v)
{
    // A zero extent would divide by zero; treat it as one unit.
    const int64_t a = std::llabs(static_cast<int64_t>(v));
    return a == 0 ? 1 : static_cast<int32_t>(a > 2147483647 ? 2147483647 : a);
}
bool nonNegative(int32_t v)
{
    return v >= 0;
}
}  // namespace

void TabletInput::setGeometry(const TabletContextGeometry& g)
{
    g_ = g;
    absInExtX_ = absNonZero(g.inExtX);
    absInExtY_ = absNonZero(g.inExtY);
    absOutExtX_ = absNonZero(g.outExtX);
    absOutExtY_ = absNonZero(g.outExtY);
    outPerInX_ = static_cast<double>(absOutExtX_) / absInExtX_;
    outPerInY_ = static_cast<double>(absOutExtY_) / absInExtY_;
    sysPerOutX_ = static_cast<double>(g.sysExtX) / absOutExtX_;
    sysPerOutY_ = static_cast<double>(g.sysExtY) / absOutExtY_;
}

void TabletInput::packetToScreen(int32_t x, int32_t y, double& sx, double& sy) const
{
    double a = static_cast<double>(x) - g_.inOrgX;
    if (nonNegative(g_.outExtX) != nonNegative(g_.inExtX)) a = absInExtX_ - a;
    double b = static_cast<double>(y) - g_.inOrgY;
    // Tablet y grows upward, screen y downward.
    if (nonNegative(g_.outExtY) == nonNegative(g_.inExtY)) b = absInExtY_ - b;
    sx = (a * outPerInX_ + g_.outOrgX) * sysPerOutX_ + g_.sysOrgX;
    sy = (b * outPerInY_ + g_.outOrgY) * sysPerOutY_ + g_.sysOrgY;
}

PointerSample TabletInput::sampleFor(const CanvasTabletPacket& p, const TabletFrame& f) const
{
    PointerSample s;
    if (f.optFlag & kOptMouseCoordinates) {
        s.x = f.cursorX;
        s.y = f.cursorY;
    } else {
        double sx = 0.0, sy = 0.0;
        packetToScreen(p.x, p.y, sx, sy);
        s.x = sx - f.originX;
        s.y = sy - f.originY;
    }
    s.rawPressure = p.pressure;
    s.maxPressure = maxPressure;
    s.pressure = maxPressure > 0 ? static_cast<float>(p.pressure) / static_cast<float>(maxPressure) : 1.0f;
    s.buttons = ((p.buttons & tabletTip) ? buttonLeft : 0u) |
                ((p.buttons & tabletSideLower) ? buttonSidePen : 0u) |
                ((p.buttons & tabletSideUpper) ? buttonSideTail : 0u);
    s.modifiers = f.modifiers;
    s.dragKeys = f.dragKeys;
    s.time = f.time;
    s.device = p.cursor == kTabletEraserCursor ? PointerDevice::penEraser : PointerDevice::penTip;
    s.overCanvas = f.overCanvas;
    return s;
}

void TabletInput::onPacket(const CanvasTabletPacket& p, const TabletFrame& f, CanvasInput& input)
{
    const PointerSample s = sampleFor(p, f);
    if (!havePrevious_) {
        // The first packet stands in for the previous one too (no move), but with no button down:
        // the window layer's first packet of a stroke is already the press, which must not be lost.
        previous_ = s;
        previous_.buttons = 0;
        havePrevious_ = true;
    }
    const PointerSample prev = previous_;
    previous_ = s;

    const bool eraser = s.device == PointerDevice::penEraser;
    if (eraser != lastWasEraser_ && (f.optFlag & kOptStylusSwitchesTool)) {
        lastWasEraser_ = eraser;
        input.selectTool(eraser ? toolEraser : toolPen, false);
    }

    // Side switches go to the controller as mouse-sourced presses, so that what they start follows
    // the pointer like a mouse drag. A switch left to the driver acts as the mouse button the driver
    // reports it as (the lower one as the middle button, the upper one as the right button), with
    // the canvas functions of those buttons.
    const uint32_t changed = prev.buttons ^ s.buttons;
    struct Switch {
        uint32_t bit;
        int32_t setting;
        int32_t kind;
        int32_t driverKind;
    } const switches[] = {{buttonSidePen, f.sideType1, pointerSidePen, pointerMiddle},
                          {buttonSideTail, f.sideType2, pointerSideTail, pointerRight}};
    PointerSample asMouse = s;
    asMouse.device = PointerDevice::mouse;
    for (const Switch& w : switches) {
        if (!(changed & w.bit)) continue;
        const int32_t kind = w.setting == sideDriver ? w.driverKind : w.kind;
        if (s.buttons & w.bit)
            input.pointerDown(kind, asMouse);
        else
            input.pointerUp(kind, asMouse);
    }

    if (changed & buttonLeft) {
        if (s.buttons & buttonLeft) {
            input.pointerDown(pointerPrimary, s);
        } else {
            input.notePenUp(s.time);
            input.pointerUp(pointerPrimary, s);
        }
    }
    if (s.x != prev.x || s.y != prev.y) input.pointerMove(s);
}
