/*
 * Turns a shape's defining points into a ShapePath of tapered lines or point chains; stamping
 * happens elsewhere. Bezier curves take their positions from a weight table built on first use and
 * shared afterwards. Splines go through three stages: repeated points are dropped, tangents are
 * solved for x and y separately over the same chord lengths, and the cubic between each pair of
 * points is sampled.
 */
#include "paint/shape_geometry.h"

#include <cmath>

#include "paint/segment.h"

namespace {
constexpr int kBezierRows = 100;
constexpr int kSplineSteps = 20;

// Pressure at the end of Bezier row i (1..100), or at its start for i = 0.
float bezierPressure(int i, Taper taper)
{
    if (i == 0) return taper.inPercent > 0 ? 0.0f : 1.0f;
    const double t = i / 100.0;
    // With inPercent 25, row 5 gets 0.05 * 100 / 25 = 0.2. A percentage of 0 makes its test false
    // for all rows up to 100, so neither division meets a zero. Where the tapers overlap, the
    // rising one wins because it is tested first.
    if (i < taper.inPercent) return float(t * 100 / taper.inPercent);
    if (i > 100 - taper.outPercent) return float((1 - t) * 100 / taper.outPercent);
    return 1.0f;
}

// Tangents of one coordinate: the tridiagonal system of the natural chord-length spline, solved by
// forward elimination and back substitution.
std::vector<double> splineTangents(const std::vector<double>& p, const std::vector<double>& h)
{
    // Needs at least two points and no zero in h, which splinePath ensures before calling.
    const size_t n = p.size();
    std::vector<double> lower(n, 0.0), diag(n, 2.0), upper(n, 0.0), rhs(n);
    // The end rows state that the second derivative is zero there. With two points only these rows
    // remain: p = 0, 10 and h = 5 give both tangents 2, a straight line.
    upper[0] = 1.0;
    rhs[0] = 3 * (p[1] - p[0]) / h[0];
    for (size_t i = 1; i + 1 < n; ++i) {
        lower[i] = h[i];
        // The diagonal is twice the sum of its two neighbours, so elimination meets no zero pivot
        // and needs no row exchange.
        diag[i] = 2 * (h[i - 1] + h[i]);
        upper[i] = h[i - 1];
        rhs[i] = 3 * (h[i] * h[i] * (p[i] - p[i - 1]) + h[i - 1] * h[i - 1] * (p[i + 1] - p[i])) /
                 (h[i - 1] * h[i]);
    }
    lower[n - 1] = 1.0;
    rhs[n - 1] = 3 * (p[n - 1] - p[n - 2]) / h[n - 2];
    for (size_t i = 1; i < n; ++i) {
        const double m = lower[i] / diag[i - 1];
        diag[i] -= m * upper[i - 1];
        rhs[i] -= m * rhs[i - 1];
    }
    std::vector<double> d(n);
    d[n - 1] = rhs[n - 1] / diag[n - 1];
    // The test decrements the unsigned i before the body runs, so the loop covers n - 2 down to 0
    // without wrapping.
    for (size_t i = n - 1; i-- > 0;) d[i] = (rhs[i] - upper[i] * d[i + 1]) / diag[i];
    return d;
}

// The cubic of one span at arc parameter s in [0, h].
double spanValue(double p0, double p1, double d0, double d1, double h, double s)
{
    const double dp = p1 - p0;
    // c2 and c3 are chosen so that s = h yields p1 with slope d1. Neighbouring spans share that
    // tangent and so join without a kink.
    const double c2 = 3 * dp / (h * h) - (d1 + 2 * d0) / h;
    const double c3 = (d0 + d1) / (h * h) - 2 * dp / (h * h * h);
    return p0 + d0 * s + c2 * s * s + c3 * s * s * s;
}
}  // namespace

ShapePath straightLinePath(PointF a, PointF b, Taper taper)
{
    ShapePath path;
    path.addTapered(a.x, a.y, b.x, b.y, taper.inPercent, taper.outPercent);
    return path;
}

