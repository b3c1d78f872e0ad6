#include "canvas/shape_tools.h"

#include "canvas/shape_constraints.h"
#include "core/document.h"

bool SplinePoints::append(ViewPoint p)
{
    if (count_ >= kCapacity || (count_ > 0 && points_[count_ - 1] == p)) return false;
    points_[count_++] = p;
    return true;
}

void SplinePoints::removeLast()
{
    if (count_ > 0) --count_;
}

PointF ShapeTools::toImage(ViewPoint p) const
{
    const ViewPointF f = t_.view->windowToImage(p.x, p.y);
    return {f.x, f.y};
}

void ShapeTools::drawOne(const ShapePath& path)
{
    if (t_.doc) drawShape(*t_.doc, path, start_.brush, t_.observer);
}

InteractionState ShapeTools::ended()
{
    kind_ = Kind::none;
    state_ = InteractionState::idle;
    t_.preview->repaint();
    return state_;
}

InteractionState ShapeTools::begin(ToolOperation op, const ShapeStart& start)
{
    if (!t_.view || !t_.preview) return InteractionState::idle;
    start_ = start;
    const ViewPoint p = start.cursor;
    switch (op) {
        case ToolOperation::straightLine:
        case ToolOperation::bezier:
            kind_ = op == ToolOperation::straightLine ? Kind::line : Kind::bezierChord;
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
            if (!t_.doc || !session_.begin(*t_.doc)) return InteractionState::idle;
            kind_ = op == ToolOperation::polyline ? Kind::polyline : Kind::concentrated;
            startLineDrag(p);
            state_ = InteractionState::multiClick;
            break;
        case ToolOperation::spline:
            startSpline(p);
            break;
        default:
            return InteractionState::idle;
    }
    t_.preview->repaint();
    return state_;
}

InteractionState ShapeTools::beginRuler(int32_t type, ViewPoint p)
{
    if (!t_.view || !t_.preview || !t_.rulers) return InteractionState::idle;
    rulerType_ = type;
    switch (type) {
        case rulerParallel:
        case rulerGrid:
            kind_ = Kind::rulerLine;
            startLineDrag(p);
            break;
        case rulerConcentrated:
        case rulerCircle: {
            kind_ = Kind::rulerCentre;
            state_ = InteractionState::rulerCentre;
            const ViewPoint c = t_.view->windowToImageInt(p.x, p.y);
            (type == rulerCircle ? t_.rulers->circleCentre : t_.rulers->concentratedCentre) = {c.x, c.y};
            pointA_ = p;
            t_.preview->xorCrosshair(p);
            break;
        }
        case rulerEllipse:
            startOutline(Kind::rulerEllipse, p);
            break;
        default:
            return InteractionState::idle;
    }
    t_.preview->repaint();
    return state_;
}

void ShapeTools::startOutline(Kind kind, ViewPoint p)
{
    kind_ = kind;
    pointA_ = p;
    rect_ = {p.x, p.y, p.x, p.y};
    if (kind == Kind::rectangle) {
        state_ = InteractionState::rectangleDrag;
        t_.preview->xorRect(rect_);
    } else {
        state_ = InteractionState::ellipseDrag;
        t_.preview->xorEllipse(rect_);
    }
}

void ShapeTools::startLineDrag(ViewPoint p)
{
    state_ = InteractionState::lineLikeDrag;
    pointA_ = lineEnd_ = p;
    t_.preview->xorLine(pointA_, lineEnd_);
}

void ShapeTools::moveLineEnd(ViewPoint cursor, bool ctrl)
{
    t_.preview->xorLine(pointA_, lineEnd_);
    lineEnd_ = ctrl ? constrainLine(pointA_, cursor) : cursor;
    t_.preview->xorLine(pointA_, lineEnd_);
}

void ShapeTools::move(ViewPoint cursor, bool ctrl)
{
    switch (kind_) {
        case Kind::line:
        case Kind::bezierChord:
        case Kind::rulerLine:
        case Kind::polyline:
        case Kind::concentrated:
            moveLineEnd(cursor, ctrl);
            break;
        case Kind::rectangle:
            t_.preview->xorRect(rect_);
            rect_ = dragRectangle(pointA_, cursor, ctrl);
            t_.preview->xorRect(rect_);
            break;
        case Kind::ellipse:
        case Kind::rulerEllipse:
            t_.preview->xorEllipse(rect_);
            rect_ = dragEllipse(pointA_, cursor, ctrl);
            t_.preview->xorEllipse(rect_);
            break;
        case Kind::bezierHandles:
            moveBezierHandle(cursor);
            break;
        default:
            return;  // the spline and the ruler centre ignore moves
    }
    t_.preview->repaint();
}

