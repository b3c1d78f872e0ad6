/*
 * Turns the document's composite into window pixels in a back buffer and draws guides and
 * temporary outlines on top. Changed layers are composed first, by composeAll or renderImageRect;
 * sampling then fills the window area, the guides follow, and the invalidate callback reports the
 * area. renderAll starts at the sampling step, so it shows the composite as it stands. Sampling,
 * guides and image outlines all work from the same view geometry, so a change to the mapping must
 * be made for all of them. The outline methods take window pixels, except xorImageRect, which maps
 * image corners first.
 */
#include "canvas/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/document.h"
#include "core/sampler.h"

namespace {

// Bresenham from (x1, y1) to (x2, y2): plot(x, y) for every pixel before the end point, and for the
// end point when includeEnd. A line from far outside is walked for at most a million pixels.
template <typename Plot>
void walkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool includeEnd, Plot plot)
{
    const int32_t dx = std::abs(x2 - x1);
    const int32_t dy = -std::abs(y2 - y1);
    const int32_t sx = x1 < x2 ? 1 : -1;
    const int32_t sy = y1 < y2 ? 1 : -1;
    // One error term decides both steps. From (0, 0) to (3, 1) dx is 3, dy is -1 and err starts at
    // 2, which gives the pixels (0, 0), (1, 0), (2, 1), (3, 1).
    int32_t err = dx + dy;
    int32_t x = x1;
    int32_t y = y1;
    for (int64_t guard = 0; guard < 1000000; ++guard) {
        // The end is tested before plotting, so a line of zero length gives one pixel with
        // includeEnd and none without it.
        if (x == x2 && y == y2) {
            if (includeEnd) plot(x, y);
            break;
        }
        plot(x, y);
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The guides' dashes: kGuideDash pixels of each colour in turn.
constexpr uint32_t kGuideColour = 0x0080ff;
constexpr uint32_t kGuideGapColour = 0xffffff;
constexpr int kGuideDash = 6;

// An image position in window pixels, unrounded (ViewGeometry::imageToWindow for doubles).
void imageToWindowF(const ViewGeometry& g, double ix, double iy, double& wx, double& wy)
{
    // The order matters: offset from the origin, scale, mirror, rotate, then centre and scroll. A
    // point 10 image pixels right of the origin at scale 2 gives a = 20, mirrored -20, and without
    // rotation lands at halfW - 20 - scrollX.
    double a = (ix - g.originX) * g.scale;
    if (g.mirror) a = -a;
    const double b = (iy - g.originY) * g.scale;
    double p = a, q = b;
    if (g.angleDegrees != 0) {
        p = a * g.cosA - b * g.sinA;
        q = b * g.cosA + a * g.sinA;
    }
    wx = g.halfW() + p - g.scrollX;
    wy = g.halfH() + q - g.scrollY;
}

}  // namespace

bool CanvasRenderer::createBackBuffer(int32_t width, int32_t height)
{
    // On failure the caller gets false and the fill is skipped; on success the buffer holds plain
    // background until the first rendering.
    if (!backBuffer.create(width, height)) return false;
    backBuffer.fill(canvasBackground);
    return true;
}

// Does nothing while the view, document, back buffer or composite is absent or empty. The two
// scaled samplers are given no angle, so the caller has to pick a rotated one for a turned view.
void CanvasRenderer::sampleInto(const Rect& w, SamplerKind sampler)
{
    if (!view || !document || backBuffer.isEmpty() || document->composite.isEmpty()) return;
    const ViewGeometry& g = view->g;
    const Rect dest{w.x, w.y, w.w, w.h};
    // The image origin is paired with the window point it lands on, the same halfW - scrollX and
    // halfH - scrollY that imageToWindowF ends with. This keeps the guides in register with the
    // picture.
    const SampleOrigin origin{g.originX, g.originY, g.halfW() - g.scrollX, g.halfH() - g.scrollY};
    const SampleRotation rotation{g.cosNegA, g.sinNegA, g.invScale};
    const Image32& src = document->composite;
    switch (sampler) {
        case SamplerKind::nearestScaled:
            sampleNearestScaled(backBuffer, src, dest, origin, g.zoomPercent, g.mirror, canvasBackground);
            break;
        case SamplerKind::averageScaled:
            sampleAreaScaled(backBuffer, src, dest, origin, g.zoomPercent, g.mirror, canvasBackground);
            break;
        case SamplerKind::nearestRotated:
            sampleNearestRotated(backBuffer, src, dest, origin, rotation, g.mirror, canvasBackground);
            break;
        case SamplerKind::bilinearRotated:
            sampleBilinearRotated(backBuffer, src, dest, origin, rotation, g.mirror, canvasBackground);
            break;
    }
}

void CanvasRenderer::drawGuides(const Rect& w)
{
    if (!guides || !view || backBuffer.isEmpty() || w.w <= 0 || w.h <= 0) return;
    const ViewGeometry& g = view->g;
    // The limits are inclusive, hence the -1: an area at x = 10 of width 5 ends at 14. The view
    // and the buffer both cap it, as either may be the smaller.
    const int32_t right = std::min(w.x + w.w, std::min(g.viewWidth, backBuffer.width)) - 1;
    const int32_t bottom = std::min(w.y + w.h, std::min(g.viewHeight, backBuffer.height)) - 1;
    const int32_t left = std::max(w.x, 0), top = std::max(w.y, 0);
    if (left > right || top > bottom) return;
    for (const GuideLine& line : guides()) {
        GuideLine wl;
        imageToWindowF(g, line.x1, line.y1, wl.x1, wl.y1);
        imageToWindowF(g, line.x2, line.y2, wl.x2, wl.y2);
        // Clipping in doubles before rounding keeps the walk within the redrawn area, even when a
        // zoomed guide ends far outside the window. The end points are read only after this call.
        if (!clipGuide(wl, left, top, right, bottom)) continue;
        const double x1 = wl.x1, y1 = wl.y1, x2 = wl.x2, y2 = wl.y2;
        // The dash pattern follows the window position, so partial redraws continue it.
        walkLine(int32_t(std::lround(x1)), int32_t(std::lround(y1)), int32_t(std::lround(x2)),
                 int32_t(std::lround(y2)), true, [&](int32_t x, int32_t y) {
                     if (x < left || x > right || y < top || y > bottom) return;
                     // Left and top are at least 0, so x + y is never negative here and the
                     // division is regular. On row 0, x = 0 to 5 get the guide colour and 6 to 11
                     // the gap colour.
                     const bool dash = ((x + y) / kGuideDash) % 2 == 0;
                     backBuffer.putPixel(x, y, dash ? kGuideColour : kGuideGapColour);
                 });
    }
}

void CanvasRenderer::renderAll(SamplerKind sampler)
{
    if (!view) return;
    const Rect all{0, 0, view->g.viewWidth, view->g.viewHeight};
    if (all.w <= 0 || all.h <= 0) return;
    // Sampling overwrites the whole view, so the guides and the selection outline have to be drawn
    // after it.
    sampleInto(all, sampler);
    drawGuides(all);
    if (selectionOutline) {
        const ViewCorners& c = *selectionOutline;
        xorImageRect(c.x1, c.y1, c.x2, c.y2);
    }
    if (invalidate) invalidate(all);
}

// Recomposes an image area and, given a window area, renders that too. With a null windowRect only
// the composite is updated and the back buffer keeps its old pixels. The caller must supply a
// windowRect that covers the changed image area, as none is derived here.
void CanvasRenderer::renderImageRect(const Rect& imageRect, const Rect* windowRect, SamplerKind sampler)
{
    if (!document) return;
    const DisplayParams params = displayParams ? displayParams() : DisplayParams{};
    const Rect rect{imageRect.x, imageRect.y, imageRect.w, imageRect.h};
    if (view && view->freeStroke) {
        // A stroke whose release changed no pixels left its tiles; other work may have changed the
        // layers since without a recomposite.
        if (keptStroke_ != view->strokeSerial) lowerComposite_.drop();
        keptStroke_ = view->strokeSerial;
        lowerComposite_.compose(*document, rect, params);
    } else {
        // Outside a free stroke nothing is kept between calls, so a later stroke can't start from
        // tiles that predate a layer change.
        lowerComposite_.drop();
        composeDisplay(*document, rect, params);
    }
    if (!windowRect) return;
    sampleInto(*windowRect, sampler);
    drawGuides(*windowRect);
    if (invalidate) invalidate(*windowRect);
}

void CanvasRenderer::composeAll()
{
    // Dropped even when there is no document, so no kept tiles outlive a full recomposition.
    lowerComposite_.drop();
    if (!document) return;
    const DisplayParams params = displayParams ? displayParams() : DisplayParams{};
    composeDisplayAll(*document, params);
}

void CanvasRenderer::invert(int32_t x, int32_t y)
{
    if (view && (x >= view->g.viewWidth || y >= view->g.viewHeight)) return;
    backBuffer.putPixel(x, y, 0xffffffffu);
}

void CanvasRenderer::invalidateBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!invalidate) return;
    // Corners may come in either order and both are inclusive: x1 = 12 and x2 = 10 give a box at
    // 10 of width 3.
    const int32_t l = std::min(x1, x2);
    const int32_t t = std::min(y1, y2);
    const int32_t r = std::max(x1, x2);
    const int32_t b = std::max(y1, y2);
    invalidate(Rect{l, t, r - l + 1, b - t + 1});
}