ShapePath plainSegmentPath(PointF a, PointF b)
{
    ShapePath path;
    path.beginChain(a.x, a.y);
    path.chainTo(b.x, b.y);
    return path;
}

ShapePath framePath(const PointF corners[4])
{
    ShapePath path;
    for (int i = 0; i < 4; ++i) {
        const PointF& a = corners[i];
        // The modulo leads the fourth side back to corner 0. Each side begins its own chain, so
        // dab spacing is not carried round a corner.
        const PointF& b = corners[(i + 1) % 4];
        path.beginChain(a.x, a.y);
        path.chainTo(b.x, b.y);
    }
    return path;
}

ShapePath ellipsePath(PointF c, double rx, double ry, double cosNegA, double sinNegA, bool mirror)
{
    ShapePath path;
    if (rx == 0 || ry == 0) return path;
    double xs[101], ys[101];
    ellipsePoints(c.x, c.y, rx, ry, cosNegA, sinNegA, mirror, xs, ys);
    path.beginChain(xs[0], ys[0]);
    for (int k = 1; k <= 100; ++k) path.chainTo(xs[k], ys[k]);
    return path;
}

const BezierBasis& bezierBasis()
{
    static const BezierBasis basis = [] {
        BezierBasis b{};
        for (int i = 0; i < kBezierRows; ++i) {
            // Row 0 is t = 0.01, not the start point, which bezierPath therefore adds itself. Row
            // 49 (t = 0.5) holds 0.125, 0.375, 0.375, 0.125.
            const double t = (i + 1) / 100.0, u = 1 - t;
            b.w[i][0] = u * u * u;
            b.w[i][1] = 3 * t * u * u;
            b.w[i][2] = 3 * t * t * u;
            b.w[i][3] = t * t * t;
        }
        return b;
    }();
    return basis;
}

PointF bezierPoint(int row, PointF s, PointF c1, PointF c2, PointF e)
{
    const double* w = bezierBasis().w[row];
    return {w[0] * s.x + w[1] * c1.x + w[2] * c2.x + w[3] * e.x,
            w[0] * s.y + w[1] * c1.y + w[2] * c2.y + w[3] * e.y};
}

ShapePath bezierPath(PointF s, PointF c1, PointF c2, PointF e, Taper taper)
{
    ShapePath path;
    path.beginChain(s.x, s.y, bezierPressure(0, taper));
    for (int i = 1; i <= kBezierRows; ++i) {
        const PointF p = bezierPoint(i - 1, s, c1, c2, e);
        path.chainTo(p.x, p.y, bezierPressure(i, taper));
    }
    return path;
}

ShapePath splinePath(const std::vector<PointF>& points)
{
    std::vector<double> xs, ys;
    for (const PointF& p : points) {
        // A repeated point would give a chord length of 0, by which the tangent solver divides.
        // Only neighbours are compared, so a curve may still return to an earlier point.
        if (!xs.empty() && xs.back() == p.x && ys.back() == p.y) continue;
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    ShapePath path;
    const size_t n = xs.size();
    if (n < 2) return path;
    std::vector<double> h(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
        h[i] = std::sqrt(dx * dx + dy * dy);
    }
    const std::vector<double> dx = splineTangents(xs, h), dy = splineTangents(ys, h);
    path.beginChain(xs[0], ys[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        // k starts at 1 because the span's start is already in the chain as the previous end.
        // Three distinct points give 1 + 2 * 20 = 41 path points.
        for (int k = 1; k <= kSplineSteps; ++k) {
            const double s = h[i] * k / kSplineSteps;
            path.chainTo(spanValue(xs[i], xs[i + 1], dx[i], dx[i + 1], h[i], s),
                         spanValue(ys[i], ys[i + 1], dy[i], dy[i + 1], h[i], s));
        }
    }
    return path;
}