void ShapeTools::press(ViewPoint cursor, bool ctrl)
{
    if (kind_ == Kind::polyline || kind_ == Kind::concentrated) multiClick(cursor, ctrl);
}

void ShapeTools::multiClick(ViewPoint cursor, bool ctrl)
{
    moveLineEnd(cursor, ctrl);
    t_.preview->xorLine(pointA_, lineEnd_);
    const PointF a = toImage(pointA_), b = toImage(lineEnd_);
    if (kind_ == Kind::polyline) {
        session_.add(plainSegmentPath(a, b), start_.brush, t_.observer);
        pointA_ = lineEnd_;  // the next segment starts where this one was drawn to
    } else {
        session_.add(straightLinePath(a, b, start_.alt ? start_.tapers.lineAlt : start_.tapers.line),
                     start_.brush, t_.observer);
    }
    t_.preview->xorLine(pointA_, lineEnd_);
    t_.preview->repaint();
}

void ShapeTools::finishMultiClick()
{
    t_.preview->xorLine(pointA_, lineEnd_);
    session_.finish(t_.observer);
}

InteractionState ShapeTools::release(ViewPoint cursor)
{
    switch (kind_) {
        case Kind::line:
        case Kind::rulerLine:
            endLineLike();
            return ended();
        case Kind::bezierChord:
            t_.preview->xorLine(pointA_, lineEnd_);
            startBezierHandles();
            if (kind_ == Kind::bezierHandles) return state_;
            return ended();
        case Kind::rectangle:
            endRectangle();
            return ended();
        case Kind::ellipse:
        case Kind::rulerEllipse:
            endEllipse();
            return ended();
        case Kind::rulerCentre:
            t_.preview->xorCrosshair(pointA_);
            return ended();
        case Kind::bezierHandles:
            return releaseBezierHandle();
        case Kind::spline:
            if (splineArmed_) addSplinePoint(cursor);
            splineArmed_ = true;
            return state_;
        case Kind::polyline:
        case Kind::concentrated:
            return state_;  // a release does not end them
        default:
            return ended();
    }
}

void ShapeTools::endLineLike()
{
    t_.preview->xorLine(pointA_, lineEnd_);
    const PointF a = toImage(pointA_), b = toImage(lineEnd_);
    if (kind_ == Kind::rulerLine) {
        if (rulerType_ == rulerGrid)
            t_.rulers->setGrid(a.x, a.y, b.x, b.y);
        else
            t_.rulers->setParallel(a.x, a.y, b.x, b.y);
        return;
    }
    drawOne(straightLinePath(a, b, start_.alt ? start_.tapers.lineAlt : start_.tapers.line));
}

void ShapeTools::endRectangle()
{
    t_.preview->xorRect(rect_);
    const PointF corners[4] = {toImage({rect_.x1, rect_.y1}), toImage({rect_.x2, rect_.y1}),
                               toImage({rect_.x2, rect_.y2}), toImage({rect_.x1, rect_.y2})};
    drawOne(framePath(corners));
}

void ShapeTools::endEllipse()
{
    t_.preview->xorEllipse(rect_);
    const ViewGeometry& g = *t_.view;
    if (kind_ == Kind::rulerEllipse) {
        const ViewPoint c = g.windowToImageInt(pointA_.x, pointA_.y);
        t_.rulers->setEllipse({c.x, c.y}, (rect_.x2 - rect_.x1) * g.invScale,
                              (rect_.y2 - rect_.y1) * g.invScale, g.cosNegA, g.sinNegA, g.cosA, g.sinA,
                              g.mirror);
        return;
    }
    const double rx = (pointA_.x - rect_.x1) * g.invScale, ry = (pointA_.y - rect_.y1) * g.invScale;
    drawOne(ellipsePath(toImage(pointA_), rx, ry, g.cosNegA, g.sinNegA, g.mirror));
}

void ShapeTools::finish()
{
    switch (kind_) {
        case Kind::polyline:
        case Kind::concentrated:
            finishMultiClick();
            break;
        case Kind::bezierHandles:
            eraseBezierPreview();
            freeOverlay();
            break;
        case Kind::spline:
            drawSpline();
            break;
        default:
            return;
    }
    ended();
}
