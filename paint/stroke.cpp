/*
 * Turns pen samples into pixels of the current layer. A sample enters a ring, a smoothed target is
 * read back from it, and dabs are stamped from the last point to that target in the stroke plane.
 * The touched rectangles of the layer are then rebuilt from the backup plane with the stroke plane
 * added or, for the eraser, taken away. The one-pixel line uses neither ring nor stroke plane and
 * writes straight into the layer. A begin call has to succeed before continuing or ending has any
 * effect, and tiles are made ready before pixels in them change.
 */
#include "paint/stroke.h"

#include <algorithm>
#include <cmath>

#include "paint/bspline.h"
#include "paint/segment.h"
#include "paint/symmetry.h"

namespace {
// Extra diameter for the tiles made ready before a segment is drawn: its dabs may reach a pixel
// beyond the area that is combined, and every tile a dab touches must be ready first.
constexpr double kTileMargin = 4.0;

bool finitePoint(const StrokePoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.pressure);
}

// Bounds the pressure only. Callers test finitePoint first, because std::clamp gives no usable
// bound for a NaN.
StrokePoint sanitised(StrokePoint p)
{
    p.pressure = std::clamp(p.pressure, 0.0f, 1.0f);
    return p;
}

Rect toRect(const std::optional<Rect>& r)
{
    return r ? *r : Rect{};
}

Rect unionOf(const std::vector<Rect>& areas)
{
    Rect u{};
    for (const Rect& r : areas) u = rectUnion(u, r);
    return u;
}

// The pixel whose centre a copy's transform maps the centre of (x, y) into.
void mapPixel(const PathTransform& t, int& x, int& y)
{
    // The half pixel matters for mirrors: across the axis x = 8, pixel 3 has its centre at 3.5,
    // which maps to 12.5 and so to pixel 12. Mapping the corner 3 would give 13, one pixel too
    // far.
    double fx = x + 0.5, fy = y + 0.5;
    mapPoint(t, fx, fy);
    x = truncCoord(std::floor(fx));
    y = truncCoord(std::floor(fy));
}

constexpr int kCurvePoints = 21;  // the start and 20 points of one B-spline step
}  // namespace

bool StrokeSession::beginStroke(const StrokeContext& ctx, const StrokePoint& sample, bool eraser,
                                uint32_t nowMs)
{
    // Cleared before the checks, so a begin that fails also leaves an earlier stroke closed.
    active_ = false;
    Document* doc = ctx.doc;
    if (!doc || !doc->current || doc->current->plane.isEmpty() || !ctx.params.tip) return false;
    DensityPlane& layer = doc->current->plane;
    // One rectangle is later applied to all three planes alike, so their sizes must agree.
    if (doc->strokePlane.width != layer.width || doc->strokePlane.height != layer.height ||
        doc->backupPlane.width != layer.width || doc->backupPlane.height != layer.height ||
        doc->strokePlane.isEmpty() || doc->backupPlane.isEmpty())
        return false;
    if (!finitePoint(sample)) return false;
    const StrokePoint first = sanitised(sample);
    ctx_ = ctx;
    eraser_ = eraser;
    pixelLine_ = false;
    params_ = ctx.params;
    ring_.clear();
    // Fills the smoothing window with the pen-down point: with a smoothingCount of 6 the ring gets
    // the sample and six copies, and the first targets are not drawn from an empty window.
    ring_.add(first, 0);
    for (int i = 0; i < params_.smoothingCount; ++i) ring_.addCopy(first);
    // Forgets which tiles were ready, so each one is backed up afresh from the layer as it is when
    // this stroke first reaches it.
    tiles_.reset(layer, &doc->strokePlane, doc->backupPlane);
    carry_ = 0.0;
    last_ = first;
    history_[0] = history_[1] = history_[2] = history_[3] = first;
    union_ = Rect{};
    lastArea_ = Rect{};
    lastAreas_.clear();
    lastTime_ = nowMs;
    // The layer's address and size are remembered for stillValid(), which compares them before
    // each further step.
    layer_ = doc->current;
    width_ = layer.width;
    height_ = layer.height;
    active_ = true;
    return true;
}

