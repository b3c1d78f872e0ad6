/*
 * Turns vanishing points into unit line directions and picks the family that best fits a movement.
 * Points too far from the image's centre become plain directions when they are made, and
 * lineDirection branches on that mark. bestFamily asks lineDirection about each family and
 * compares angles.
 */
#include "paint/vanishing_points.h"

#include <cmath>

namespace {
bool unit(double& x, double& y)
{
    const double len = std::hypot(x, y);
    // Written as a negated test so that a NaN length fails like a zero one; x and y are then left
    // unchanged.
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    x /= len;
    y /= len;
    return true;
}

// The horizon's direction: between two finite points, else along the one at infinity.
bool horizonDirection(const VanishingPoint& a, const VanishingPoint& b, double& dx, double& dy)
{
    if (a.atInfinity) {
        dx = a.x, dy = a.y;
    } else if (b.atInfinity) {
        dx = b.x, dy = b.y;
    } else {
        dx = b.x - a.x, dy = b.y - a.y;
    }
    return unit(dx, dy);
}
}  // namespace

VanishingPoint vanishingPointAt(double x, double y, int width, int height)
{
    const double cx = width / 2.0, cy = height / 2.0;
    const double reach = kPerspectiveReachWidths * (width > 0 ? width : 1);
    double dx = x - cx, dy = y - cy;
    // With width 1000 the reach is 20000: a point 30000 right of the centre becomes (1, 0) at
    // infinity.
    if (std::hypot(dx, dy) <= reach || !unit(dx, dy)) return {x, y, false};
    return {dx, dy, true};
}

bool PerspectiveGuide::lineDirection(int f, double x, double y, double& dx, double& dy) const
{
    if (f < 0 || f >= kFamilies) return false;
    if (f == 2 && !useThird) {
        double hx = 0, hy = 0;
        if (!horizonDirection(points[0], points[1], hx, hy)) return false;
        dx = -hy, dy = hx;
        return true;
    }
    const VanishingPoint& p = points[f];
    dx = p.atInfinity ? p.x : x - p.x;
    dy = p.atInfinity ? p.y : y - p.y;
    return unit(dx, dy);
}

int PerspectiveGuide::bestFamily(double x, double y, double mx, double my) const
{
    if (!unit(mx, my)) return -1;
    int best = -1;
    double bestSine = 2.0;
    for (int f = 0; f < kFamilies; ++f) {
        double dx = 0, dy = 0;
        if (!lineDirection(f, x, y, dx, dy)) continue;
        // The cross product of unit vectors is the sine of their angle; its absolute value makes
        // opposite directions equal.
        const double sine = std::fabs(mx * dy - my * dx);
        if (sine < bestSine) {
            bestSine = sine;
            best = f;
        }
    }
    return best;
}