void CanvasRenderer::xorLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Clip the drawing to the view (the back buffer is larger than the window).
    if (view) {
        const int32_t vw = view->g.viewWidth;
        const int32_t vh = view->g.viewHeight;
        // Only a line whose bounding box misses the view is rejected here; one that is partly
        // visible is still walked in full.
        if (std::max(x1, x2) < 0 || std::max(y1, y2) < 0 || std::min(x1, x2) >= vw || std::min(y1, y2) >= vh)
            return;
    }
    // The end point included, each pixel inverted once.
    walkLine(x1, y1, x2, y2, true, [this](int32_t x, int32_t y) { invert(x, y); });
    invalidateBox(x1, y1, x2, y2);
}

// Needs at least one point, because the bounds start from pts[0]. To close a shape, the caller
// repeats the first point at the end; the first segment has already plotted that corner.
void CanvasRenderer::polyline(const int32_t (*pts)[2], int count)
{
    // Each segment leaves out its end point, so every corner is inverted exactly once.
    for (int i = 0; i + 1 < count; ++i) {
        const int32_t x1 = pts[i][0], y1 = pts[i][1], x2 = pts[i + 1][0], y2 = pts[i + 1][1];
        if (x1 == x2 && y1 == y2) continue;
        walkLine(x1, y1, x2, y2, false, [this](int32_t x, int32_t y) { invert(x, y); });
    }
    int32_t l = pts[0][0], r = l, t = pts[0][1], b = t;
    for (int i = 1; i < count; ++i) {
        l = std::min(l, pts[i][0]);
        r = std::max(r, pts[i][0]);
        t = std::min(t, pts[i][1]);
        b = std::max(b, pts[i][1]);
    }
    invalidateBox(l, t, r, b);
}

