/*
 * Runs the shape gestures from press to result, either drawing on the document or setting a ruler.
 * begin chooses kind_ from the operation, and kind_ then decides what move, press, release and
 * finish do. The fixed point is pointA_ and the moving part is lineEnd_ or rect_, in window pixels
 * that are converted to image coordinates when the result is made. Previews are inverted, so a
 * figure has to be inverted again with unchanged coordinates before those fields change. Results
 * pass through ended, which resets the gesture, or waiting, which keeps it open for more input.
 */
#include "canvas/shape_tools.h"

#include <cmath>

#include "canvas/shape_constraints.h"
#include "core/document.h"

namespace {
// Stands in for the window when there is none: the gestures still run.
class NoPreview : public CanvasPreview {
public:
    void xorLine(int32_t, int32_t, int32_t, int32_t) override {}
    void xorRect(int32_t, int32_t, int32_t, int32_t) override {}
    void xorImageRect(int32_t, int32_t, int32_t, int32_t) override {}
    void xorEllipse(int32_t, int32_t, int32_t, int32_t) override {}
    void xorCrosshair(int32_t, int32_t) override {}
    void xorBrushCircle(int32_t, int32_t, int32_t) override {}
    void xorOverlay(const DensityPlane&, const Rect&) override {}
};

CanvasPreview& previewOf(const ToolStart& start)
{
    // One shared object is enough because it has no state, and preview_ can then be used without
    // null checks.
    static NoPreview none;
    return start.preview ? *start.preview : none;
}

ViewPoint windowPoint(const InputSample& s)
{
    return {int32_t(std::floor(s.windowX)), int32_t(std::floor(s.windowY))};
}

bool ctrlHeld(const InputSample& s)
{
    return (s.modifiers & modifierControl) != 0;
}

// The state an interaction starts in; the controller reads it before the press reaches the tool.
InteractionState initialState(ToolOperation op, int32_t rulerType)
{
    switch (op) {
        case ToolOperation::straightLine:
        case ToolOperation::bezier:
            return InteractionState::lineLikeDrag;
        case ToolOperation::rectangle:
            return InteractionState::rectangleDrag;
        case ToolOperation::ellipse:
            return InteractionState::ellipseDrag;
        case ToolOperation::polyline:
        case ToolOperation::concentrated:
            return InteractionState::multiClick;
        case ToolOperation::spline:
            return InteractionState::spline;
        case ToolOperation::rulerSetting:
            if (rulerType == rulerParallel || rulerType == rulerGrid) return InteractionState::lineLikeDrag;
            if (rulerType == rulerConcentrated || rulerType == rulerCircle || rulerType == rulerSymmetryAxis)
                return InteractionState::rulerCentre;
            if (rulerType == rulerEllipse) return InteractionState::ellipseDrag;
            if (rulerType == rulerPerspective) return InteractionState::rulerCentre;
            return InteractionState::done;
        default:
            return InteractionState::done;
    }
}
}  // namespace

bool SplinePoints::append(ViewPoint p)
{
    // A repeat of the last point is refused, as is a point beyond the capacity. The caller learns
    // this from the result and must leave its preview alone.
    if (count_ >= kCapacity || (count_ > 0 && points_[count_ - 1] == p)) return false;
    points_[count_++] = p;
    return true;
}

void SplinePoints::removeLast()
{
    if (count_ > 0) --count_;
}

ShapeTool::ShapeTool(ToolOperation op, const ToolStart& start, const ShapeToolSetup& setup)
    : op_(op),
      start_(start),
      setup_(setup),
      view_(*start.view),
      preview_(previewOf(start)),
      state_(initialState(op, setup.rulerType))
{
}

PointF ShapeTool::toImage(ViewPoint p) const
{
    // Keeps the fraction of the image position, unlike windowToImageInt, which the ruler centres
    // use.
    const ViewPointF f = view_.windowToImage(p.x, p.y);
    return {f.x, f.y};
}

ToolResult ShapeTool::drawOne(const ShapePath& path)
{
    ToolResult r;
    // Without a document the gesture still runs, but its result is empty.
    if (!setup_.doc) return r;
    const ShapeChange c = drawShape(*setup_.doc, path, setup_.brush, setup_.copies);
    r.changed = r.finished = c.changed;
    r.undo = c.undo;
    return r;
}

