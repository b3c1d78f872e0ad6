/*
 * Draws lines and ellipses as rows of dabs whose spacing follows their diameter, with positions
 * and diameters in sixteenths of a pixel. Each step turns a pressure into a curve value, and that
 * value into both diameter and density. drawPlainSegment returns the distance left until the next
 * dab, which the caller passes as carry to the following segment; drawEllipse chains its 100
 * chords this way. Bounds come from the points and the largest diameter, not from the dabs drawn.
 */
#include "paint/segment.h"

#include <algorithm>
#include <cmath>

#include "paint/dab.h"

namespace {
constexpr double kCoordLimit = 1 << 26;  // far beyond any plane; keeps conversions defined

int diameterToSixteenths(double diameter)
{
    const double v = diameter * 16 + 0.5;
    return v < 0 ? 0 : (v > (1 << 20) ? (1 << 20) : int(v));
}

// The curve value runs from minDensity at 0 to density at 1: with 10 and 200, f = 0.5 gives 95 +
// 10 = 105.
int densityFor(float f, const StrokeParams& p)
{
    return int(f * (p.density - p.minDensity) + 0.5) + p.minDensity;
}

float curveAt(const StrokeParams& p, double pressure)
{
    const double idx = pressure * 255;
    const int i = idx < 0 ? 0 : (idx > 255 ? 255 : int(idx));
    // A table that was never built holds only zeros and would draw everything at the minimum, so
    // the response is linear until then.
    if (p.pressure.builtFor() >= 0) return p.pressure[i];
    return i / 255.0f;
}
}  // namespace

int sixteenths(double v)
{
    v = v * 16 + 0.5;
    // Written as a negation so that NaN is caught here as well, before the conversion to int.
    if (!(v > -kCoordLimit * 16)) return int(-kCoordLimit * 16);
    if (v > kCoordLimit * 16) return int(kCoordLimit * 16);
    return int(v);
}

int truncCoord(double v)
{
    if (!(v > -kCoordLimit)) return v != v ? 0 : int(-kCoordLimit);
    if (v > kCoordLimit) return int(kCoordLimit);
    return int(v);
}

double drawPlainSegment(DensityPlane& plane, double x0, double y0, double x1, double y1, double carry,
                        const StrokeParams& params)
{
    if (x0 == x1 && y0 == y1) return carry;
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Returning 0 starts the spacing afresh, so one bad coordinate does not spoil the segments
    // after it.
    if (!std::isfinite(len) || !std::isfinite(carry)) return 0.0;
    const double k = params.interval / len;
    double t = carry / len;
    bool havePrev = false;
    int prevX = 0, prevY = 0;
    const double dp = double(params.pressureTo) - params.pressureFrom;
    while (t < 1) {
        const int X = sixteenths(x0 + t * dx);
        const int Y = sixteenths(y0 + t * dy);
        const double p = params.pressureFrom + t * dp;
        const float f = curveAt(params, p);
        const double diameter = f * (params.maxDiameter - params.minDiameter) + params.minDiameter;
        const int D = diameterToSixteenths(diameter);
        // Successive dabs that round to the same position are drawn once, with the first one's
        // size and density.
        if (!havePrev || X != prevX || Y != prevY) dab(plane, X, Y, D, densityFor(f, params), params);
        // The minimum step keeps the loop advancing when the diameter or interval is 0; from t = 0
        // it ends after about 10000 steps.
        t += std::max(diameter * k, 0.0001);
        prevX = X;
        prevY = Y;
        havePrev = true;
    }
    // With length 10, spacing 4 and carry 0, dabs fall at 0, 4 and 8, and the 2 returned places
    // the next one 2 into the following segment. A carry longer than the segment draws nothing and
    // comes back reduced by its length.
    return (t - 1) * len;
}

