#include "paint/stroke.h"

#include <algorithm>
#include <cmath>

#include "paint/bspline.h"
#include "paint/segment.h"

namespace {
// Extra diameter for the tiles made ready before a segment is drawn: its dabs may reach a pixel
// beyond the area that is combined, and every tile a dab touches must be ready first.
constexpr double kTileMargin = 4.0;

bool finitePoint(const StrokePoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.pressure);
}

StrokePoint sanitised(StrokePoint p)
{
    p.pressure = std::clamp(p.pressure, 0.0f, 1.0f);
    return p;
}

Rect toRect(const std::optional<Rect>& r)
{
    return r ? *r : Rect{};
}
}  // namespace

bool StrokeSession::beginStroke(const StrokeContext& ctx, const StrokePoint& sample, bool eraser,
                                uint32_t nowMs)
{
    active_ = false;
    Document* doc = ctx.doc;
    if (!doc || !doc->current || doc->current->plane.isEmpty() || !ctx.params.tip) return false;
    DensityPlane& layer = doc->current->plane;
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
    ring_.add(first, 0);
    for (int i = 0; i < params_.smoothingCount; ++i) ring_.addCopy(first);
    tiles_.reset(layer, &doc->strokePlane, doc->backupPlane);
    carry_ = 0.0;
    last_ = first;
    history_[0] = history_[1] = history_[2] = history_[3] = first;
    union_ = Rect{};
    lastArea_ = Rect{};
    lastTime_ = nowMs;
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
    tiles_.prepare(Rect{lastPixelX_, lastPixelY_, 1, 1});
    layer.setPixel(lastPixelX_, lastPixelY_, 255);
    if (layer.contains(lastPixelX_, lastPixelY_)) {
        const Rect area{lastPixelX_, lastPixelY_, 1, 1};
        union_ = area;
        lastArea_ = area;
        if (ctx_.observer) ctx_.observer->layerAreaChanged(area);
    }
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
    lastTime_ = nowMs;
}

StrokePoint StrokeSession::smoothedTarget() const
{
    return smoothTarget(ring_, params_.smoothingCount, params_.smoothingType);
}

Rect StrokeSession::drawToward(const StrokePoint& target)
{
    DensityPlane& plane = ctx_.doc->strokePlane;
    if (!params_.curve) {
        tiles_.prepare(toRect(
            segmentBounds(plane, last_.x, last_.y, target.x, target.y, params_.maxDiameter + kTileMargin)));
        params_.pressureFrom = last_.pressure;
        params_.pressureTo = target.pressure;
        carry_ = drawPlainSegment(plane, last_.x, last_.y, target.x, target.y, carry_, params_);
        const Rect area =
            toRect(segmentBounds(plane, last_.x, last_.y, target.x, target.y, params_.maxDiameter));
        last_ = target;
        return area;
    }
    history_[3] = target;
    const BSplineWeights& b = bsplineWeights();
    constexpr int kPoints = 21;
    StrokePoint pts[kPoints];
    double xs[kPoints], ys[kPoints];
    pts[0] = last_;
    for (int i = 1; i < kPoints; ++i) {
        const double* w = b.w[i - 1];
        StrokePoint& p = pts[i];
        p.x = w[0] * history_[0].x + w[1] * history_[1].x + w[2] * history_[2].x + w[3] * history_[3].x;
        p.y = w[0] * history_[0].y + w[1] * history_[1].y + w[2] * history_[2].y + w[3] * history_[3].y;
        p.pressure = float(w[0] * history_[0].pressure + w[1] * history_[1].pressure +
                           w[2] * history_[2].pressure + w[3] * history_[3].pressure);
    }
    for (int i = 0; i < kPoints; ++i) {
        xs[i] = pts[i].x;
        ys[i] = pts[i].y;
    }
    tiles_.prepare(toRect(pointsBounds(plane, xs, ys, kPoints, params_.maxDiameter + kTileMargin)));
    for (int i = 1; i < kPoints; ++i) {
        params_.pressureFrom = pts[i - 1].pressure;
        params_.pressureTo = pts[i].pressure;
        carry_ = drawPlainSegment(plane, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, carry_, params_);
    }
    last_ = pts[kPoints - 1];
    history_[0] = history_[1];
    history_[1] = history_[2];
    history_[2] = history_[3];
    return toRect(pointsBounds(plane, xs, ys, 21, params_.maxDiameter));
}

