#pragma once
// Pixels of the canvas view: the back buffer filled from the document's composite through the
// view samplers, the partial recomposite after drawing, and the inverted preview outlines.
#include <cstdint>
#include <functional>
#include <optional>

#include "canvas/canvas_tool.h"
#include "canvas/canvas_view.h"
#include "core/compose.h"
#include "core/density_plane.h"
#include "core/image32.h"
#include "core/lower_composite.h"
#include "paint/symmetry.h"

class Document;

// The renderer is also the preview the tools draw into.
class CanvasRenderer : public CanvasPreview {
public:
    Image32 backBuffer;
    Document* document = nullptr;
    const CanvasView* view = nullptr;
    uint32_t canvasBackground = 0xb4b4b4;
    // Compositing parameters, read at every recomposite (settings, grid and animation mode).
    std::function<DisplayParams()> displayParams;
    // The selection outline (inclusive image corners) that every full render draws again on top.
    std::optional<ViewCorners> selectionOutline;
    // The symmetry guides (image coordinates), drawn over the image at every render.
    std::function<std::vector<GuideLine>()> guides;
    // Marks a window rectangle for repainting.
    std::function<void(const Rect&)> invalidate;

    // The back buffer at the largest monitor size; false when it cannot be allocated.
    bool createBackBuffer(int32_t width, int32_t height);

    void renderAll(SamplerKind sampler);
    void renderImageRect(const Rect& imageRect, const Rect* windowRect, SamplerKind sampler);
    // Recomposites the whole image.
    void composeAll();
    // What a running free-hand stroke keeps of the layers below its own.
    const LowerComposite& lowerComposite() const { return lowerComposite_; }

    // Inverted outlines in window pixels; drawing the same outline twice restores the buffer.
    void xorLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void xorRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void xorImageRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void xorEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void xorCrosshair(int32_t x, int32_t y) override;
    void xorBrushCircle(int32_t x, int32_t y, int32_t diameter) override;
    // Blue, green and red XOR-ed with the plane's byte inside r (window pixels, clipped to the view).
    void xorOverlay(const DensityPlane& plane, const Rect& r) override;

private:
    // Kept only while view->freeStroke is set; dropped by every other recomposite.
    LowerComposite lowerComposite_;
    uint32_t keptStroke_ = 0;  // the view's strokeSerial lowerComposite_ was kept for

    void sampleInto(const Rect& windowRect, SamplerKind sampler);
    // The guides' dashed lines, only inside the window rectangle w.
    void drawGuides(const Rect& w);
    void invert(int32_t x, int32_t y);
    void invalidateBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void polyline(const int32_t (*pts)[2], int count);
};
