#include "canvas/tablet_input.h"

#include <cstdlib>

#include "canvas/canvas_input.h"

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

float TabletInput::pressure() const
{
    if (maxPressure <= 0) return 1.0f;
    return static_cast<float>(current_.pressure) / static_cast<float>(maxPressure);
}

void TabletInput::onPacket(const CanvasTabletPacket& p, CanvasInput& input, int32_t optFlag,
                           int32_t sideType1, int32_t sideType2, uint32_t nowTick)
{
    current_ = p;
    if (!havePrevious_) {
        // The first packet stands in for the previous one too (no move), but with no button down:
        // the window layer's first packet of a stroke is already the press, which must not be lost.
        previous_ = p;
        previous_.buttons = 0;
        havePrevious_ = true;
    }
    const CanvasTabletPacket prev = previous_;
    previous_ = p;

    const bool eraser = p.cursor == 2;
    if (eraser != lastWasEraser_ && (optFlag & 0x100)) {
        lastWasEraser_ = eraser;
        input.selectTool(eraser ? toolEraser : toolPen, false);
    }

    const uint32_t changed = prev.buttons ^ p.buttons;
    const int32_t sideSettings[2] = {sideType1, sideType2};
    for (int i = 0; i < 2; ++i) {
        const uint32_t bit = 2u << i;
        if (sideSettings[i] == 0 || !(changed & bit)) continue;
        if (p.buttons & bit)
            input.pointerDown(pointerSidePen + i, false, true);
        else
            input.pointerUp(pointerSidePen + i, true);
    }

    if (changed & 1u) {
        if (p.buttons & 1u) {
            input.pointerDown(pointerPrimary, eraser, false);
        } else {
            input.notePenUp(nowTick);
            input.pointerUp(pointerPrimary, false);
        }
    }
    if (p.x != prev.x || p.y != prev.y) input.pointerMove(false);
}
