/*
 * Stores a path as one flat point list plus pieces that index into it, then maps, measures or
 * stamps it. Building only appends, so the points of a piece stay contiguous and just the last
 * piece can grow. Stamping walks the pieces in the order they were added.
 */
#include "paint/shape_path.h"

#include "paint/segment.h"

void ShapePath::addTapered(double x0, double y0, double x1, double y1, int inPercent, int outPercent)
{
    const int32_t first = int32_t(points_.size());
    points_.push_back({x0, y0, 1.0f});
    points_.push_back({x1, y1, 1.0f});
    pieces_.push_back({first, 2, true, inPercent, outPercent});
}

void ShapePath::beginChain(double x, double y, float pressure)
{
    // The piece goes in first, so that points_.size() is still the index of the point added next.
    pieces_.push_back({int32_t(points_.size()), 1, false, 0, 0});
    points_.push_back({x, y, pressure});
}

void ShapePath::chainTo(double x, double y, float pressure)
{
    // Without an open chain the point becomes the start of a new one, so a tapered line keeps its
    // two points.
    if (pieces_.empty() || pieces_.back().tapered) {
        beginChain(x, y, pressure);
        return;
    }
    points_.push_back({x, y, pressure});
    ++pieces_.back().count;
}

ShapePath ShapePath::transformed(const PathTransform& t) const
{
    ShapePath out = *this;
    for (PathPoint& p : out.points_) {
        // Both old coordinates are saved because y' still needs the old x. The pieces hold only
        // indices and need no change.
        const double x = p.x, y = p.y;
        p.x = t.a * x + t.b * y + t.tx;
        p.y = t.c * x + t.d * y + t.ty;
    }
    return out;
}

std::optional<Rect> shapePathBounds(const ShapePath& path, const DensityPlane& plane, double maxDiameter)
{
    const std::vector<PathPoint>& pts = path.points();
    if (pts.empty()) return std::nullopt;
    std::vector<double> xs(pts.size()), ys(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        xs[i] = pts[i].x;
        ys[i] = pts[i].y;
    }
    return pointsBounds(plane, xs.data(), ys.data(), int(pts.size()), maxDiameter);
}

void stampShapePath(DensityPlane& plane, const ShapePath& path, const StrokeParams& params)
{
    const std::vector<PathPoint>& pts = path.points();
    StrokeParams p = params;
    for (const PathPiece& piece : path.pieces()) {
        const PathPoint* q = pts.data() + piece.first;
        if (piece.tapered) {
            drawTaperedSegment(plane, q[0].x, q[0].y, q[1].x, q[1].y, params, piece.inPercent,
                               piece.outPercent);
            continue;
        }
        // The carry restarts for each chain and then links its segments: a returned 3 puts the
        // next segment's first dab 3 pixels after its start. A chain of one point draws nothing.
        double carry = 0.0;
        for (int32_t i = 1; i < piece.count; ++i) {
            p.pressureFrom = q[i - 1].pressure;
            p.pressureTo = q[i].pressure;
            carry = drawPlainSegment(plane, q[i - 1].x, q[i - 1].y, q[i].x, q[i].y, carry, p);
        }
    }
}
