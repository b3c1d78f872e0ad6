/*
 * Changes the zoom, angle, mirror state and scroll of one shared geometry, then hands the host new
 * scroll bar values and a redraw whose sampler fits the current zoom and angle. A zoom change or
 * resize first reads the image point at the window centre and makes it the origin with zero
 * scroll, so the picture stays centred on the same spot. Scroll bar positions are the stored base
 * plus the scroll offset, and updateScrollBars is what refreshes that base. Without a host the
 * geometry still changes, but nothing is drawn.
 */
#include "canvas/canvas_view.h"

#include <algorithm>

SamplerKind chooseSampler(int32_t zoomPercent, int32_t angleDegrees, bool quality)
{
    // A quality redraw at 30 degrees uses bilinearRotated up to 200 percent and nearestRotated
    // from 201; unrotated, averaging applies only below 100, so 100 itself takes nearestScaled.
    if (angleDegrees != 0)
        return (quality && zoomPercent <= 200) ? SamplerKind::bilinearRotated : SamplerKind::nearestRotated;
    return (quality && zoomPercent < 100) ? SamplerKind::averageScaled : SamplerKind::nearestScaled;
}

SamplerKind choosePartialSampler(int32_t zoomPercent, int32_t angleDegrees)
{
    return chooseSampler(zoomPercent, angleDegrees, true);
}

void CanvasView::initialise(int32_t defScale, int32_t bufferW, int32_t bufferH, bool showScrollBars)
{
    g.zoomPercent = std::clamp(defScale, kMinZoomPercent, kMaxZoomPercent);
    g.angleDegrees = 0;
    g.mirror = false;
    g.recompute();
    // Kept at zero or more because readClientSize uses it as the upper bound of std::clamp, which
    // needs its bounds in order.
    bufferWidth = std::max(0, bufferW);
    bufferHeight = std::max(0, bufferH);
    scrollBarsShown = showScrollBars;
}

void CanvasView::setImageSize(int32_t width, int32_t height)
{
    g.imageWidth = width;
    g.imageHeight = height;
}

void CanvasView::readClientSize()
{
    int32_t w = 0;
    int32_t h = 0;
    if (host) host->clientSize(w, h);
    g.viewWidth = std::clamp(w, 0, bufferWidth);
    g.viewHeight = std::clamp(h, 0, bufferHeight);
}

void CanvasView::updateScrollBars()
{
    if (!host) return;
    layout_ = g.scrollBarLayout();
    g.scrollBaseX = layout_.baseX;
    g.scrollBaseY = layout_.baseY;
    host->setScrollBars(scrollBarsShown, layout_, layout_.baseX + g.scrollX, layout_.baseY + g.scrollY);
}

void CanvasView::setZoom(int32_t percent)
{
    // The centre has to be read before the zoom and the view size change, as the conversion
    // depends on both.
    const ViewPoint p = g.windowToImageInt(g.halfW(), g.halfH());
    g.zoomPercent = std::clamp(percent, kMinZoomPercent, kMaxZoomPercent);
    g.recompute();
    readClientSize();
    g.originX = p.x;
    g.originY = p.y;
    g.scrollX = 0;
    g.scrollY = 0;
    updateScrollBars();
    redrawAll(true);
    if (host) host->viewChanged();
}

void CanvasView::zoomStep(bool in, int32_t scaleDownAdd, int32_t scaleUpAdd)
{
    setZoom(g.zoomStepTarget(in, scaleDownAdd, scaleUpAdd));
}

void CanvasView::setAngle(int32_t degrees, bool quality)
{
    g.setAngleValue(degrees);
    if (host) host->viewChanged();
    redrawAll(quality);
}

void CanvasView::recentre()
{
    g.recentre();
    updateScrollBars();
}

void CanvasView::resetRotation()
{
    recentre();
    setAngle(0, true);
}

void CanvasView::resetToImageCentre()
{
    g.resetToImageCentre();
}

void CanvasView::resetScroll()
{
    g.resetToImageCentre();
    redrawAll(true);
    updateScrollBars();
}

void CanvasView::centreOn(int32_t imageX, int32_t imageY)
{
    g.originX = imageX;
    g.originY = imageY;
    g.scrollX = 0;
    g.scrollY = 0;
    updateScrollBars();
    redrawAll(true);
}

void CanvasView::setMirror(bool on)
{
    if (on != g.mirror) g.toggleMirrorKeepingCentre();
    updateScrollBars();
    redrawAll(true);
}

void CanvasView::setScrollBarsShown(bool shown)
{
    scrollBarsShown = shown;
    updateScrollBars();
    onResize();
}

void CanvasView::onResize()
{
    const ViewPoint p = g.windowToImageInt(g.halfW(), g.halfH());
    readClientSize();
    g.originX = p.x;
    g.originY = p.y;
    g.scrollX = 0;
    g.scrollY = 0;
    updateScrollBars();
    redrawAll(true);
}

void CanvasView::scrollBy(int32_t dx, int32_t dy)
{
    g.scrollX += dx;
    g.scrollY += dy;
    redrawAll(false);
    // The range stays as it was set; only the thumbs follow the drag.
    if (host)
        host->setScrollBars(scrollBarsShown, layout_, g.scrollBaseX + g.scrollX, g.scrollBaseY + g.scrollY);
}

void CanvasView::onScrollBarPosition(bool horizontal, int32_t pos)
{
    // Reverses the base plus scroll sum shown on the bar: with a base of 300, position 340 gives a
    // scroll of 40.
    if (horizontal)
        g.scrollX = pos - g.scrollBaseX;
    else
        g.scrollY = pos - g.scrollBaseY;
    redrawAll(true);
}

void CanvasView::redrawAll(bool quality)
{
    if (host) host->renderAll(chooseSampler(g.zoomPercent, g.angleDegrees, quality));
}

void CanvasView::redrawImageRect(const Rect& imageRect)
{
    if (!host) return;
    Rect window;
    // An image area outside the window still goes to the host, with a null window rectangle, so
    // that its composite is brought up to date too.
    const bool visible = g.imageRectToWindowRect(imageRect, window);
    host->renderImageRect(imageRect, visible ? &window : nullptr,
                          choosePartialSampler(g.zoomPercent, g.angleDegrees));
}
