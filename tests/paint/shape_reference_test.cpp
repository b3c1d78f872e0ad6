/*
 * Draws random shapes twice, once with the shape functions and once with simple versions written
 * out here, and requires identical bytes. stampAt places one dab; refTapered uses it directly,
 * while refWalk steps along a straight segment and hands the leftover distance to the next. The
 * ellipse, Bezier and spline versions cut their curve into short chords and feed them to refWalk
 * in order. Because the planes must match exactly, rounding, truncation and the order of
 * arithmetic are part of the rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "paint/builtin_brushes.h"
#include "paint/dab.h"
#include "paint/segment.h"
#include "paint/shape_geometry.h"
#include "paint/shape_path.h"
#include "paint/tip_generators.h"
#include "paint_test_util.h"

// The tapered line and the ellipse of the shape tools against plain transcriptions of their rules.

namespace {

// The exponent for setting 50 is 1 / (0.97 + 0.03) = 1, so this gives i / 255. It is kept in the
// general form of the pressure curve.
float linear(int i)
{
    return float(std::pow(i / 255.0, 1 / (50 * 0.0194 + 0.03)));
}

void stampAt(DensityPlane& plane, double x, double y, float f, const StrokeParams& p, int& px, int& py)
{
    // Positions are in sixteenths of a pixel. The cast truncates toward zero, so x = -1 gives
    // int(-15.5) = -15 and not -16.
    const int X = int(x * 16 + 0.5), Y = int(y * 16 + 0.5);
    const double diameter = f * (p.maxDiameter - p.minDiameter) + p.minDiameter;
    // A dab that lands on the same sixteenth as the one before is skipped, since stamping it again
    // could darken the plane. Callers start px and py at INT32_MIN so that the first dab is always
    // drawn.
    if (X != px || Y != py)
        dab(plane, X, Y, int(diameter * 16 + 0.5), int(f * (p.density - p.minDensity) + 0.5) + p.minDensity,
            p);
    px = X;
    py = Y;
}

void refTapered(DensityPlane& plane, double x0, double y0, double x1, double y1, const StrokeParams& p,
                int in, int out)
{
    if (x0 == x1 && y0 == y1) return;
    const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    int px = INT32_MIN, py = INT32_MIN;
    // The end t = 1 is included here, unlike in refWalk, because no following segment would draw
    // it.
    for (double t = 0; t <= 1;) {
        const int j = int(t * 100);
        double q = 1;
        // With in = 30, t = 0.15 gives q = 0.5 and curve index 127. A taper of 0 never enters its
        // branch, so there is no division by zero, and where the two tapers overlap the first one
        // wins.
        if (j < in)
            q = t * (1 / (in * 0.01));
        else if (j > 100 - out)
            q = (1 - t) * (1 / (out * 0.01));
        const float f = linear(int(q * 255));
        stampAt(plane, x0 + t * dx, y0 + t * dy, f, p, px, py);
        const double diameter = f * (p.maxDiameter - p.minDiameter) + p.minDiameter;
        // The smallest step keeps the loop moving where the diameter is 0, as at the very start of
        // a taper.
        t += std::max(diameter * p.interval / len, 0.0001);
    }
}

double refWalk(DensityPlane& plane, double x0, double y0, double x1, double y1, double carry,
               const StrokeParams& p)
{
    if (x0 == x1 && y0 == y1) return carry;
    const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    int px = INT32_MIN, py = INT32_MIN;
    // carry is the distance from the start to the first dab. It may exceed a short segment: with
    // carry 5 and length 2, t starts at 2.5, nothing is drawn and 3 is passed on.
    double t = carry / len;
    while (t < 1) {
        const float f = linear(int((p.pressureFrom + t * (p.pressureTo - p.pressureFrom)) * 255));
        stampAt(plane, x0 + t * dx, y0 + t * dy, f, p, px, py);
        const double diameter = f * (p.maxDiameter - p.minDiameter) + p.minDiameter;
        // interval / len is grouped differently from refTapered. The two forms can round
        // differently and shift a dab, so they should not be unified.
        t += std::max(diameter * (p.interval / len), 0.0001);
    }
    return (t - 1) * len;
}

std::optional<Rect> refEllipse(DensityPlane& plane, double cx, double cy, double rx, double ry, double c,
                               double n, bool mirror, const StrokeParams& p)
{
    const double m = mirror ? -1 : 1;
    double x = cx + m * rx * c, y = cy + rx * n;
    // The bounds come from the truncated chord ends and not from the dabs; the brush margin is
    // added at the end.
    int l = int(x), r = l, t = int(y), b = t;
    double s = 0, carry = 0;
    for (int k = 1; k <= 100; ++k) {
        // The angle is summed step by step instead of computed from k, and the rounding that
        // builds up is part of the expected result.
        s += 2 * M_PI / 100;
        const double nx = cx + m * (rx * std::cos(s) * c + ry * std::sin(s) * n);
        const double ny = cy + rx * std::cos(s) * n - ry * std::sin(s) * c;
        carry = refWalk(plane, x, y, nx, ny, carry, p);
        x = nx;
        y = ny;
        l = std::min(l, int(x));
        r = std::max(r, int(x));
        t = std::min(t, int(y));
        b = std::max(b, int(y));
    }
    // Half the brush plus 1.5, truncated: a diameter of 3 gives a margin of 3.
    const int mg = int(p.maxDiameter * 0.5 + 1.5);
    l = std::max(l - mg, 0);
    t = std::max(t - mg, 0);
    r = std::min(r + mg, plane.width - 1);
    b = std::min(b + mg, plane.height - 1);
    // After clipping, an inverted range means the ellipse lies wholly outside the plane.
    if (l > r || t > b) return std::nullopt;
    return Rect{l, t, r - l + 1, b - t + 1};
}

// The Bezier curve: 100 chained segments, the pressure of each end from the taper rule on the
// step index.
void refBezier(DensityPlane& plane, const double (&x)[4], const double (&y)[4], int in, int out,
               StrokeParams p)
{
    // Pressure at step i, which is also the percentage along the curve: with in = 40, step 10
    // gives 0.1 * 100 / 40 = 0.25. A taper of 0 never reaches its division.
    auto pressure = [&](int i) {
        const double t = i / 100.0;
        if (i < in) return t * 100 / in;
        if (i > 100 - out) return (1 - t) * 100 / out;
        return 1.0;
    };
    double px = x[0], py = y[0], q = in > 0 ? 0 : 1, carry = 0;
    for (int i = 1; i <= 100; ++i) {
        const double t = i / 100.0, u = 1 - t;
        const double nx = u * u * u * x[0] + 3 * t * u * u * x[1] + 3 * t * t * u * x[2] + t * t * t * x[3];
        const double ny = u * u * u * y[0] + 3 * t * u * u * y[1] + 3 * t * t * u * y[2] + t * t * t * y[3];
        p.pressureFrom = float(q);
        p.pressureTo = float(pressure(i));
        // The carry runs through all 100 chords, so dab spacing does not restart at each joint.
        carry = refWalk(plane, px, py, nx, ny, carry, p);
        px = nx;
        py = ny;
        q = pressure(i);
    }
}

// The spline's tangents from the full linear system solved by Gaussian elimination.
std::vector<double> refTangents(const std::vector<double>& p, const std::vector<double>& h)
{
    // Needs at least two points, and neighbours must differ because the chord lengths in h are
    // divisors. The first and last rows make the second derivative zero at the ends; the rows
    // between make it continuous at each inner point.
    const int n = int(p.size());
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
    m[0][0] = 2;
    m[0][1] = 1;
    m[0][n] = 3 * (p[1] - p[0]) / h[0];
    for (int i = 1; i < n - 1; ++i) {
        m[i][i - 1] = h[i];
        m[i][i] = 2 * (h[i - 1] + h[i]);
        m[i][i + 1] = h[i - 1];
        m[i][n] = 3 * (h[i] * h[i] * (p[i] - p[i - 1]) + h[i - 1] * h[i - 1] * (p[i + 1] - p[i])) /
                  (h[i - 1] * h[i]);
    }
    m[n - 1][n - 2] = 1;
    m[n - 1][n - 1] = 2;
    m[n - 1][n] = 3 * (p[n - 1] - p[n - 2]) / h[n - 2];
    // No row exchange is needed: with positive h each diagonal entry is larger than the rest of
    // its row together, so the pivots stay non-zero.
    for (int c = 0; c < n; ++c)
        for (int r = c + 1; r < n; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k <= n; ++k) m[r][k] -= f * m[c][k];
        }
    std::vector<double> d(n);
    for (int r = n - 1; r >= 0; --r) {
        double v = m[r][n];
        for (int k = r + 1; k < n; ++k) v -= m[r][k] * d[k];
        d[r] = v / m[r][r];
    }
    return d;
}

void refSpline(DensityPlane& plane, const std::vector<double>& x, const std::vector<double>& y,
               StrokeParams p)
{
    const int n = int(x.size());
    std::vector<double> h(n - 1);
    for (int i = 0; i < n - 1; ++i)
        h[i] = std::sqrt((x[i + 1] - x[i]) * (x[i + 1] - x[i]) + (y[i + 1] - y[i]) * (y[i + 1] - y[i]));
    const std::vector<double> dx = refTangents(x, h), dy = refTangents(y, h);
    // Cubic on span i, with s the distance along its chord. s = 0 gives v[i] and s = h[i] gives
    // v[i + 1], with the tangents d at both ends.
    auto at = [&](const std::vector<double>& v, const std::vector<double>& d, int i, double s) {
        const double hh = h[i], dv = v[i + 1] - v[i];
        return v[i] + d[i] * s + (3 * dv / (hh * hh) - (d[i + 1] + 2 * d[i]) / hh) * s * s +
               ((d[i] + d[i + 1]) / (hh * hh) - 2 * dv / (hh * hh * hh)) * s * s * s;
    };
    double px = x[0], py = y[0], carry = 0;
    // Every span gets 20 chords whatever its length, and one carry runs across the whole spline.
    for (int i = 0; i < n - 1; ++i)
        for (int k = 1; k <= 20; ++k) {
            const double s = h[i] * k / 20;
            const double nx = at(x, dx, i, s), ny = at(y, dy, i, s);
            carry = refWalk(plane, px, py, nx, ny, carry, p);
            px = nx;
            py = ny;
        }
}

}  // namespace

TEST(ShapeReference, TaperedLinesAndEllipsesMatchTheRules)
{
    TipSet tips;
    installBuiltinTipSet(tips);
    // The fixed seed repeats the same shapes on every run, so an iteration number in a failure
    // message can be reproduced.
    std::mt19937 rng(4242);
    DensityPlane a, b;
    ASSERT_TRUE(a.create(90, 70) && b.create(90, 70));
    for (int iter = 0; iter < 120; ++iter) {
        BrushEntry e = builtinBrushEntry(0);
        e.size = uint16_t(5 + rng() % 300);
        e.density = uint8_t(1 + rng() % 255);
        e.minDensity = uint8_t(rng() % 101);
        e.interval = uint8_t(1 + rng() % 100);
        e.pressure = uint8_t(rng() % 101);  // shapes respond linearly whatever the entry says
        e.tip = uint8_t(rng() % 3);
        e.flags = uint8_t(rng() % 4);
        const StrokeParams p = paramsForShape(e, tips);
        a.clear();
        b.clear();
        // Coordinates reach about 20 pixels past the plane on each side: for a range of 90 they
        // run from -20.00 to 109.99, so clipping is tested too.
        auto coord = [&](int range) { return double(int(rng() % (range * 100 + 4000)) - 2000) / 100; };
        if (iter % 2 == 0) {
            const double x0 = coord(90), y0 = coord(70), x1 = coord(90), y1 = coord(70);
            const int in = int(rng() % 101), out = int(rng() % 101);
            drawTaperedSegment(a, x0, y0, x1, y1, p, in, out);
            refTapered(b, x0, y0, x1, y1, p, in, out);
        } else {
            const double cx = coord(90), cy = coord(70), rx = double(rng() % 5000) / 100,
                         ry = double(rng() % 5000) / 100;
            const double angle = double(rng() % 628) / 100;
            const bool mirror = rng() & 1;
            const auto got = drawEllipse(a, cx, cy, rx, ry, std::cos(-angle), std::sin(-angle), mirror, p);
            const auto want = refEllipse(b, cx, cy, rx, ry, std::cos(-angle), std::sin(-angle), mirror, p);
            // Both must agree on whether the ellipse touches the plane at all before the
            // rectangles are compared.
            ASSERT_EQ(want.has_value(), got.has_value()) << iter;
            if (want) {
                EXPECT_EQ(*want, *got) << iter;
            }
        }
        ASSERT_TRUE(planesEqual(a, b)) << "iter " << iter;
    }
}

TEST(ShapeReference, BezierAndSplineCurvesMatchTheRules)
{
    TipSet tips;
    installBuiltinTipSet(tips);
    std::mt19937 rng(777);
    DensityPlane a, b;
    ASSERT_TRUE(a.create(120, 90) && b.create(120, 90));
    auto coord = [&](int range) { return double(int(rng() % (range * 100 + 4000)) - 2000) / 100; };
    for (int iter = 0; iter < 80; ++iter) {
        BrushEntry e = builtinBrushEntry(0);
        e.size = uint16_t(5 + rng() % 200);
        e.interval = uint8_t(1 + rng() % 100);
        e.tip = uint8_t(rng() % 3);
        const StrokeParams p = paramsForShape(e, tips);
        a.clear();
        b.clear();
        if (iter % 2 == 0) {
            double x[4], y[4];
            for (int i = 0; i < 4; ++i) {
                x[i] = coord(120);
                y[i] = coord(90);
            }
            const int in = int(rng() % 101), out = int(rng() % 101);
            stampShapePath(a, bezierPath({x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}, {x[3], y[3]}, {in, out}),
                           p);
            refBezier(b, x, y, in, out, p);
        } else {
            // Two to seven points; with two, the tangents equal the slope of the chord and the
            // spline is a straight line.
            const int n = 2 + int(rng() % 6);
            std::vector<double> x(n), y(n);
            std::vector<PointF> pts(n);
            for (int i = 0; i < n; ++i) pts[i] = {x[i] = coord(120), y[i] = coord(90)};
            stampShapePath(a, splinePath(pts), p);
            refSpline(b, x, y, p);
        }
        ASSERT_TRUE(planesEqual(a, b)) << "iter " << iter;
    }
}
