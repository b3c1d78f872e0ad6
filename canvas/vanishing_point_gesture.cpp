// The perspective ruler's handle drag: a press on a handle takes it along with the pointer; a press
// elsewhere brings the nearest handle there first. A crosshair marks the handle while it moves.
#include <cmath>
#include <cstdlib>

#include "canvas/shape_tools.h"

namespace {
constexpr double kGrabRadius = 10.0;     // window pixels around a handle that take it
constexpr int32_t kFarWindow = 1 << 20;  // a handle farther out in window pixels shows no crosshair
}  // namespace

void ShapeTool::beginPerspectiveHandle(ViewPoint p)
{
    const std::vector<RulerPoint>& points = setup_.perspectivePoints;
    if (points.empty()) return;
    pressImage_ = toImage(p);
    double nearest = INFINITY;
    for (size_t i = 0; i < points.size(); ++i) {
        const double d = std::hypot(points[i].x - pressImage_.x, points[i].y - pressImage_.y);
        if (d < nearest) {
            nearest = d;
            handleIndex_ = int(i);
        }
    }
    const RulerPoint& h = points[size_t(handleIndex_)];
    const bool onHandle = nearest * view_.scale <= kGrabRadius;
    handleFrom_ = onHandle ? PointF{double(h.x), double(h.y)} : pressImage_;
    handleAt_ = handleFrom_;
    kind_ = Kind::rulerPerspective;
    state_ = InteractionState::rulerCentre;
    invertPerspectiveHandle();
}

void ShapeTool::invertPerspectiveHandle()
{
    const ViewPoint w =
        view_.imageToWindow(int32_t(std::lround(handleAt_.x)), int32_t(std::lround(handleAt_.y)));
    if (std::abs(w.x) < kFarWindow && std::abs(w.y) < kFarWindow) preview_.xorCrosshair(w.x, w.y);
}

void ShapeTool::movePerspectiveHandle(ViewPoint cursor)
{
    const PointF c = toImage(cursor);
    invertPerspectiveHandle();
    handleAt_ = {handleFrom_.x + c.x - pressImage_.x, handleFrom_.y + c.y - pressImage_.y};
    invertPerspectiveHandle();
}

ToolResult ShapeTool::placePerspectiveHandle()
{
    invertPerspectiveHandle();
    ToolResult r;
    if (!setup_.placePerspectivePoint) return r;
    setup_.placePerspectivePoint(handleIndex_, int32_t(std::lround(handleAt_.x)),
                                 int32_t(std::lround(handleAt_.y)));
    r.redrawView = true;  // the guides moved
    return r;
}