bool StrokeSession::beginPixelLine(const StrokeContext& ctx, const StrokePoint& sample, uint32_t nowMs)
{
    active_ = false;
    Document* doc = ctx.doc;
    if (!doc || !doc->current || doc->current->plane.isEmpty()) return false;
    DensityPlane& layer = doc->current->plane;
    if (doc->backupPlane.isEmpty() || doc->backupPlane.width != layer.width ||
        doc->backupPlane.height != layer.height || !finitePoint(sample))
        return false;
    ctx_ = ctx;
    pixelLine_ = true;
    eraser_ = false;
    tiles_.reset(layer, nullptr, doc->backupPlane);
    union_ = Rect{};
    lastArea_ = Rect{};
    lastTime_ = nowMs;
    layer_ = doc->current;
    width_ = layer.width;
    height_ = layer.height;
    lastPixelX_ = truncCoord(sample.x);
    lastPixelY_ = truncCoord(sample.y);
    // Unlike beginStroke, this marks the first pixel at once, as a line whose two ends are equal.
    pixelLine(lastPixelX_, lastPixelY_, lastPixelX_, lastPixelY_, lastAreas_);
    lastArea_ = union_;
    active_ = true;
    return true;
}

void StrokeSession::addSample(const StrokePoint& raw, uint32_t nowMs, bool mergeSamePosition)
{
    const StrokePoint s = sanitised(raw);
    const RingSample& prev = ring_.newest();
    if (mergeSamePosition && s.x == prev.x && s.y == prev.y) {
        ring_.replaceNewestPressure(s.pressure);
    } else {
        ring_.add(s, nowMs - lastTime_);  // wraps like the millisecond clock itself
    }
    // Moves on even when only a pressure was replaced, so the next interval is counted from this
    // event.
    lastTime_ = nowMs;
}

StrokePoint StrokeSession::smoothedTarget() const
{
    return smoothTarget(ring_, params_.smoothingCount, params_.smoothingType);
}

void StrokeSession::stampChain(const StrokePoint* pts, int n, std::vector<Rect>& areas)
{
    DensityPlane& plane = ctx_.doc->strokePlane;
    // Room for the longest chain, a curve step; n must not exceed it. Straight steps pass 2
    // points.
    double xs[kCurvePoints], ys[kCurvePoints];
    double carry = carry_;
    // Index 0 is the original, index c the copy through copies[c - 1]; areas uses the same
    // numbering.
    for (size_t c = 0; c <= ctx_.copies.size(); ++c) {
        for (int i = 0; i < n; ++i) {
            xs[i] = pts[i].x;
            ys[i] = pts[i].y;
            if (c > 0) mapPoint(ctx_.copies[c - 1], xs[i], ys[i]);
        }
        // Must come before the dabs: a tile made ready afterwards would be cleared with the dabs
        // already in it.
        tiles_.prepare(toRect(pointsBounds(plane, xs, ys, n, params_.maxDiameter + kTileMargin)));
        // An isometry walks the same lengths: every copy carries the original's spacing.
        double k = carry_;
        for (int i = 1; i < n; ++i) {
            params_.pressureFrom = pts[i - 1].pressure;
            params_.pressureTo = pts[i].pressure;
            k = drawPlainSegment(plane, xs[i - 1], ys[i - 1], xs[i], ys[i], k, params_);
        }
        if (c == 0) carry = k;
        // Joined to the earlier area instead of replacing it, because endStroke draws several
        // chains before it combines once.
        areas[c] = rectUnion(areas[c], toRect(pointsBounds(plane, xs, ys, n, params_.maxDiameter)));
    }
    carry_ = carry;
}

