/*
 * Renders the composite into a back buffer at the preview zoom and converts points between window
 * and image. Both rest on one mapping: image pixel (W / 2, H / 2) lies at the window centre minus
 * the scroll offset, and zoom is in percent. All rendering goes through sample, which clips and
 * picks a sampler by zoom. The zoom lives in the shared settings rather than here, and stepZoom
 * and setPresetZoom only store it, so their caller has to apply the limits and render afterwards.
 */
#include "ui/preview_view.h"

#include <algorithm>

#include "core/sampler.h"
#include "settings/app_settings.h"

namespace {

constexpr int32_t kBufferStep = 200;
constexpr int32_t kFitMinZoom = 1, kFitMaxZoom = 999;
constexpr int32_t kStepMinZoom = 10, kStepMaxZoom = 400;
// Below the samplers' smallest zoom a window pixel covers more than 10 x 10 image pixels; its mean
// is taken over at most this many rows and columns of the block, spread evenly.
constexpr int32_t kCoarseSamples = 8;
constexpr int kFix = 14;

// Rounds up to a multiple of 200 and never below 200: 0 and 150 give 200, 201 gives 400.
int32_t roundUpToStep(int32_t v)
{
    return std::max(kBufferStep, (v + kBufferStep - 1) / kBufferStep * kBufferStep);
}

// The averaging down-scale for zooms under 10 %: the block of each window pixel is the same as the
// averaging sampler's, its mean taken over a bounded grid of its pixels.
void sampleCoarse(Image32& dest, const Image32& src, const Rect& destRect, const SampleOrigin& o,
                  int32_t zoom, uint32_t outside)
{
    const Rect r = rectClip(destRect, dest.width, dest.height);
    if (r.isEmpty()) return;
    // Image pixels per window pixel in fixed point with 14 fraction bits: 1638400 is 100 << 14, so
    // zoom 5 gives 327680, which is 20 << 14.
    const int64_t step = 1638400 / std::max<int32_t>(1, zoom);
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint32_t* out = dest.row(y);
        const int64_t Y = step * (y - o.winY) + int64_t(o.imgY) * (int64_t(1) << kFix);
        const int64_t y0 = Y >> kFix, y1 = std::min<int64_t>((Y + step) >> kFix, src.height);
        for (int32_t x = r.x; x < r.right(); ++x) {
            const int64_t X = step * (x - o.winX) + int64_t(o.imgX) * (int64_t(1) << kFix);
            const int64_t x0 = X >> kFix, x1 = std::min<int64_t>((X + step) >> kFix, src.width);
            // Blocks that begin left of or above the image count as outside, while those crossing
            // the right or bottom edge were cut to the image and average what is left. Passing
            // this test also guarantees at least one sample, so n is never zero below.
            if (Y < 0 || X < 0 || y0 >= src.height || x0 >= src.width || y1 <= y0 || x1 <= x0) {
                out[x] = outside;
                continue;
            }
            // The stride is an eighth of the block, rounded down and at least 1: a block 100
            // pixels wide is read at offsets 0, 12, 24 and so on up to 96.
            const int64_t sy = std::max<int64_t>(1, (y1 - y0) / kCoarseSamples);
            const int64_t sx = std::max<int64_t>(1, (x1 - x0) / kCoarseSamples);
            uint32_t b = 0, g = 0, rr = 0, n = 0;
            for (int64_t yy = y0; yy < y1; yy += sy) {
                const uint32_t* row = src.row(int32_t(yy));
                for (int64_t xx = x0; xx < x1; xx += sx, ++n) {
                    const uint32_t p = row[xx];
                    b += p & 0xff;
                    g += (p >> 8) & 0xff;
                    rr += (p >> 16) & 0xff;
                }
            }
            // The top byte of the destination pixel is kept; only the colour is replaced.
            out[x] = (out[x] & 0xff000000u) | ((rr / n) << 16) | ((g / n) << 8) | (b / n);
        }
    }
}

}  // namespace

// Drops to a multiple of ten before stepping, so 57 goes in to 60 and out to 40. Exactly 100 goes
// in to 200 but out to 90, which is why the two comparisons differ. Results stay within 10 to 400,
// whatever fit mode left in the setting.
int32_t previewZoomStep(int32_t z, bool in)
{
    int32_t b = std::max(kStepMinZoom, z / 10 * 10);
    if (in)
        b = std::min(kStepMaxZoom, b + (b < 100 ? 10 : 100));
    else
        b = std::max(kStepMinZoom, b - (b <= 100 ? 10 : 100));
    return b;
}

int32_t PreviewView::zoom() const
{
    // The point conversions divide by the zoom, so a stored zero or negative value is read as 1.
    return std::max(1, settings_.PrevScale);
}

bool PreviewView::fitMode() const
{
    return (settings_.PrevFlag & kPreviewFit) != 0;
}