void CanvasRenderer::xorRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t pts[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    // A rectangle without width or height would run over the same pixels on the way back, so it is
    // drawn as a single line.
    if (x1 == x2 || y1 == y2) {
        xorLine(x1, y1, x2, y2);
        return;
    }
    polyline(pts, 5);
}

void CanvasRenderer::xorImageRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!view) return;
    // x2 and y2 name the last image pixel. Away from 100 percent a pixel isn't one window pixel,
    // so the far edge is the start of the next one: at scale 2, columns 3 to 5 span (6 - 3) * 2 =
    // 6 window pixels, not 4.
    if (view->g.zoomPercent != 100) {
        ++x2;
        ++y2;
    }
    const ViewPoint a = view->g.imageToWindow(x1, y1);
    const ViewPoint b = view->g.imageToWindow(x2, y1);
    const ViewPoint c = view->g.imageToWindow(x2, y2);
    const ViewPoint d = view->g.imageToWindow(x1, y2);
    const int32_t pts[5][2] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}, {d.x, d.y}, {a.x, a.y}};
    polyline(pts, 5);
}

void CanvasRenderer::xorEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Outline of the ellipse inscribed in [left, right) x [top, bottom), every pixel inverted once.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    // The right and bottom bounds are exclusive, so w and h are distances between the first and
    // last pixel: a box 10 wide gives w = 9 and a = 4.5. An empty box gives -1 and returns.
    const int32_t w = right - left - 1;
    const int32_t h = bottom - top - 1;
    if (w < 0 || h < 0) return;
    if (w > 20000 || h > 20000) return;  // far larger than any view
    const double a = w / 2.0;
    const double b = h / 2.0;
    const double cx = left + a;
    const double cy = top + b;
    // A box one pixel wide or high has a radius of 0, which the passes below would divide by; a
    // straight line covers it.
    if (a < 0.5 || b < 0.5) {
        xorLine(left, top, left + w, top + h);
        return;
    }
    // Walk rows and columns so the outline has no gaps. A column's point can only repeat a row's
    // point of the same row, so the row points are kept per row to invert every pixel once.
    std::vector<int32_t> rowLeft(size_t(h) + 1), rowRight(size_t(h) + 1);
    for (int32_t y = top; y <= top + h; ++y) {
        const double dy = (y - cy) / b;
        const double t = 1.0 - dy * dy;
        const double dx = t > 0 ? a * std::sqrt(t) : 0.0;
        const int32_t xl = static_cast<int32_t>(cx - dx + 0.5), xr = static_cast<int32_t>(cx + dx + 0.5);
        rowLeft[size_t(y - top)] = xl;
        rowRight[size_t(y - top)] = xr;
        invert(xl, y);
        if (xr != xl) invert(xr, y);
    }
    auto onRow = [&](int32_t x, int32_t y) {
        if (y < top || y > top + h) return false;
        return x == rowLeft[size_t(y - top)] || x == rowRight[size_t(y - top)];
    };
    // Near the top and bottom the row pass leaves gaps. In a 10 by 10 box at 0, row 0 yields only
    // x = 5, and this pass adds x = 3, 4 and 6.
    for (int32_t x = left; x <= left + w; ++x) {
        const double dx = (x - cx) / a;
        const double t = 1.0 - dx * dx;
        const double dy = t > 0 ? b * std::sqrt(t) : 0.0;
        const int32_t yt = static_cast<int32_t>(cy - dy + 0.5), yb = static_cast<int32_t>(cy + dy + 0.5);
        if (!onRow(x, yt)) invert(x, yt);
        if (yb != yt && !onRow(x, yb)) invert(x, yb);
    }
    invalidateBox(left, top, left + w, top + h);
}

