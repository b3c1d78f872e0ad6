/*
 * Converts points, offsets and rectangles between window pixels and image pixels for a view that
 * can be scrolled, zoomed, turned and mirrored. The image point originX/originY is the pivot of
 * the transform, and scrollX/scrollY shifts it away from the window centre in window pixels. The
 * conversions use the scale, sines and cosines stored by recompute(), so a change to zoomPercent
 * or angleDegrees needs that call before the next conversion. Methods that keep the centre read
 * the image point there first, change the view, then make that point the origin and zero the
 * scroll.
 */
#include "canvas/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

int32_t truncToInt(double v)
{
    // Out-of-range values (a view far outside any real coordinate) are pinned rather than left
    // undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(v);
}
}  // namespace

// Corrects by a single turn, so the input has to lie within -540 to 540 to end within -180 to 180:
// 190 becomes -170.
int32_t wrapAngleOnce(int32_t degrees)
{
    if (degrees < -180) return degrees + 360;
    if (degrees > 180) return degrees - 360;
    return degrees;
}

void ViewGeometry::recompute()
{
    scale = zoomPercent * 0.01;
    // Divides by the zoom, so zoomPercent must not be 0 here.
    invScale = 1.0 / scale;
    const double a = angleDegrees * kPi / 180.0;
    cosA = std::cos(a);
    sinA = std::sin(a);
    cosNegA = std::cos(-a);
    sinNegA = std::sin(-a);
}

ViewPointF ViewGeometry::windowToImage(double wx, double wy) const
{
    double u = scrollX + wx - halfW();
    double v = scrollY + wy - halfH();
    // Undoes imageToWindow() in reverse: the turn comes off before the mirror, because the mirror
    // acts along the image's own x axis.
    if (angleDegrees != 0) {
        const double ru = u * cosNegA - v * sinNegA;
        const double rv = u * sinNegA + v * cosNegA;
        u = ru;
        v = rv;
    }
    if (mirror) u = -u;
    return {u * invScale + originX, v * invScale + originY};
}

ViewPointF ViewGeometry::windowToImage(int32_t wx, int32_t wy) const
{
    return windowToImage(static_cast<double>(wx), static_cast<double>(wy));
}

ViewPoint ViewGeometry::windowToImageInt(int32_t wx, int32_t wy) const
{
    const ViewPointF p = windowToImage(wx, wy);
    return {truncToInt(p.x), truncToInt(p.y)};
}

ViewPoint ViewGeometry::imageToWindow(int32_t ix, int32_t iy) const
{
    double g = (static_cast<double>(ix) - originX) * scale;
    if (mirror) g = -g;
    const double h = (static_cast<double>(iy) - originY) * scale;
    int32_t p;
    int32_t q;
    if (angleDegrees != 0) {
        p = truncToInt(g * cosA - h * sinA);
        q = truncToInt(h * cosA + g * sinA);
    } else {
        p = truncToInt(g);
        q = truncToInt(h);
    }
    return {halfW() + p - scrollX, halfH() + q - scrollY};
}

// Origin and scroll play no part in an offset. The result is cut toward zero: at 400 percent a
// step of 3 gives 0.75, hence 0, so converted small steps need not add up to the whole drag.
ViewPoint ViewGeometry::windowDeltaToImage(int32_t dx, int32_t dy) const
{
    ViewPoint r;
    if (angleDegrees != 0) {
        r.x = truncToInt(invScale * (dx * cosNegA - dy * sinNegA));
        r.y = truncToInt(invScale * (dy * cosNegA + dx * sinNegA));
    } else {
        r.x = truncToInt(dx * invScale);
        r.y = truncToInt(dy * invScale);
    }
    if (mirror) r.x = -r.x;
    return r;
}

bool ViewGeometry::imageRectToWindowRect(const Rect& image, Rect& window) const
{
    // Takes in one image pixel before the rectangle; x1 and y1 already lie one past its last
    // pixel. With halfW() 100, zoom 100, no turn, origin and scroll 0, x 10 and w 5 map to
    // 109..115, widened below to 108..116.
    const int32_t x0 = image.x - 1;
    const int32_t y0 = image.y - 1;
    const int32_t x1 = image.x + image.w;
    const int32_t y1 = image.y + image.h;
    ViewPoint pts[4];
    int n;
    if (angleDegrees != 0) {
        pts[0] = imageToWindow(x0, y0);
        pts[1] = imageToWindow(x1, y0);
        pts[2] = imageToWindow(x0, y1);
        pts[3] = imageToWindow(x1, y1);
        n = 4;
    } else {
        // Without a turn two opposite corners are enough; the min and max below also sort them
        // when the mirror swaps left and right.
        pts[0] = imageToWindow(x0, y0);
        pts[1] = imageToWindow(x1, y1);
        n = 2;
    }
    int32_t left = pts[0].x, right = pts[0].x, top = pts[0].y, bottom = pts[0].y;
    for (int i = 1; i < n; ++i) {
        left = std::min(left, pts[i].x);
        right = std::max(right, pts[i].x);
        top = std::min(top, pts[i].y);
        bottom = std::max(bottom, pts[i].y);
    }
    if (right + 1 < 0 || bottom + 1 < 0 || left - 1 >= viewWidth || top - 1 >= viewHeight) return false;
    const int32_t l = std::max(0, left - 1);
    const int32_t t = std::max(0, top - 1);
    const int32_t w = std::min(right + 1, viewWidth - 1) - l + 1;
    const int32_t h = std::min(bottom + 1, viewHeight - 1) - t + 1;
    if (w <= 0 || h <= 0) return false;
    window = {l, t, w, h};
    return true;
}

