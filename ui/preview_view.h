#pragma once
// The preview's picture: the whole composite at the preview zoom (PrevScale), without rotation or
// mirror, the image centre at the window centre moved by the scroll offset. Maps window points to
// image points and back, keeps the scroll inside its limits and re-renders only the part of the back
// buffer that shows a changed image rectangle. No window is involved.
#include <cstdint>

#include "core/image32.h"
#include "core/rect.h"

struct AppSettings;

// PrevFlag bits.
constexpr uint16_t kPreviewSwapButtons = 0x1;
constexpr uint16_t kPreviewFit = 0x2;

// The zoom control in the window's top-right corner.
constexpr int32_t kPreviewZoomControlW = 58;
constexpr int32_t kPreviewZoomControlH = 16;
// Right edge (exclusive) of the control's zoom cell and of its "+" cell.
constexpr int32_t kPreviewZoomCellEnd = 26;
constexpr int32_t kPreviewPlusCellEnd = 42;

// The zoom one "+" (in) or "-" step from z.
int32_t previewZoomStep(int32_t z, bool in);

struct PreviewPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class PreviewView {
public:
    explicit PreviewView(AppSettings& settings) : settings_(settings) {}

    Image32 buffer;  // grows in steps of 200 pixels, never shrinks
    int32_t clientW = 0, clientH = 0;
    int32_t scrollX = 0, scrollY = 0;  // preview pixels; (0, 0) centres the image
    uint32_t background = 0xb4b4b4;    // CanvasBkCol

    int32_t zoom() const;
    bool fitMode() const;

    // New client size or document size: grows the buffer, fits the zoom in fit mode (scroll reset),
    // applies the limits and renders everything. False when the buffer cannot grow.
    bool relayout(int32_t cw, int32_t ch, const Image32& composite);
    void applyLimits(int32_t imageW, int32_t imageH);
    void renderAll(const Image32& composite);
    // Re-renders the window part that shows the image rectangle; returns the window rectangle done
    // (empty when nothing of it is in the window).
    Rect renderImageRect(const Image32& composite, const Rect& image);

    // Image point under the window point (click to jump), and the window point of an image point.
    PreviewPoint windowToImage(int32_t px, int32_t py, int32_t imageW, int32_t imageH) const;
    PreviewPoint imageToWindow(int32_t ix, int32_t iy, int32_t imageW, int32_t imageH) const;

    // The zoom control's steps and presets; false when the zoom is left as it was (fit mode).
    bool stepZoom(bool in);
    bool setPresetZoom(int32_t percent);

private:
    void sample(const Image32& composite, const Rect& windowRect);
    AppSettings& settings_;
};