ToolResult ShapeTool::ended(ToolResult r)
{
    // Callers build their result before this runs, since endLineLike and endEllipse still read
    // kind_ to tell a ruler from a drawing.
    kind_ = Kind::none;
    state_ = InteractionState::idle;
    r.done = true;
    return r;
}

ToolResult ShapeTool::waiting()
{
    ToolResult r;
    r.done = false;
    return r;
}

ToolResult ShapeTool::begin(const InputSample& s)
{
    const ViewPoint p = windowPoint(s);
    switch (op_) {
        case ToolOperation::straightLine:
        case ToolOperation::bezier:
            kind_ = op_ == ToolOperation::straightLine ? Kind::line : Kind::bezierChord;
            startLineDrag(p);
            break;
        case ToolOperation::rectangle:
            startOutline(Kind::rectangle, p);
            break;
        case ToolOperation::ellipse:
            startOutline(Kind::ellipse, p);
            break;
        case ToolOperation::polyline:
        case ToolOperation::concentrated:
            // The session has to open before the first preview line is shown; if it fails, the
            // tool ends with nothing to remove from the view.
            if (!setup_.doc || !session_.begin(*setup_.doc)) return ended();
            kind_ = op_ == ToolOperation::polyline ? Kind::polyline : Kind::concentrated;
            startLineDrag(p);
            // Set after startLineDrag, which has just put state_ to the plain line drag.
            state_ = InteractionState::multiClick;
            break;
        case ToolOperation::spline:
            startSpline(p);
            break;
        case ToolOperation::rulerSetting:
            beginRuler(p);
            break;
        default:
            return ended();
    }
    return {};
}

void ShapeTool::beginRuler(ViewPoint p)
{
    if (!setup_.rulers) return;
    switch (setup_.rulerType) {
        case rulerParallel:
        case rulerGrid:
            kind_ = Kind::rulerLine;
            startLineDrag(p);
            break;
        case rulerConcentrated:
        case rulerCircle: {
            kind_ = Kind::rulerCentre;
            state_ = InteractionState::rulerCentre;
            const ViewPoint c = view_.windowToImageInt(p.x, p.y);
            // A reference, so the assignment below writes straight into the chosen ruler. The
            // centre is set at the press, and the release only removes the crosshair.
            RulerPoint& centre = setup_.rulerType == rulerCircle ? setup_.rulers->circleCentre
                                                                 : setup_.rulers->concentratedCentre;
            centre = {c.x, c.y};
            pointA_ = p;
            preview_.xorCrosshair(p.x, p.y);
            break;
        }
        case rulerEllipse:
            startOutline(Kind::rulerEllipse, p);
            break;
        case rulerPerspective:
            beginPerspectiveHandle(p);
            break;
        case rulerSymmetryAxis: {
            kind_ = Kind::rulerCentre;
            state_ = InteractionState::rulerCentre;
            const ViewPoint c = view_.windowToImageInt(p.x, p.y);
            if (setup_.placeCentre) setup_.placeCentre(c.x, c.y);
            // Remembered so that release can invert the crosshair at the same place.
            pointA_ = p;
            preview_.xorCrosshair(p.x, p.y);
            break;
        }
        default:
            break;
    }
}

void ShapeTool::startOutline(Kind kind, ViewPoint p)
{
    kind_ = kind;
    pointA_ = p;
    // The figure starts with no extent but is inverted at once, because the first move begins by
    // inverting the old figure away.
    rect_ = {p.x, p.y, p.x, p.y};
    if (kind == Kind::rectangle) {
        state_ = InteractionState::rectangleDrag;
        preview_.xorRect(rect_.x1, rect_.y1, rect_.x2, rect_.y2);
    } else {
        state_ = InteractionState::ellipseDrag;
        preview_.xorEllipse(rect_.x1, rect_.y1, rect_.x2, rect_.y2);
    }
}

void ShapeTool::startLineDrag(ViewPoint p)
{
    state_ = InteractionState::lineLikeDrag;
    pointA_ = lineEnd_ = p;
    // The line of no length is drawn so that moveLineEnd can start by taking it off.
    preview_.xorLine(pointA_.x, pointA_.y, lineEnd_.x, lineEnd_.y);
}

