#pragma once
// The canvas view's mapping between window pixels and image pixels: zoom, rotation, mirror,
// origin and scroll. Pure arithmetic; rendering and window effects live in CanvasView.
#include <cstdint>

#include "core/rect.h"

struct ViewPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ViewPoint&) const = default;
};

struct ViewPointF {
    double x = 0.0;
    double y = 0.0;
};

// Inclusive corners.
struct ViewCorners {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    bool operator==(const ViewCorners&) const = default;
};

// Scroll bar settings derived from the view: range 0..extent-1, page = view size.
struct ScrollBarLayout {
    int32_t extentW = 0;
    int32_t extentH = 0;
    int32_t pageW = 0;
    int32_t pageH = 0;
    int32_t baseX = 0;
    int32_t baseY = 0;
};

constexpr int32_t kMinZoomPercent = 10;
constexpr int32_t kMaxZoomPercent = 1000;

struct ViewGeometry {
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t zoomPercent = 100;
    int32_t angleDegrees = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    double scale = 1.0;
    double invScale = 1.0;
    double cosA = 1.0;
    double sinA = 0.0;
    double cosNegA = 1.0;
    double sinNegA = 0.0;
    int32_t scrollBaseX = 0;
    int32_t scrollBaseY = 0;
    bool mirror = false;

    int32_t halfW() const { return viewWidth / 2; }
    int32_t halfH() const { return viewHeight / 2; }

    // Recomputes scale, invScale and the trigonometric fields from zoomPercent and angleDegrees.
    void recompute();

    ViewPointF windowToImage(int32_t wx, int32_t wy) const;
    ViewPoint windowToImageInt(int32_t wx, int32_t wy) const;
    ViewPointF windowToImage(double wx, double wy) const;
    ViewPoint imageToWindow(int32_t ix, int32_t iy) const;
    ViewPoint windowDeltaToImage(int32_t dx, int32_t dy) const;
    // False when no part of the image rectangle is visible in the window.
    bool imageRectToWindowRect(const Rect& image, Rect& window) const;
    // Clips inclusive corners to the image; false when the rectangle lies outside.
    bool clampToImage(const ViewCorners& in, ViewCorners& out) const;

    // Sets the zoom (clamped) keeping the image point under the window centre; scroll is reset.
    void setZoomKeepingCentre(int32_t percent);
    // The zoom one step in or out from the current one (not clamped; setZoom clamps).
    int32_t zoomStepTarget(bool in, int32_t scaleDownAdd, int32_t scaleUpAdd) const;
    // Wraps once into -180..180 and stores the angle.
    void setAngleValue(int32_t degrees);
    // origin <- image point at the window centre, scroll <- 0.
    void recentre();
    void resetToImageCentre();
    // Flips the mirror bit keeping the image point under the window centre.
    void toggleMirrorKeepingCentre();
    // New client size; keeps the image point under the old centre.
    void resizeKeepingCentre(int32_t newWidth, int32_t newHeight);

    ScrollBarLayout scrollBarLayout() const;
};

// One correction into -180..180.
int32_t wrapAngleOnce(int32_t degrees);
