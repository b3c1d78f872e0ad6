#pragma once
// Symmetry drawing: every stroke, shape and curve is drawn again through the copies' transforms,
// mirrored across a vertical axis, a horizontal one or both, or turned N-fold around a centre.
// The transforms are isometries, so a copy's dab spacing is the original's.
#include <cstdint>
#include <vector>

#include "paint/shape_path.h"

enum class SymmetryMode : int32_t { off = 0, vertical = 1, horizontal = 2, both = 3, radial = 4 };

constexpr int kMinRadialCopies = 2;
constexpr int kMaxRadialCopies = 12;

struct Symmetry {
    SymmetryMode mode = SymmetryMode::off;
    // The vertical axis's x, the horizontal axis's y, the radial centre; image pixels in whole
    // sixteenths (snapToSixteenth), so that a mirrored dab position is again a whole sixteenth.
    double x = 0.0;
    double y = 0.0;
    int count = 6;  // radial: the copies including the original, kMinRadialCopies..kMaxRadialCopies
};

// v rounded to the nearest sixteenth of a pixel.
double snapToSixteenth(double v);

// The transforms of the copies besides the original; empty when off. Quarter turns are exact.
std::vector<PathTransform> symmetryCopies(const Symmetry& s);

// The guides of the axes for an image of width x height: vertical and horizontal lines across
// the image, the radial spokes from the centre to the image's edge; only what lies on the image.
struct GuideLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
std::vector<GuideLine> symmetryGuides(const Symmetry& s, int width, int height);

// Clips g to the box [l, r] x [t, b]; false when nothing of it is left.
bool clipGuide(GuideLine& g, double l, double t, double r, double b);

// (x, y) through t.
inline void mapPoint(const PathTransform& t, double& x, double& y)
{
    const double px = x, py = y;
    x = t.a * px + t.b * py + t.tx;
    y = t.c * px + t.d * py + t.ty;
}
