// The Bezier and spline parts of ShapeTool: handle stages, the overlay preview and the drawing.
#include <algorithm>
#include <vector>

#include "canvas/canvas_input.h"
#include "canvas/shape_tools.h"
#include "core/document.h"

namespace {
constexpr uint8_t kOverlayInk = 255;
constexpr int32_t kHandleHalf = 2;  // handles are 5 x 5 square outlines
// The preview curve is sampled at this many points, which drawBezierPreview joins with straight
// pieces.
constexpr int kBezierRows = 100;

enum BezierPoint { bezierS = 0, bezierE = 1, bezierC1 = 2, bezierC2 = 3 };

void grow(ViewCorners& box, int32_t x, int32_t y)
{
    box.x1 = std::min(box.x1, x);
    box.y1 = std::min(box.y1, y);
    box.x2 = std::max(box.x2, x);
    box.y2 = std::max(box.y2, y);
}

// Inclusive corners clipped to the view as a rectangle; empty when outside.
Rect clipToView(const ViewCorners& c, const ViewGeometry& g)
{
    // The corners are inclusive, hence the + 1 in the sizes: x from -3 to 6 in a view 5 wide gives
    // l = 0, r = 4 and a width of 5. The empty box {0, 0, -1, -1} has r < l and gives the empty
    // rectangle.
    const int32_t l = std::max(c.x1, 0), t = std::max(c.y1, 0);
    const int32_t r = std::min(c.x2, g.viewWidth - 1), b = std::min(c.y2, g.viewHeight - 1);
    if (r < l || b < t) return {};
    return {l, t, r - l + 1, b - t + 1};
}

PointF asPoint(ViewPoint p)
{
    return {double(p.x), double(p.y)};
}
}  // namespace

void ShapeTool::overlaySquare(ViewPoint p)
{
    overlay_.frameSquare(p.x - kHandleHalf, p.y - kHandleHalf, 2 * kHandleHalf + 1, 2 * kHandleHalf + 1,
                         kOverlayInk);
}

void ShapeTool::overlayLine(ViewPoint a, ViewPoint b)
{
    overlay_.lineDDA(a.x, a.y, b.x, b.y, kOverlayInk);
}

void ShapeTool::freeOverlay()
{
    overlay_.destroy();
    bezierShown_ = false;
}

void ShapeTool::startBezierHandles()
{
    // On failure kind_ is still the chord's, which release reads as the sign to end the tool.
    if (!overlay_.create(std::max(view_.viewWidth, 1), std::max(view_.viewHeight, 1)))
        return;  // the tool ends
    overlay_.clear();
    bezier_[bezierS] = pointA_;
    // Both control points start on the end point, so the first preview is still the straight
    // chord.
    bezier_[bezierE] = bezier_[bezierC1] = bezier_[bezierC2] = lineEnd_;
    kind_ = Kind::bezierHandles;
    state_ = InteractionState::bezierHandle;
    handle_ = 0;
    drawBezierPreview();
}

void ShapeTool::drawBezierPreview()
{
    const ViewPoint s = bezier_[bezierS], e = bezier_[bezierE];
    const ViewPoint c1 = bezier_[bezierC1], c2 = bezier_[bezierC2];
    ViewCorners box{s.x, s.y, s.x, s.y};
    grow(box, e.x, e.y);
    for (ViewPoint c : {c1, c2}) {
        grow(box, c.x - kHandleHalf, c.y - kHandleHalf);
        grow(box, c.x + kHandleHalf, c.y + kHandleHalf);
    }
    overlayLine(s, c1);
    overlaySquare(c1);
    // In the first stage both control points coincide and one square stands for them; the second
    // handle appears once it can be moved on its own.
    if (handle_ == 1) {
        overlayLine(e, c2);
        overlaySquare(c2);
    }
    ViewPoint prev = s;
    for (int row = 0; row < kBezierRows; ++row) {
        const PointF p = bezierPoint(row, asPoint(s), asPoint(c1), asPoint(c2), asPoint(e));
        const ViewPoint q{int32_t(p.x + 0.5), int32_t(p.y + 0.5)};
        overlayLine(prev, q);
        grow(box, q.x, q.y);
        prev = q;
    }
    // Kept as a member because eraseBezierPreview has to invert exactly the same area again.
    bezierBox_ = clipToView(box, view_);
    preview_.xorOverlay(overlay_, bezierBox_);
    bezierShown_ = true;
}

void ShapeTool::eraseBezierPreview()
{
    // Inverting without a preview on the view would draw one, so a repeated call does nothing.
    if (!bezierShown_) return;
    // The overlay is the mask of the inversion, so it is cleared only after this.
    preview_.xorOverlay(overlay_, bezierBox_);
    overlay_.clearRect(bezierBox_.x, bezierBox_.y, bezierBox_.w, bezierBox_.h);
    bezierShown_ = false;
}