bool PreviewView::relayout(int32_t cw, int32_t ch, const Image32& composite)
{
    clientW = std::max(0, cw);
    clientH = std::max(0, ch);
    bool ok = true;
    // Allocating into a separate image keeps the old buffer usable if the allocation fails; the
    // part that fits is then still rendered. Old pixels aren't copied because renderAll redraws
    // them below.
    if (buffer.width < clientW || buffer.height < clientH) {
        Image32 grown;
        ok = grown.create(std::max(buffer.width, roundUpToStep(clientW)),
                          std::max(buffer.height, roundUpToStep(clientH)));
        if (ok) buffer.swap(grown);
    }
    const int32_t W = composite.width, H = composite.height;
    if (fitMode() && W > 0 && H > 0 && clientW > 0 && clientH > 0) {
        // The largest rectangle of the image's aspect inside the client area.
        const int64_t fitW =
            int64_t(W) * clientH <= int64_t(H) * clientW ? int64_t(W) * clientH / H : clientW;
        // Cross-multiplying compares the aspects without fractions. A 500 x 1000 image in a 300 x
        // 300 client is limited by height: fitW is 150 and the zoom 30.
        settings_.PrevScale = int32_t(std::clamp<int64_t>(fitW * 100 / W, kFitMinZoom, kFitMaxZoom));
        scrollX = scrollY = 0;
    }
    applyLimits(W, H);
    renderAll(composite);
    return ok;
}

// Keeps the window centre on an image pixel: a width of 200 at zoom 50 allows scrollX from -50 to
// 49. The inner max keeps the upper bound from falling below the lower one, as clamp requires,
// when the image is empty.
void PreviewView::applyLimits(int32_t W, int32_t H)
{
    const int32_t z = zoom();
    scrollX =
        std::clamp(scrollX, -(W / 2) * z / 100, std::max(-(W / 2) * z / 100, (W - W / 2 - 1) * z / 100));
    scrollY =
        std::clamp(scrollY, -(H / 2) * z / 100, std::max(-(H / 2) * z / 100, (H - H / 2 - 1) * z / 100));
}

void PreviewView::sample(const Image32& composite, const Rect& windowRect)
{
    const Rect r = rectClip(windowRect, std::min(clientW, buffer.width), std::min(clientH, buffer.height));
    if (r.isEmpty()) return;
    if (composite.isEmpty()) {
        buffer.fillRect(r.x, r.y, r.w, r.h, background);
        return;
    }
    const SampleOrigin o{composite.width / 2, composite.height / 2, clientW / 2 - scrollX,
                         clientH / 2 - scrollY};
    const int32_t z = zoom();
    if (z >= 100)
        sampleNearestScaled(buffer, composite, r, o, z, false, background);
    else if (z >= 10)
        sampleAreaScaled(buffer, composite, r, o, z, false, background);
    else
        sampleCoarse(buffer, composite, r, o, z, background);
}

void PreviewView::renderAll(const Image32& composite)
{
    sample(composite, Rect{0, 0, clientW, clientH});
}

Rect PreviewView::renderImageRect(const Image32& composite, const Rect& image)
{
    const int32_t z = zoom(), W = composite.width, H = composite.height;
    const int32_t cx = clientW / 2 - scrollX, cy = clientH / 2 - scrollY;
    // Division truncates toward zero, so the rectangle is widened by an image pixel at the left
    // and top and a window pixel on each side. With W 100, zoom 50, cx 100 and image columns 50 to
    // 59, it spans 99 to 106.
    const int32_t left = z * (image.x - W / 2 - 1) / 100 + cx - 1;
    const int32_t top = (image.y - H / 2 - 1) * z / 100 + cy - 1;
    const int32_t right = (image.x + image.w - W / 2) * z / 100 + cx + 1;
    const int32_t bottom = z * (image.y + image.h - H / 2) / 100 + cy + 1;
    if (right < 0 || bottom < 0 || left >= clientW || top >= clientH) return Rect{};
    const Rect r = rectClip(Rect{left, top, right - left, bottom - top}, clientW, clientH);
    sample(composite, r);
    return r;
}

// The result isn't clamped, so a point beside the picture gives coordinates outside the image.
// With W 200, clientW 100, zoom 50 and no scroll, px 75 gives 25 * 100 / 50 + 100 = 150.
PreviewPoint PreviewView::windowToImage(int32_t px, int32_t py, int32_t W, int32_t H) const
{
    const int32_t z = zoom();
    return PreviewPoint{(scrollX + px - clientW / 2) * 100 / z + W / 2,
                        (scrollY + py - clientH / 2) * 100 / z + H / 2};
}

PreviewPoint PreviewView::imageToWindow(int32_t ix, int32_t iy, int32_t W, int32_t H) const
{
    const int32_t z = zoom();
    return PreviewPoint{(ix - W / 2) * z / 100 + clientW / 2 - scrollX,
                        (iy - H / 2) * z / 100 + clientH / 2 - scrollY};
}

// In fit mode the zoom follows from the window size, so manual changes are refused.
bool PreviewView::stepZoom(bool in)
{
    if (fitMode()) return false;
    settings_.PrevScale = previewZoomStep(settings_.PrevScale, in);
    return true;
}

bool PreviewView::setPresetZoom(int32_t percent)
{
    if (fitMode()) return false;
    settings_.PrevScale = std::clamp(percent, kStepMinZoom, kStepMaxZoom);
    return true;
}
