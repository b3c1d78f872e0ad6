#pragma once
// The one canvas view: geometry plus the operations that change it and then redraw, update the
// scroll bars and tell the rest of the program. The pixels (back buffer, samplers, window) are
// behind CanvasViewHost so the view logic runs without a window.
#include <cstdint>

#include "canvas/view_geometry.h"

enum class SamplerKind { nearestScaled, averageScaled, nearestRotated, bilinearRotated };

// Sampler for a full redraw (quality or fast) or for a partial redraw after drawing.
SamplerKind chooseSampler(int32_t zoomPercent, int32_t angleDegrees, bool quality);
SamplerKind choosePartialSampler(int32_t zoomPercent, int32_t angleDegrees);

class CanvasViewHost {
public:
    virtual ~CanvasViewHost() = default;
    // Client size of the canvas window.
    virtual void clientSize(int32_t& width, int32_t& height) = 0;
    // Re-renders the whole window from the composite and repaints it.
    virtual void renderAll(SamplerKind sampler) = 0;
    // Recomposites the image rectangle and re-renders its window rectangle (may be empty).
    virtual void renderImageRect(const Rect& imageRect, const Rect* windowRect, SamplerKind sampler) = 0;
    // Shows or hides the scroll bars and sets their range, page and position.
    virtual void setScrollBars(bool shown, const ScrollBarLayout& layout, int32_t posX, int32_t posY) = 0;
    // Zoom or angle changed: control window title, information window.
    virtual void viewChanged() = 0;
};

class CanvasView {
public:
    ViewGeometry g;
    int32_t bufferWidth = 0;  // back buffer size; the view never exceeds it
    int32_t bufferHeight = 0;
    bool scrollBarsShown = false;
    // Set by the input controller while a free-hand stroke runs: only the current layer's pixels
    // change, so the host may keep what it composites from the others until the stroke ends.
    bool freeStroke = false;
    // Counts the free-hand strokes, so that the host never carries what it kept over to the next one.
    uint32_t strokeSerial = 0;
    CanvasViewHost* host = nullptr;

    // Start-up: zoom from the settings, back buffer size, scroll bar visibility.
    void initialise(int32_t defScale, int32_t bufferW, int32_t bufferH, bool showScrollBars);
    // A document was created, loaded or changed size.
    void setImageSize(int32_t width, int32_t height);

    void setZoom(int32_t percent);
    void zoomStep(bool in, int32_t scaleDownAdd, int32_t scaleUpAdd);
    void setAngle(int32_t degrees, bool quality);
    void resetRotation();
    void recentre();
    void resetToImageCentre();
    void resetScroll();
    // The image point becomes the origin at the window centre, the scroll is reset (preview jump).
    void centreOn(int32_t imageX, int32_t imageY);
    void setMirror(bool on);
    void toggleMirror() { setMirror(!g.mirror); }
    void setScrollBarsShown(bool shown);
    void onResize();
    // Canvas-move drag: the image follows the cursor.
    void scrollBy(int32_t dx, int32_t dy);
    // A scroll bar reported a new position.
    void onScrollBarPosition(bool horizontal, int32_t pos);

    void redrawAll(bool quality);
    void redrawImageRect(const Rect& imageRect);

    int32_t zoomPercent() const { return g.zoomPercent; }
    int32_t angleDegrees() const { return g.angleDegrees; }

private:
    void readClientSize();
    void updateScrollBars();
    ScrollBarLayout layout_;
};