void StrokeSession::drawToward(const StrokePoint& target, std::vector<Rect>& areas)
{
    if (!params_.curve) {
        const StrokePoint pts[2] = {last_, target};
        stampChain(pts, 2, areas);
        last_ = target;
        return;
    }
    // The newest target takes the last slot; the three before it are the earlier targets, shifted
    // down at the end of each step.
    history_[3] = target;
    const BSplineWeights& b = bsplineWeights();
    StrokePoint pts[kCurvePoints];
    // Starting from the end of the previous step joins the two chains without a gap; the weight
    // table gives the other 20 points.
    pts[0] = last_;
    for (int i = 1; i < kCurvePoints; ++i) {
        const double* w = b.w[i - 1];
        StrokePoint& p = pts[i];
        p.x = w[0] * history_[0].x + w[1] * history_[1].x + w[2] * history_[2].x + w[3] * history_[3].x;
        p.y = w[0] * history_[0].y + w[1] * history_[1].y + w[2] * history_[2].y + w[3] * history_[3].y;
        p.pressure = float(w[0] * history_[0].pressure + w[1] * history_[1].pressure +
                           w[2] * history_[2].pressure + w[3] * history_[3].pressure);
    }
    stampChain(pts, kCurvePoints, areas);
    // The step ends at the curve's last point, not at target itself, so the next chain has to
    // start there.
    last_ = pts[kCurvePoints - 1];
    history_[0] = history_[1];
    history_[1] = history_[2];
    history_[2] = history_[3];
}

void StrokeSession::combine(const std::vector<Rect>& areas)
{
    // Each area on its own: a copy far from the original costs its own rectangle, not the span
    // between them. Overlapping areas give the same pixels again (the backup is copied first).
    Document& doc = *ctx_.doc;
    DensityPlane& layer = doc.current->plane;
    for (const Rect& area : areas) {
        if (area.isEmpty()) continue;
        tiles_.prepare(area);
        // The stroke plane holds the whole stroke so far, not just this step. Starting again from
        // the backup applies it once; on top of the layer's current pixels, earlier dabs would be
        // added or subtracted a second time.
        layer.copyRectAligned(doc.backupPlane, area.x, area.y, area.w, area.h);
        if (eraser_)
            layer.subtractRectAligned(doc.strokePlane, area.x, area.y, area.w, area.h);
        else
            layer.unionRectAligned(doc.strokePlane, area.x, area.y, area.w, area.h);
        if (ctx_.observer) ctx_.observer->layerAreaChanged(area);
        union_ = rectUnion(union_, area);
    }
    lastAreas_ = areas;
    lastArea_ = unionOf(areas);
}

void StrokeSession::pixelLine(int x0, int y0, int x1, int y1, std::vector<Rect>& areas)
{
    DensityPlane& layer = ctx_.doc->current->plane;
    areas.assign(ctx_.copies.size() + 1, Rect{});
    for (size_t c = 0; c <= ctx_.copies.size(); ++c) {
        int ax = x0, ay = y0, bx = x1, by = y1;
        if (c > 0) {
            mapPixel(ctx_.copies[c - 1], ax, ay);
            mapPixel(ctx_.copies[c - 1], bx, by);
        }
        // Both ends belong to the line, hence the + 1: from x = 3 to x = 7 the box is 5 wide.
        const Rect box{std::min(ax, bx), std::min(ay, by), std::abs(bx - ax) + 1, std::abs(by - ay) + 1};
        // The backup has to take the old pixels before the line overwrites them.
        tiles_.prepare(box);
        if (ax == bx && ay == by)
            layer.setPixel(ax, ay, 255);
        else
            layer.lineBresenham(ax, ay, bx, by);
        const Rect area = rectClip(box, layer.width, layer.height);
        // A copy that falls outside the image keeps the empty rectangle set above, so areas still
        // has one entry for each copy.
        if (area.isEmpty()) continue;
        if (ctx_.observer) ctx_.observer->layerAreaChanged(area);
        union_ = rectUnion(union_, area);
        areas[c] = area;
    }
}