void ShapeTool::moveLineEnd(ViewPoint cursor, bool ctrl)
{
    // The old line goes first, while lineEnd_ still holds the end it was drawn to.
    preview_.xorLine(pointA_.x, pointA_.y, lineEnd_.x, lineEnd_.y);
    lineEnd_ = ctrl ? constrainLine(pointA_, cursor) : cursor;
    preview_.xorLine(pointA_.x, pointA_.y, lineEnd_.x, lineEnd_.y);
}

ToolResult ShapeTool::move(const InputSample& s)
{
    const ViewPoint cursor = windowPoint(s);
    const bool ctrl = ctrlHeld(s);
    switch (kind_) {
        case Kind::line:
        case Kind::bezierChord:
        case Kind::rulerLine:
        case Kind::polyline:
        case Kind::concentrated:
            moveLineEnd(cursor, ctrl);
            break;
        case Kind::rectangle:
            preview_.xorRect(rect_.x1, rect_.y1, rect_.x2, rect_.y2);
            // Both corners are computed anew from the fixed point, so the cursor can cross to the
            // other side of it during the drag.
            rect_ = dragRectangle(pointA_, cursor, ctrl);
            preview_.xorRect(rect_.x1, rect_.y1, rect_.x2, rect_.y2);
            break;
        case Kind::ellipse:
        case Kind::rulerEllipse:
            preview_.xorEllipse(rect_.x1, rect_.y1, rect_.x2, rect_.y2);
            rect_ = dragEllipse(pointA_, cursor, ctrl);
            preview_.xorEllipse(rect_.x1, rect_.y1, rect_.x2, rect_.y2);
            break;
        case Kind::bezierHandles:
            moveBezierHandle(cursor);
            break;
        case Kind::rulerPerspective:
            movePerspectiveHandle(cursor);
            break;
        default:
            break;  // the spline and the ruler centre ignore moves
    }
    return {};
}

ToolResult ShapeTool::press(const InputSample& s)
{
    if (kind_ == Kind::polyline || kind_ == Kind::concentrated)
        return multiClick(windowPoint(s), ctrlHeld(s));
    return {};
}

ToolResult ShapeTool::multiClick(ViewPoint cursor, bool ctrl)
{
    // The click may come at a place no move reported, so the end is brought there first. The line
    // is then inverted away before the segment is drawn.
    moveLineEnd(cursor, ctrl);
    preview_.xorLine(pointA_.x, pointA_.y, lineEnd_.x, lineEnd_.y);
    const PointF a = toImage(pointA_), b = toImage(lineEnd_);
    ToolResult r;
    if (kind_ == Kind::polyline) {
        r.changed = session_.add(plainSegmentPath(a, b), setup_.brush, setup_.copies);
        pointA_ = lineEnd_;  // the next segment starts where this one was drawn to
    } else {
        // pointA_ stays where it is in this branch, so the lines share one end. They also get the
        // line taper, which polyline segments go without.
        const Taper taper = start_.altAtDown ? setup_.tapers.lineAlt : setup_.tapers.line;
        r.changed = session_.add(straightLinePath(a, b, taper), setup_.brush, setup_.copies);
    }
    // The preview line is off the view at this point; drawPreview puts it back once the segment is
    // shown. After a polyline segment it has no length, because pointA_ has moved to its end.
    r.previewAfterShow = true;  // over the segment just shown, not under it
    return r;
}

void ShapeTool::drawPreview()
{
    if (kind_ == Kind::polyline || kind_ == Kind::concentrated)
        preview_.xorLine(pointA_.x, pointA_.y, lineEnd_.x, lineEnd_.y);
}

ToolResult ShapeTool::release(const InputSample& s)
{
    switch (kind_) {
        case Kind::line:
        case Kind::rulerLine:
            return ended(endLineLike());
        case Kind::bezierChord:
            preview_.xorLine(pointA_.x, pointA_.y, lineEnd_.x, lineEnd_.y);
            startBezierHandles();
            // kind_ tells whether the handle stage began: it is still bezierChord when the overlay
            // could not be created.
            return kind_ == Kind::bezierHandles ? waiting() : ended();
        case Kind::rectangle:
            return ended(endRectangle());
        case Kind::ellipse:
        case Kind::rulerEllipse:
            return ended(endEllipse());
        case Kind::rulerCentre: {
            preview_.xorCrosshair(pointA_.x, pointA_.y);
            ToolResult r;
            r.redrawView = setup_.rulerType == rulerSymmetryAxis;  // the guides moved
            return ended(r);
        }
        case Kind::bezierHandles:
            return releaseBezierHandle();
        case Kind::rulerPerspective:
            return ended(placePerspectiveHandle());
        case Kind::spline:
            // The first release belongs to the press that started the spline and only arms the
            // tool; later releases add a point each.
            if (splineArmed_) addSplinePoint(windowPoint(s));
            splineArmed_ = true;
            return waiting();
        case Kind::polyline:
        case Kind::concentrated:
            return waiting();  // a release does not end them
        default:
            return ended();
    }
}