void CanvasRenderer::xorCrosshair(int32_t x, int32_t y)
{
    xorLine(x - 15, y, x + 15, y);
    // The vertical arm skips the centre so it is not inverted twice.
    xorLine(x, y - 15, x, y - 1);
    xorLine(x, y + 1, x, y + 15);
}

void CanvasRenderer::xorBrushCircle(int32_t x, int32_t y, int32_t diameter)
{
    if (diameter < 0) return;
    // An odd diameter is centred exactly: 5 at x = 10 covers 8 to 12. An even one reaches one
    // pixel further left and up: 4 covers 8 to 11. A diameter of 0 ends in xorEllipse as an empty
    // box.
    const int32_t left = x - diameter / 2;
    const int32_t top = y - diameter / 2;
    xorEllipse(left, top, left + diameter, y + diameter - diameter / 2);
}

void CanvasRenderer::xorOverlay(const DensityPlane& plane, const Rect& r)
{
    Rect c = r;
    if (view) {
        const int32_t l = std::max(c.x, 0), t = std::max(c.y, 0);
        const int32_t rr = std::min(c.x + c.w, view->g.viewWidth),
                      b = std::min(c.y + c.h, view->g.viewHeight);
        c = {l, t, rr - l, b - t};
    }
    if (c.w <= 0 || c.h <= 0) return;
    backBuffer.xorPlane(plane, c.x, c.y, c.w, c.h);
    // invalidateBox takes inclusive corners, hence the -1: a width of 4 at x = 10 passes 13 and
    // comes out as 4 again.
    invalidateBox(c.x, c.y, c.x + c.w - 1, c.y + c.h - 1);
}
