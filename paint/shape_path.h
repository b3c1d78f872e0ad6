#pragma once
// The dab path of a shape or curve in image coordinates, kept apart from stamping it, so that the
// same path can be drawn turned or mirrored. A path is a list of pieces: a tapered line, or a chain
// of points walked with the dab spacing carried from one point to the next and the pressure ramping
// between the points' pressures.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/density_plane.h"
#include "core/rect.h"
#include "paint/stroke_params.h"

struct PathPoint {
    double x = 0.0;
    double y = 0.0;
    float pressure = 1.0f;
};

struct PathPiece {
    int32_t first = 0;  // index of the piece's first point
    int32_t count = 0;  // points in the piece (2 for a tapered line)
    bool tapered = false;
    int32_t inPercent = 0;  // taper lengths of a tapered line, 0..100
    int32_t outPercent = 0;
};

// x' = a*x + b*y + tx, y' = c*x + d*y + ty.
struct PathTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

class ShapePath {
public:
    void addTapered(double x0, double y0, double x1, double y1, int inPercent, int outPercent);
    // Starts a new chain; the following chainTo calls extend it.
    void beginChain(double x, double y, float pressure = 1.0f);
    void chainTo(double x, double y, float pressure = 1.0f);

    // The same path mapped through t (the pressures stay).
    ShapePath transformed(const PathTransform& t) const;

    const std::vector<PathPoint>& points() const { return points_; }
    const std::vector<PathPiece>& pieces() const { return pieces_; }
    bool empty() const { return points_.empty(); }

private:
    std::vector<PathPoint> points_;
    std::vector<PathPiece> pieces_;
};

// Image rectangle the path can touch with dabs up to maxDiameter (segmentBounds of the bounding
// box of all points); nothing when it lies wholly outside the plane.
std::optional<Rect> shapePathBounds(const ShapePath& path, const DensityPlane& plane, double maxDiameter);

// Stamps the path's dabs into plane: tapered pieces through drawTaperedSegment, chains through
// drawPlainSegment with the spacing carried along the chain.
void stampShapePath(DensityPlane& plane, const ShapePath& path, const StrokeParams& params);
