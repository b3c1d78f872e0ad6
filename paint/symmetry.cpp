/*
 * Builds the transforms through which a drawing is repeated, and the guide lines that show their
 * axes. Both follow from the mode and centre of the same Symmetry and limit the radial count
 * alike, so the number of spokes matches the number of drawn copies, the original included.
 */
#include "paint/symmetry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

PathTransform mirrorX(double axis)
{
    // x becomes 2 * axis - x: with the axis at 8, 3 goes to 13 and 8 stays.
    return PathTransform{-1, 0, 0, 1, 2 * axis, 0};
}

PathTransform mirrorY(double axis)
{
    return PathTransform{1, 0, 0, -1, 0, 2 * axis};
}

// Cosines and sines of whole quarter turns come out as 0 and +-1 exactly.
double exactUnit(double v)
{
    // std::cos of a quarter turn gives a tiny remainder near 1e-17 instead of 0, which would push
    // mapped points slightly off their sixteenths.
    constexpr double kEps = 1e-12;
    if (std::abs(v) < kEps) return 0.0;
    if (std::abs(v - 1) < kEps) return 1.0;
    if (std::abs(v + 1) < kEps) return -1.0;
    return v;
}

PathTransform rotation(double angle, double cx, double cy)
{
    const double c = exactUnit(std::cos(angle)), s = exactUnit(std::sin(angle));
    // The last two terms keep the centre in place. For a quarter turn about (10, 20) they are 30
    // and 10, and (10, 20) maps to (30 - 20, 10 + 10), itself again.
    return PathTransform{c, -s, s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
}

}  // namespace

double snapToSixteenth(double v)
{
    if (!std::isfinite(v)) return 0.0;
    // 0.3 becomes 4.8 sixteenths, rounds to 5 and gives 0.3125.
    return std::round(std::clamp(v, -1e7, 1e7) * 16) / 16;
}

std::vector<PathTransform> symmetryCopies(const Symmetry& s)
{
    switch (s.mode) {
        case SymmetryMode::vertical:
            return {mirrorX(s.x)};
        case SymmetryMode::horizontal:
            return {mirrorY(s.y)};
        case SymmetryMode::both:
            // Two mirrors in a row make a half turn, which supplies the fourth quadrant.
            return {mirrorX(s.x), mirrorY(s.y), rotation(std::numbers::pi, s.x, s.y)};
        case SymmetryMode::radial: {
            const int n = std::clamp(s.count, kMinRadialCopies, kMaxRadialCopies);
            std::vector<PathTransform> out;
            // Starts at 1 because k = 0 would be the original; a count of 6 gives five transforms.
            for (int k = 1; k < n; ++k) out.push_back(rotation(2 * std::numbers::pi * k / n, s.x, s.y));
            return out;
        }
        case SymmetryMode::off:
            break;
    }
    return {};
}

bool clipGuide(GuideLine& g, double l, double t, double r, double b)
{
    // Liang-Barsky.
    double t0 = 0, t1 = 1;
    const double dx = g.x2 - g.x1, dy = g.y2 - g.y1;
    // A negative p means the line enters across that edge, a positive one that it leaves. From x =
    // -5 to 15 in a box from 0 to 10, t0 becomes 0.25 and t1 0.75.
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {g.x1 - l, r - g.x1, g.y1 - t, b - g.y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // Parallel to this edge and outside it, so no part can be inside.
            if (q[i] < 0) return false;
            continue;
        }
        const double u = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, u);
        else
            t1 = std::min(t1, u);
        if (t0 > t1) return false;
    }
    // The start is kept aside because both new ends are measured from it.
    const double x1 = g.x1, y1 = g.y1;
    g.x2 = x1 + t1 * dx;
    g.y2 = y1 + t1 * dy;
    g.x1 = x1 + t0 * dx;
    g.y1 = y1 + t0 * dy;
    return true;
}

std::vector<GuideLine> symmetryGuides(const Symmetry& s, int width, int height)
{
    std::vector<GuideLine> out;
    const bool vertical = s.mode == SymmetryMode::vertical || s.mode == SymmetryMode::both;
    const bool horizontal = s.mode == SymmetryMode::horizontal || s.mode == SymmetryMode::both;
    if (vertical) out.push_back({s.x, 0, s.x, double(height)});
    if (horizontal) out.push_back({0, s.y, double(width), s.y});
    if (s.mode == SymmetryMode::radial) {
        // Long enough to leave the image from any centre inside it.
        const double reach = std::hypot(double(width), double(height)) + 1;
        const int n = std::clamp(s.count, kMinRadialCopies, kMaxRadialCopies);
        for (int k = 0; k < n; ++k) {
            // The spokes lie between the copies, starting straight up.
            const double a = 2 * std::numbers::pi * k / n - std::numbers::pi / 2;
            out.push_back({s.x, s.y, s.x + reach * std::cos(a), s.y + reach * std::sin(a)});
        }
    }
    std::vector<GuideLine> onImage;
    for (GuideLine g : out)
        if (clipGuide(g, 0, 0, width, height)) onImage.push_back(g);
    return onImage;
}
