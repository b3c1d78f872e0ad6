/*
 * Bends pen samples onto a guide fixed by the stroke's start. prepare copies the geometry and
 * derives the angle or radius the stroke keeps, and constrain maps each later sample by the ruler
 * type. Grid and perspective strokes choose their direction from the first long enough movement
 * and return the start until then. prepare must therefore run before each stroke, as it also
 * clears that choice.
 */
#include "paint/ruler.h"

#include <cmath>

namespace {
constexpr double kPi = std::numbers::pi;
// Angles in 1/1024 of a turn, as the direction tests count them.
constexpr double kUnitsPerRadian = 512 / kPi;
constexpr int kTurnMask = 1023;
constexpr double kGridDecisionDistance = 2.0;
// The movement that picks the perspective family: a few pixels, past the jitter of a press.
constexpr double kPerspectiveDecisionDistance = 4.0;

// Truncates toward zero, and angles below 0 give negative units; callers wrap differences with
// kTurnMask.
int turnUnits(double radians)
{
    return int(radians * kUnitsPerRadian);
}

double dragAngle(double x1, double y1, double x2, double y2)
{
    return (x1 == x2 && y1 == y2) ? 0.0 : std::atan2(y2 - y1, x2 - x1);
}
}  // namespace

void RulerGeometry::setParallel(double x1, double y1, double x2, double y2)
{
    parallelAngle = dragAngle(x1, y1, x2, y2);
}

void RulerGeometry::setGrid(double x1, double y1, double x2, double y2)
{
    gridAngle = dragAngle(x1, y1, x2, y2);
}

void RulerGeometry::setEllipse(RulerPoint centre, double width, double height, double cosNegA, double sinNegA,
                               double cosA, double sinA, bool mirror)
{
    ellipseCentre = centre;
    // Keeps both ratios below finite.
    const double w = width == 0 ? 1.0 : width, h = height == 0 ? 1.0 : height;
    ellipseWidthOverHeight = w / h;
    ellipseHeightOverWidth = h / w;
    ellipseCosNeg = cosNegA;
    ellipseSinNeg = sinNegA;
    ellipseCos = cosA;
    ellipseSin = sinA;
    ellipseMirror = mirror;
}

void RulerStroke::prepare(int32_t type, const RulerGeometry& geometry, RulerSample start)
{
    type_ = type;
    g_ = geometry;
    start_ = start;
    switch (type) {
        case rulerConcentrated:
            // A start exactly on the centre gives angle 0, a horizontal guide.
            strokeAngle_ = std::atan2(start.y - g_.concentratedCentre.y, start.x - g_.concentratedCentre.x);
            break;
        case rulerCircle:
            strokeRadius_ = std::hypot(start.x - g_.circleCentre.x, start.y - g_.circleCentre.y);
            break;
        case rulerEllipse: {
            double a = start.x - g_.ellipseCentre.x;
            if (g_.ellipseMirror) a = -a;
            const double b = start.y - g_.ellipseCentre.y;
            // Turns the offset into the ellipse's own axes and scales the width axis so that the
            // ellipse becomes a circle. Its radius is measured along the height axis: with width
            // 200, height 100 and no turn, a start 100 to the right gives v = 50 and radius 50.
            const double u = b * g_.ellipseCos + a * g_.ellipseSin;
            const double v = (a * g_.ellipseCos - b * g_.ellipseSin) * g_.ellipseHeightOverWidth;
            strokeRadius_ = std::sqrt(u * u + v * v);
            break;
        }
        case rulerGrid:
            strokeAngle_ = g_.gridAngle;
            gridDirectionDecided_ = false;
            break;
        case rulerPerspective:
            perspectiveDecided_ = false;
            break;
        default:
            break;
    }
}

RulerSample RulerStroke::constrain(RulerSample p)
{
    switch (type_) {
        case rulerParallel:
        case rulerConcentrated:
        case rulerGrid:
            return straightGuide(p);
        case rulerCircle: {
            const double cx = g_.circleCentre.x, cy = g_.circleCentre.y;
            // Keeps only the sample's direction from the centre; its distance is replaced by the
            // start's.
            const double theta = std::atan2(p.y - cy, p.x - cx);
            return {cx + strokeRadius_ * std::cos(theta), cy + strokeRadius_ * std::sin(theta)};
        }
        case rulerEllipse:
            return ellipseGuide(p);
        case rulerPerspective:
            return perspectiveGuide(p);
        default:
            return p;
    }
}

