#pragma once
// The paths of the shape and curve tools, in image coordinates (see paint/shape_path.h).
#include <vector>

#include "paint/shape_path.h"

struct PointF {
    double x = 0.0;
    double y = 0.0;
};

// Taper lengths in percent of the whole line (or of the curve parameter for the Bezier curve).
struct Taper {
    int inPercent = 0;
    int outPercent = 0;
};

// A straight line from a to b tapering in at a and out at b.
ShapePath straightLinePath(PointF a, PointF b, Taper taper);

// One plain segment from a to b at pressure 1 (a polyline click).
ShapePath plainSegmentPath(PointF a, PointF b);

// A frame through four corners in drawing order: four plain segments 1-2, 2-3, 3-4, 4-1.
ShapePath framePath(const PointF corners[4]);

// The ellipse of radii rx, ry around c as the view shows it (its cos and sin of -angle, mirror),
// one chain of 101 points; empty when both radii are zero.
ShapePath ellipsePath(PointF c, double rx, double ry, double cosNegA, double sinNegA, bool mirror);

// The cubic Bernstein weights at t = 0.01, 0.02, ..., 1.00, built once.
struct BezierBasis {
    double w[100][4];  // [t * 100 - 1][(1-t)^3, 3t(1-t)^2, 3t^2(1-t), t^3]
};
const BezierBasis& bezierBasis();

// The curve point of basis row (0..99) for start s, control points c1, c2 and end e.
PointF bezierPoint(int row, PointF s, PointF c1, PointF c2, PointF e);

// One chain of 101 points (s, then the 100 basis rows), the pressure rising over the first
// taper.inPercent rows and falling over the last taper.outPercent.
ShapePath bezierPath(PointF s, PointF c1, PointF c2, PointF e, Taper taper);

// The interpolating cubic spline with chord-length knots and natural ends through the points, each
// span sampled in 20 steps, one chain at pressure 1. Consecutive equal points are skipped; fewer
// than two distinct points give an empty path.
ShapePath splinePath(const std::vector<PointF>& points);
