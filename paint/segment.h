#pragma once
// Walking lines and ellipses with dabs at a spacing proportional to the diameter.
#include <optional>

#include "core/density_plane.h"
#include "core/rect.h"
#include "paint/stroke_params.h"

// Dabs from (x0, y0) towards (x1, y1), starting carry pixels after the start; the pressure runs
// from params.pressureFrom to params.pressureTo. Returns the distance walked past the end, where
// the next chained segment starts. A zero-length segment draws nothing and returns carry.
double drawPlainSegment(DensityPlane& plane, double x0, double y0, double x1, double y1, double carry,
                        const StrokeParams& params);

// Bounding box of the two points (truncated toward zero) widened by trunc(maxDiameter / 2 + 1.5)
// on every side and clipped to the plane; nothing when it lies wholly outside.
std::optional<Rect> segmentBounds(const DensityPlane& plane, double x0, double y0, double x1, double y1,
                                  double maxDiameter);

// Bounding box of points (truncated), widened and clipped as segmentBounds.
std::optional<Rect> pointsBounds(const DensityPlane& plane, const double* xs, const double* ys, int count,
                                 double maxDiameter);

// A straight line whose diameter and density rise over the first inPercent of its length and
// fall over the last outPercent (0 = no taper at that end). Both ends are drawn.
void drawTaperedSegment(DensityPlane& plane, double x0, double y0, double x1, double y1,
                        const StrokeParams& params, int inPercent, int outPercent);

// The start point and the 100 further points of that ellipse walk.
void ellipsePoints(double cx, double cy, double rx, double ry, double cosNegA, double sinNegA, bool mirror,
                   double xs[101], double ys[101]);

// An ellipse of radii rx, ry around (cx, cy), turned and mirrored as the view shows it, walked as
// 100 chained segments. Returns the changed area, or nothing when it lies outside the plane.
std::optional<Rect> drawEllipse(DensityPlane& plane, double cx, double cy, double rx, double ry,
                                double cosNegA, double sinNegA, bool mirror, const StrokeParams& params);

// A double position in pixels to sixteenths, rounded as the walker does, kept within int range.
int sixteenths(double v);
// Truncation toward zero of an image coordinate, kept within int range (NaN gives 0).
int truncCoord(double v);
