#pragma once
// The shape previews drawn inverted into the canvas renderer's back buffer.
#include <functional>

#include "canvas/canvas_renderer.h"
#include "canvas/shape_tools.h"

class RendererPreview : public ShapePreview {
public:
    CanvasRenderer* renderer = nullptr;
    std::function<void()> repaintNow;  // shows the invalidated parts at once (may be empty)

    void xorLine(ViewPoint a, ViewPoint b) override;
    void xorRect(const ViewCorners& r) override;
    void xorEllipse(const ViewCorners& r) override;
    void xorCrosshair(ViewPoint p) override;
    void xorOverlay(const DensityPlane& overlay, const ViewRect& r) override;
    void repaint() override;
};