std::optional<Rect> pointsBounds(const DensityPlane& plane, const double* xs, const double* ys, int count,
                                 double maxDiameter)
{
    if (count <= 0) return std::nullopt;
    int l = truncCoord(xs[0]), r = l, t = truncCoord(ys[0]), b = t;
    for (int i = 1; i < count; ++i) {
        const int x = truncCoord(xs[i]), y = truncCoord(ys[i]);
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
    }
    // The margin is the largest radius plus 1.5, truncated: a diameter of 10 gives 6.
    const double mv = maxDiameter * 0.5 + 1.5;
    const int m = mv > (1 << 20) ? (1 << 20) : int(mv);
    l = std::max(l - m, 0);
    t = std::max(t - m, 0);
    r = std::min(r + m, plane.width - 1);
    b = std::min(b + m, plane.height - 1);
    // Points lying beyond an edge by more than the margin leave an inverted range after the
    // clamping.
    if (l > r || t > b) return std::nullopt;
    return Rect{l, t, r - l + 1, b - t + 1};
}

std::optional<Rect> segmentBounds(const DensityPlane& plane, double x0, double y0, double x1, double y1,
                                  double maxDiameter)
{
    const double xs[2] = {x0, x1}, ys[2] = {y0, y1};
    return pointsBounds(plane, xs, ys, 2, maxDiameter);
}

void drawTaperedSegment(DensityPlane& plane, double x0, double y0, double x1, double y1,
                        const StrokeParams& params, int inPercent, int outPercent)
{
    if (x0 == x1 && y0 == y1) return;
    inPercent = std::clamp(inPercent, 0, 100);
    outPercent = std::clamp(outPercent, 0, 100);
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(len)) return;
    double t = 0.0;
    bool havePrev = false;
    int prevX = 0, prevY = 0;
    while (t <= 1) {
        const int X = sixteenths(x0 + t * dx);
        const int Y = sixteenths(y0 + t * dy);
        // The whole percentage picks the taper. With 20 at both ends, t = 0.1 and t = 0.9 both
        // give q = 0.5. If the tapers overlap, the one at the start wins. A percentage of 0 never
        // reaches its division, since j stays within 0..100. The pressures in params are not used
        // here.
        const int j = int(t * 100);
        double q;
        if (j < inPercent)
            q = t * (1 / (inPercent * 0.01));
        else if (j > 100 - outPercent)
            q = (1 - t) * (1 / (outPercent * 0.01));
        else
            q = 1;
        const float f = curveAt(params, q);
        const double diameter = f * (params.maxDiameter - params.minDiameter) + params.minDiameter;
        const int D = diameterToSixteenths(diameter);
        if (!havePrev || X != prevX || Y != prevY) dab(plane, X, Y, D, densityFor(f, params), params);
        t += std::max(diameter * params.interval / len, 0.0001);
        prevX = X;
        prevY = Y;
        havePrev = true;
    }
}

void ellipsePoints(double cx, double cy, double rx, double ry, double cosNegA, double sinNegA, bool mirror,
                   double xs[101], double ys[101])
{
    const double c = cosNegA, n = sinNegA, m = mirror ? -1.0 : 1.0;
    xs[0] = cx + m * rx * c;
    ys[0] = cy + rx * n;
    const double step = 2 * M_PI / 100;
    double s = 0.0;
    // Steps of 3.6 degrees; point 100 comes back to point 0 up to rounding, which closes the
    // outline.
    for (int k = 1; k <= 100; ++k) {
        s += step;
        const double cs = std::cos(s), sn = std::sin(s);
        xs[k] = cx + m * (rx * cs * c + ry * sn * n);
        ys[k] = cy + rx * cs * n - ry * sn * c;
    }
}

std::optional<Rect> drawEllipse(DensityPlane& plane, double cx, double cy, double rx, double ry,
                                double cosNegA, double sinNegA, bool mirror, const StrokeParams& params)
{
    double xs[101], ys[101];
    ellipsePoints(cx, cy, rx, ry, cosNegA, sinNegA, mirror, xs, ys);
    double carry = 0.0;
    for (int k = 1; k <= 100; ++k)
        carry = drawPlainSegment(plane, xs[k - 1], ys[k - 1], xs[k], ys[k], carry, params);
    return pointsBounds(plane, xs, ys, 101, params.maxDiameter);
}