void StrokeSession::combine(const Rect& area)
{
    if (area.isEmpty()) return;
    Document& doc = *ctx_.doc;
    DensityPlane& layer = doc.current->plane;
    tiles_.prepare(area);
    layer.copyRectAligned(doc.backupPlane, area.x, area.y, area.w, area.h);
    if (eraser_)
        layer.subtractRectAligned(doc.strokePlane, area.x, area.y, area.w, area.h);
    else
        layer.unionRectAligned(doc.strokePlane, area.x, area.y, area.w, area.h);
    if (ctx_.observer) ctx_.observer->layerAreaChanged(area);
    union_ = rectUnion(union_, area);
    lastArea_ = area;
}

Rect StrokeSession::pixelLineTo(const StrokePoint& sample)
{
    if (!finitePoint(sample)) return {};
    const int x = truncCoord(sample.x), y = truncCoord(sample.y);
    if (x == lastPixelX_ && y == lastPixelY_) return {};
    DensityPlane& layer = ctx_.doc->current->plane;
    const Rect box{std::min(x, lastPixelX_), std::min(y, lastPixelY_), std::abs(x - lastPixelX_) + 1,
                   std::abs(y - lastPixelY_) + 1};
    tiles_.prepare(box);
    layer.lineBresenham(lastPixelX_, lastPixelY_, x, y);
    lastPixelX_ = x;
    lastPixelY_ = y;
    const Rect area = rectClip(box, layer.width, layer.height);
    if (area.isEmpty()) return {};
    if (ctx_.observer) ctx_.observer->layerAreaChanged(area);
    union_ = rectUnion(union_, area);
    lastArea_ = area;
    return area;
}

bool StrokeSession::stillValid()
{
    // The document must not have been replaced or resized under the stroke.
    const Document* doc = ctx_.doc;
    const bool ok = doc && doc->current == layer_ && doc->current->plane.width == width_ &&
                    doc->current->plane.height == height_ &&
                    doc->current->plane.width == doc->backupPlane.width &&
                    doc->current->plane.height == doc->backupPlane.height && !doc->backupPlane.isEmpty() &&
                    (pixelLine_ || (doc->strokePlane.width == doc->backupPlane.width &&
                                    doc->strokePlane.height == doc->backupPlane.height));
    if (!ok) active_ = false;
    return ok;
}

Rect StrokeSession::continueStroke(const StrokePoint& sample, uint32_t nowMs, bool mergeSamePosition)
{
    lastArea_ = Rect{};
    if (!active_ || !stillValid()) return {};
    if (pixelLine_) {
        lastTime_ = nowMs;
        return pixelLineTo(sample);
    }
    if (!finitePoint(sample)) return {};
    addSample(sample, nowMs, mergeSamePosition);
    const Rect area = drawToward(smoothedTarget());
    combine(area);
    return area;
}

PixelUndo StrokeSession::endStroke(const StrokePoint& sample, uint32_t nowMs)
{
    lastArea_ = Rect{};
    if (!active_ || !stillValid()) return {};
    if (pixelLine_) {
        pixelLineTo(sample);
        return finish();
    }
    if (finitePoint(sample)) addSample(sample, nowMs, true);
    Rect area{};
    for (int i = 0; i <= params_.smoothingCount; ++i) {
        area = rectUnion(area, drawToward(smoothedTarget()));
        const RingSample& n = ring_.newest();
        ring_.addCopy(StrokePoint{n.x, n.y, n.pressure});
    }
    combine(area);
    return finish();
}

PixelUndo StrokeSession::finish()
{
    active_ = false;
    if (union_.isEmpty()) return {};
    // The record reads the backup over the whole union, also where the stroke never reached.
    tiles_.prepare(union_);
    if (ctx_.observer) ctx_.observer->layerChangeFinished(union_);
    return PixelUndo{union_, &ctx_.doc->backupPlane};
}