bool ViewGeometry::clampToImage(const ViewCorners& in, ViewCorners& out) const
{
    if ((in.x1 < 0 && in.x2 < 0) || (in.y1 < 0 && in.y2 < 0)) return false;
    if ((in.x1 >= imageWidth && in.x2 >= imageWidth) || (in.y1 >= imageHeight && in.y2 >= imageHeight))
        return false;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // For a width of 100, ends -5 and 120 become 0 and 99.
    auto clip = [](int32_t v, int32_t size) { return std::clamp(v, 0, std::max(0, size - 1)); };
    out.x1 = clip(in.x1, imageWidth);
    out.x2 = clip(in.x2, imageWidth);
    out.y1 = clip(in.y1, imageHeight);
    out.y2 = clip(in.y2, imageHeight);
    return true;
}

void ViewGeometry::setZoomKeepingCentre(int32_t percent)
{
    const ViewPoint p = windowToImageInt(halfW(), halfH());
    zoomPercent = std::clamp(percent, kMinZoomPercent, kMaxZoomPercent);
    recompute();
    originX = p.x;
    originY = p.y;
    scrollX = 0;
    scrollY = 0;
}

// Steps stop at 100 instead of jumping over it: 90 plus 25 gives 100, and 110 minus 25 gives 100.
// The result is not limited to the zoom range; setZoomKeepingCentre() does that.
int32_t ViewGeometry::zoomStepTarget(bool in, int32_t scaleDownAdd, int32_t scaleUpAdd) const
{
    if (in) {
        if (zoomPercent < 100) return std::min(zoomPercent + scaleDownAdd, 100);
        return zoomPercent + scaleUpAdd;
    }
    if (zoomPercent <= 100) return zoomPercent - scaleDownAdd;
    return std::max(zoomPercent - scaleUpAdd, 100);
}

void ViewGeometry::setAngleValue(int32_t degrees)
{
    angleDegrees = wrapAngleOnce(degrees);
    recompute();
}

void ViewGeometry::recentre()
{
    // At the window centre the half sizes cancel and only the scroll is left: scrollX 50 at 200
    // percent with originX 10, unturned and unmirrored, gives 35.
    const ViewPoint p = windowToImageInt(halfW(), halfH());
    originX = p.x;
    originY = p.y;
    scrollX = 0;
    scrollY = 0;
}

void ViewGeometry::resetToImageCentre()
{
    originX = imageWidth / 2;
    originY = imageHeight / 2;
    scrollX = 0;
    scrollY = 0;
}

void ViewGeometry::toggleMirrorKeepingCentre()
{
    const ViewPoint p = windowToImageInt(halfW(), halfH());
    mirror = !mirror;
    originX = p.x;
    originY = p.y;
    scrollX = 0;
    scrollY = 0;
}

void ViewGeometry::resizeKeepingCentre(int32_t newWidth, int32_t newHeight)
{
    const ViewPoint p = windowToImageInt(halfW(), halfH());
    viewWidth = std::max(0, newWidth);
    viewHeight = std::max(0, newHeight);
    originX = p.x;
    originY = p.y;
    scrollX = 0;
    scrollY = 0;
}

ScrollBarLayout ViewGeometry::scrollBarLayout() const
{
    const int32_t corners[4][2] = {{0, 0}, {imageWidth, 0}, {0, imageHeight}, {imageWidth, imageHeight}};
    int32_t c = 1;
    for (const auto& k : corners) {
        const ViewPoint w = imageToWindow(k[0], k[1]);
        const double dx = static_cast<double>(w.x) - halfW();
        const double dy = static_cast<double>(w.y) - halfH();
        // The farthest corner's distance from the window centre, rounded and at least 1, is the
        // margin on both sides. A corner 300 across and 400 down gives 500, so a view 800 wide
        // gets extentW 1800 and baseX 500.
        c = std::max(c, truncToInt(std::sqrt(dx * dx + dy * dy) + 0.5));
    }
    ScrollBarLayout s;
    s.extentW = viewWidth + 2 * c;
    s.extentH = viewHeight + 2 * c;
    s.pageW = viewWidth;
    s.pageH = viewHeight;
    s.baseX = (s.extentW - viewWidth) / 2;
    s.baseY = (s.extentH - viewHeight) / 2;
    return s;
}
