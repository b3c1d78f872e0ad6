/*
 * Passes each inverted preview on to the canvas renderer, with points and corners unpacked into
 * plain coordinates, and repaints through a callback. With no renderer or callback set, the calls
 * do nothing.
 */
#include "canvas/renderer_preview.h"

void RendererPreview::xorLine(ViewPoint a, ViewPoint b)
{
    if (renderer) renderer->xorLine(a.x, a.y, b.x, b.y);
}

void RendererPreview::xorRect(const ViewCorners& r)
{
    if (renderer) renderer->xorRect(r.x1, r.y1, r.x2, r.y2);
}

void RendererPreview::xorEllipse(const ViewCorners& r)
{
    if (renderer) renderer->xorEllipse(r.x1, r.y1, r.x2, r.y2);
}

void RendererPreview::xorCrosshair(ViewPoint p)
{
    if (renderer) renderer->xorCrosshair(p.x, p.y);
}

void RendererPreview::xorOverlay(const DensityPlane& overlay, const ViewRect& r)
{
    if (renderer) renderer->xorOverlay(overlay, r);
}

void RendererPreview::repaint()
{
    if (repaintNow) repaintNow();
}