RulerSample RulerStroke::straightGuide(RulerSample p)
{
    const double dx = p.x - start_.x, dy = p.y - start_.y;
    // The pen's full distance from the start is carried onto the guide, not its projection: a move
    // of (3, 4) along a horizontal guide ends 5 pixels from the start.
    const double dist = std::sqrt(dx * dx + dy * dy);
    const int phi = turnUnits(std::atan2(dy, dx));
    if (type_ == rulerGrid && !gridDirectionDecided_) {
        if (dist >= kGridDecisionDistance) {
            // The mask wraps negative differences into 0..1023, so -100 becomes 924.
            const int k = (phi - turnUnits(g_.gridAngle)) & kTurnMask;
            // 128 units are an eighth of a turn, so these ranges hold the movements nearer to the
            // grid's other axis. With gridAngle 0, a move straight down gives k = 256 and turns
            // the guide by a quarter.
            if ((k > 128 && k < 384) || (k > 640 && k < 896)) strokeAngle_ += kPi / 2;
            gridDirectionDecided_ = true;
        }
        // The sample that decides the direction also stays on the start; the guide applies from
        // the next one.
        return start_;
    }
    double g = type_ == rulerParallel ? g_.parallelAngle : strokeAngle_;
    const int k = (phi - turnUnits(g)) & kTurnMask;
    // More than a quarter turn from the guide means the pen moves backwards along it, so the
    // direction is reversed: k = 512 runs exactly opposite.
    if (k > 256 && k < 768) g += kPi;
    return {start_.x + dist * std::cos(g), start_.y + dist * std::sin(g)};
}

RulerSample RulerStroke::ellipseGuide(RulerSample p) const
{
    const double ex = g_.ellipseCentre.x, ey = g_.ellipseCentre.y;
    double dx = p.x - ex;
    if (g_.ellipseMirror) dx = -dx;
    const double dy = p.y - ey;
    // Finds the sample's angle in the same circle space where prepare measured the radius; both
    // must use the same turn and scaling.
    const double theta = std::atan2(dy * g_.ellipseCos + dx * g_.ellipseSin,
                                    (dx * g_.ellipseCos - dy * g_.ellipseSin) * g_.ellipseHeightOverWidth);
    // Stretches the circle back into the ellipse: radius 50 at twice the width reaches 100 along
    // the width axis. The turn by the negative angle and the mirror then undo the earlier steps in
    // reverse order.
    const double l = std::cos(theta) * g_.ellipseWidthOverHeight * strokeRadius_;
    const double m = std::sin(theta) * strokeRadius_;
    double u = l * g_.ellipseCosNeg - m * g_.ellipseSinNeg;
    if (g_.ellipseMirror) u = -u;
    return {ex + u, ey + m * g_.ellipseCosNeg + l * g_.ellipseSinNeg};
}

RulerSample RulerStroke::perspectiveGuide(RulerSample p)
{
    const double dx = p.x - start_.x, dy = p.y - start_.y;
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (!perspectiveDecided_) {
        // Held on the start until the movement shows which family it follows.
        if (dist < kPerspectiveDecisionDistance) return start_;
        const int f = g_.perspective.bestFamily(start_.x, start_.y, dx, dy);
        // When no family or line direction is found, the stroke stays undecided and the next
        // sample tries again.
        if (f < 0 || !g_.perspective.lineDirection(f, start_.x, start_.y, lineX_, lineY_)) return start_;
        perspectiveDecided_ = true;
    }
    // The sign of the dot product tells which way along the line the pen went, while the length
    // stays its full distance from the start.
    const double along = dx * lineX_ + dy * lineY_ >= 0 ? dist : -dist;
    return {start_.x + along * lineX_, start_.y + along * lineY_};
}
