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

void TabletInput::useContext(const TabletContextInfo& info)
{
    TabletContextGeometry g;
    g.inOrgX = info.inOrgX;
    g.inOrgY = info.inOrgY;
    g.inExtX = info.inExtX;
    g.inExtY = info.inExtY;
    g.outOrgX = info.outOrgX;
    g.outOrgY = info.outOrgY;
    g.outExtX = info.outExtX;
    g.outExtY = info.outExtY;
    g.sysOrgX = info.sysOrgX;
    g.sysOrgY = info.sysOrgY;
    g.sysExtX = info.sysExtX;
    g.sysExtY = info.sysExtY;
    setGeometry(g);
    maxPressure = info.maxPressure;
    available = true;
}

void TabletInput::packetToScreen(double x, double y, double& sx, double& sy) const
{
    double a = x - g_.inOrgX;
    if (nonNegative(g_.outExtX) != nonNegative(g_.inExtX)) a = absInExtX_ - a;
    double b = y - g_.inOrgY;
    // Tablet y grows upward, screen y downward.
    if (nonNegative(g_.outExtY) == nonNegative(g_.inExtY)) b = absInExtY_ - b;
    sx = (a * outPerInX_ + g_.outOrgX) * sysPerOutX_ + g_.sysOrgX;
    sy = (b * outPerInY_ + g_.outOrgY) * sysPerOutY_ + g_.sysOrgY;
}

PointerSample TabletInput::windowSample(const PointerSample& tablet, const TabletFrame& f) const
{
    PointerSample s = tablet;
    double sx = 0.0, sy = 0.0;
    packetToScreen(tablet.x, tablet.y, sx, sy);
    if (f.optFlag & kOptMouseCoordinates) {
        s.x = f.cursorX;
        s.y = f.cursorY;
    } else {
        s.x = sx - f.originX;
        s.y = sy - f.originY;
    }
    s.maxPressure = maxPressure;
    s.pressure = maxPressure > 0 ? static_cast<float>(s.rawPressure) / static_cast<float>(maxPressure) : 1.0f;
    s.buttons &= buttonLeft | buttonSidePen | buttonSideTail;
    s.dragKeys = f.dragKeys;
    s.device = tablet.device == PointerDevice::penEraser ? PointerDevice::penEraser : PointerDevice::penTip;
    s.overCanvas = !f.overCanvasAt || f.overCanvasAt(sx, sy);
    return s;
}

void TabletInput::onSample(const PointerSample& tablet, const TabletFrame& f, CanvasInput& input)
{
    const PointerSample s = windowSample(tablet, f);
    if (!havePrevious_) {
        // The first sample stands in for the previous one too (no move), but with no button down:
        // the first sample of a stroke is already the press, which must not be lost.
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