void ShapeTool::moveBezierHandle(ViewPoint cursor)
{
    eraseBezierPreview();
    if (handle_ == 0)
        bezier_[bezierC1] = bezier_[bezierC2] = cursor;
    else
        bezier_[bezierC2] = cursor;
    drawBezierPreview();
}

ToolResult ShapeTool::releaseBezierHandle()
{
    // The first release fixes the first control point and lets the second move on from the same
    // spot; the second release draws the curve.
    if (handle_ == 0) {
        eraseBezierPreview();
        bezier_[bezierC2] = bezier_[bezierC1];
        handle_ = 1;
        drawBezierPreview();
        return waiting();
    }
    return ended(drawBezier());
}

ToolResult ShapeTool::drawBezier()
{
    // This must come before freeOverlay, since the inversion needs the overlay's pixels.
    eraseBezierPreview();
    freeOverlay();
    const Taper taper = start_.altAtDown ? setup_.tapers.bezierAlt : setup_.tapers.bezier;
    return drawOne(bezierPath(toImage(bezier_[bezierS]), toImage(bezier_[bezierC1]),
                              toImage(bezier_[bezierC2]), toImage(bezier_[bezierE]), taper));
}

void ShapeTool::startSpline(ViewPoint p)
{
    kind_ = Kind::spline;
    state_ = InteractionState::spline;
    spline_.clear();
    spline_.append(p);
    pointA_ = p;
    // The release that belongs to the first press must not add a point; release sets this flag and
    // adds points from the next one on.
    splineArmed_ = false;
    // Without the overlay the points are still collected; only the preview is missing.
    if (overlay_.create(std::max(view_.viewWidth, 1), std::max(view_.viewHeight, 1))) overlay_.clear();
    rebuildSplineOverlay();
}

void ShapeTool::invertSplineOverlay()
{
    if (overlay_.isEmpty()) return;
    const Rect r = clipToView(splineBox_, view_);
    if (r.w > 0) preview_.xorOverlay(overlay_, r);
}

// Square outlines at every point and lines between neighbours, inverted onto the view. Only the
// bounding box of the overlay's pixels is inverted: outside it the overlay is empty.
void ShapeTool::rebuildSplineOverlay()
{
    if (overlay_.isEmpty()) return;
    const Rect used = clipToView(splineBox_, view_);  // the overlay is empty outside it
    // The caller must have inverted the old overlay off the view already, because clearing it
    // loses the pixels needed for that.
    overlay_.clearRect(used.x, used.y, used.w, used.h);
    splineBox_ = {0, 0, -1, -1};
    for (int i = 0; i < spline_.size(); ++i) {
        const ViewPoint p = spline_[i];
        overlaySquare(p);
        if (i > 0) overlayLine(spline_[i - 1], p);
        // The first point replaces the empty box: growing {0, 0, -1, -1} to a point at (50, 40)
        // would stretch the box back to the view's origin.
        if (i == 0) splineBox_ = {p.x, p.y, p.x, p.y};
        grow(splineBox_, p.x - kHandleHalf, p.y - kHandleHalf);
        grow(splineBox_, p.x + kHandleHalf, p.y + kHandleHalf);
    }
    invertSplineOverlay();
}

void ShapeTool::addSplinePoint(ViewPoint p)
{
    // Read before append changes the size. A point exists during the gesture, since startSpline
    // adds one and key ends the tool instead of removing the last.
    const ViewPoint prev = spline_[spline_.size() - 1];
    if (!spline_.append(p)) return;
    pointA_ = p;
    if (overlay_.isEmpty()) return;
    // The whole overlay is taken off and shown again. New ink may overlap old ink, and inverting
    // the new square and line alone would turn the shared pixels back.
    invertSplineOverlay();
    overlaySquare(p);
    overlayLine(prev, p);
    grow(splineBox_, p.x - kHandleHalf, p.y - kHandleHalf);
    grow(splineBox_, p.x + kHandleHalf, p.y + kHandleHalf);
    invertSplineOverlay();
}

bool ShapeTool::key(int virtualKey, ToolResult& r)
{
    if (virtualKey != kVkBack || kind_ != Kind::spline) return false;
    invertSplineOverlay();
    // With a single point left, Backspace drops the gesture without drawing.
    if (spline_.size() < 2) {
        freeOverlay();
        spline_.clear();
        r = ended();
        return true;
    }
    spline_.removeLast();
    pointA_ = spline_[spline_.size() - 1];
    rebuildSplineOverlay();
    r = waiting();
    return true;
}

ToolResult ShapeTool::drawSpline()
{
    invertSplineOverlay();
    freeOverlay();
    std::vector<PointF> points;
    for (int i = 0; i < spline_.size(); ++i) points.push_back(toImage(spline_[i]));
    spline_.clear();
    // One point gives no curve, so the document stays untouched.
    if (points.size() < 2) return {};
    return drawOne(splinePath(points));
}