ToolResult ShapeTool::endLineLike()
{
    preview_.xorLine(pointA_.x, pointA_.y, lineEnd_.x, lineEnd_.y);
    // The end comes from the last move, not from the release sample, so the line drawn is the one
    // that was previewed, including the Ctrl constraint.
    const PointF a = toImage(pointA_), b = toImage(lineEnd_);
    if (kind_ == Kind::rulerLine) {
        if (setup_.rulerType == rulerGrid)
            setup_.rulers->setGrid(a.x, a.y, b.x, b.y);
        else
            setup_.rulers->setParallel(a.x, a.y, b.x, b.y);
        return {};
    }
    return drawOne(straightLinePath(a, b, start_.altAtDown ? setup_.tapers.lineAlt : setup_.tapers.line));
}

ToolResult ShapeTool::endRectangle()
{
    preview_.xorRect(rect_.x1, rect_.y1, rect_.x2, rect_.y2);
    // The corners are converted one by one, in order around the frame, because in a rotated view
    // the window's rectangle lies at an angle in the image.
    const PointF corners[4] = {toImage({rect_.x1, rect_.y1}), toImage({rect_.x2, rect_.y1}),
                               toImage({rect_.x2, rect_.y2}), toImage({rect_.x1, rect_.y2})};
    return drawOne(framePath(corners));
}

ToolResult ShapeTool::endEllipse()
{
    preview_.xorEllipse(rect_.x1, rect_.y1, rect_.x2, rect_.y2);
    const ViewGeometry& g = view_;
    if (kind_ == Kind::rulerEllipse) {
        const ViewPoint c = g.windowToImageInt(pointA_.x, pointA_.y);
        // The ruler takes the full width and height of the previewed rectangle, scaled to image
        // pixels, with the view's rotation and mirroring.
        setup_.rulers->setEllipse({c.x, c.y}, (rect_.x2 - rect_.x1) * g.invScale,
                                  (rect_.y2 - rect_.y1) * g.invScale, g.cosNegA, g.sinNegA, g.cosA, g.sinA,
                                  g.mirror);
        return {};
    }
    // Measured from the centre to the left and top edges, since the right and bottom ones lie one
    // pixel further out. A centre at x = 100 dragged to 130 gives edges 70 and 131, so with
    // invScale 0.5 the radius is 30 * 0.5 = 15.
    const double rx = (pointA_.x - rect_.x1) * g.invScale, ry = (pointA_.y - rect_.y1) * g.invScale;
    return drawOne(ellipsePath(toImage(pointA_), rx, ry, g.cosNegA, g.sinNegA, g.mirror));
}

ToolResult ShapeTool::finish()
{
    ToolResult r;
    switch (kind_) {
        case Kind::polyline:
        case Kind::concentrated:
            preview_.xorLine(pointA_.x, pointA_.y, lineEnd_.x, lineEnd_.y);
            // Segments added by the clicks are closed into one undo step. If it is empty, finished
            // keeps its default.
            r.undo = session_.finish();
            if (!r.undo.empty()) r.finished = r.undo.rect;
            break;
        case Kind::bezierHandles:
            // Ending during the handle stage drops the curve: the preview is removed, then the
            // overlay it needs is freed, and nothing is drawn.
            eraseBezierPreview();
            freeOverlay();
            break;
        case Kind::spline:
            // A spline has no closing release, so this is where its collected points are drawn.
            r = drawSpline();
            break;
        case Kind::rulerPerspective:
            invertPerspectiveHandle();  // cancelled: the point stays
            break;
        default:
            break;
    }
    return ended(r);
}