Rect StrokeSession::pixelLineTo(const StrokePoint& sample)
{
    if (!finitePoint(sample)) return {};
    const int x = truncCoord(sample.x), y = truncCoord(sample.y);
    // Movement within one pixel draws nothing; the caller has already emptied lastArea_.
    if (x == lastPixelX_ && y == lastPixelY_) return {};
    pixelLine(lastPixelX_, lastPixelY_, x, y, lastAreas_);
    lastPixelX_ = x;
    lastPixelY_ = y;
    lastArea_ = unionOf(lastAreas_);
    return lastArea_;
}

bool StrokeSession::stillValid()
{
    // The document must not have been replaced or resized under the stroke.
    const Document* doc = ctx_.doc;
    // The layer pointer is compared first; layer_ is not null once a begin has succeeded, so
    // current can be read after it. The stroke plane counts only for strokes that use it.
    const bool ok = doc && doc->current == layer_ && doc->current->plane.width == width_ &&
                    doc->current->plane.height == height_ &&
                    doc->current->plane.width == doc->backupPlane.width &&
                    doc->current->plane.height == doc->backupPlane.height && !doc->backupPlane.isEmpty() &&
                    (pixelLine_ || (doc->strokePlane.width == doc->backupPlane.width &&
                                    doc->strokePlane.height == doc->backupPlane.height));
    // Closes the session for good: later calls return empty results until a new begin succeeds.
    if (!ok) active_ = false;
    return ok;
}

Rect StrokeSession::continueStroke(const StrokePoint& sample, uint32_t nowMs, bool mergeSamePosition)
{
    // Emptied before any check, so a refused call does not report the previous step's area again.
    lastArea_ = Rect{};
    lastAreas_.clear();
    if (!active_ || !stillValid()) return {};
    if (pixelLine_) {
        lastTime_ = nowMs;
        return pixelLineTo(sample);
    }
    if (!finitePoint(sample)) return {};
    addSample(sample, nowMs, mergeSamePosition);
    step_.assign(ctx_.copies.size() + 1, Rect{});
    drawToward(smoothedTarget(), step_);
    combine(step_);
    return lastArea_;
}

PixelUndo StrokeSession::endStroke(const StrokePoint& sample, uint32_t nowMs)
{
    lastArea_ = Rect{};
    lastAreas_.clear();
    if (!active_ || !stillValid()) return {};
    if (pixelLine_) {
        pixelLineTo(sample);
        return finish();
    }
    // A final sample that is not finite is left out, but the stroke still ends properly with the
    // samples it has.
    if (finitePoint(sample)) addSample(sample, nowMs, true);
    step_.assign(ctx_.copies.size() + 1, Rect{});
    // Each pass draws and then repeats the newest sample, so the older ones lose their place in
    // the window. With a smoothingCount of 4 there are five passes, and the last one finds the
    // final sample five times in the ring.
    for (int i = 0; i <= params_.smoothingCount; ++i) {
        drawToward(smoothedTarget(), step_);
        const RingSample& n = ring_.newest();
        ring_.addCopy(StrokePoint{n.x, n.y, n.pressure});
    }
    // One combine covers all the passes, since step_ has gathered their areas.
    combine(step_);
    return finish();
}

PixelUndo StrokeSession::finish()
{
    active_ = false;
    // Without a changed area there is no record, and the observer is not told of an end.
    if (union_.isEmpty()) return {};
    // The record reads the backup over the whole union, also where the stroke never reached.
    tiles_.prepare(union_);
    if (ctx_.observer) ctx_.observer->layerChangeFinished(union_);
    // The earlier pixels lie in the document's backup plane, which a later stroke overwrites as
    // its tiles become ready, so the record has to be used before that.
    return PixelUndo{union_, &ctx_.doc->backupPlane};
}
