// The preview's picture without a window: zoom steps, the fit zoom, the scroll limits, the mapping
// between window and image, and the partial render that must equal a full one.
#include <gtest/gtest.h>

#include "core/image32.h"
#include "settings/app_settings.h"
#include "ui/preview_view.h"

namespace {

Image32 patterned(int w, int h)
{
    Image32 img;
    img.create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.row(y)[x] = static_cast<uint32_t>((x * 7 + y * 13) & 0xff) * 0x010101u;
    return img;
}

// Every pixel of the client area of two buffers.
bool sameClient(const PreviewView& a, const PreviewView& b)
{
    for (int y = 0; y < a.clientH; ++y)
        for (int x = 0; x < a.clientW; ++x)
            if (a.buffer.pixelAt(x, y) != b.buffer.pixelAt(x, y)) return false;
    return true;
}

TEST(PreviewZoom, StepsFromTheControl)
{
    const struct {
        int from;
        bool in;
        int to;
    } cases[] = {{150, true, 250}, {150, false, 50}, {400, true, 400}, {10, false, 10},  {95, true, 100},
                 {100, true, 200}, {100, false, 90}, {7, true, 20},    {300, false, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(previewZoomStep(c.from, c.in), c.to) << c.from << (c.in ? " +" : " -");
}

TEST(PreviewZoom, FitModeTakesTheLargestRectangleAndIgnoresSteps)
{
    AppSettings s;
    s.PrevFlag = kPreviewFit;
    PreviewView v(s);
    v.scrollX = 30;
    const Image32 wide = patterned(1000, 500);
    ASSERT_TRUE(v.relayout(200, 200, wide));
    EXPECT_EQ(s.PrevScale, 20);
    EXPECT_EQ(v.scrollX, 0);
    EXPECT_FALSE(v.stepZoom(true));
    EXPECT_FALSE(v.setPresetZoom(300));
    EXPECT_EQ(s.PrevScale, 20);
    // A 9000-pixel wide image in a small window goes below the samplers' smallest zoom and is still
    // shown whole, averaged.
    const Image32 huge = patterned(9000, 200);
    ASSERT_TRUE(v.relayout(150, 150, huge));
    EXPECT_EQ(s.PrevScale, 1);
    EXPECT_EQ(v.buffer.pixelAt(1, 1), v.background);
    EXPECT_NE(v.buffer.pixelAt(75, 75), v.background);
    // The buffer only grows, in steps of 200.
    EXPECT_EQ(v.buffer.width, 200);
    ASSERT_TRUE(v.relayout(450, 100, huge));
    EXPECT_EQ(v.buffer.width, 600);
    EXPECT_EQ(v.buffer.height, 200);
}

TEST(PreviewMapping, CentreJumpsToTheImageCentreAtAnyZoom)
{
    AppSettings s;
    PreviewView v(s);
    const Image32 img = patterned(400, 400);
    for (int z : {10, 35, 100, 250, 400}) {
        s.PrevScale = z;
        v.scrollX = v.scrollY = 0;
        v.relayout(150, 120, img);
        const PreviewPoint p = v.windowToImage(75, 60, 400, 400);
        EXPECT_EQ(p.x, 200) << z;
        EXPECT_EQ(p.y, 200) << z;
    }
    // Scrolled, an image point and its window point map back onto each other.
    s.PrevScale = 200;
    v.scrollX = 40;
    v.scrollY = -30;
    v.applyLimits(400, 400);
    const PreviewPoint w = v.imageToWindow(250, 120, 400, 400);
    const PreviewPoint back = v.windowToImage(w.x, w.y, 400, 400);
    EXPECT_EQ(back.x, 250);
    EXPECT_EQ(back.y, 120);
}

TEST(PreviewMapping, ScrollStopsWithTheWindowCentreOverTheImage)
{
    AppSettings s;
    s.PrevScale = 50;
    PreviewView v(s);
    v.scrollX = -100000;
    v.scrollY = 100000;
    v.applyLimits(401, 300);
    EXPECT_EQ(v.scrollX, -100);  // -(401 / 2) * 50 / 100
    EXPECT_EQ(v.scrollY, 74);    // (300 - 150 - 1) * 50 / 100
}

TEST(PreviewRender, ChangedRectangleMatchesAWholeRender)
{
    // At zooms on both samplers, odd scroll offsets: after a change of the composite, re-rendering
    // the changed rectangle alone gives the same pixels as rendering everything, and leaves the
    // window outside its mapped rectangle alone.
    for (int z : {5, 30, 100, 300}) {
        AppSettings s;
        s.PrevScale = z;
        PreviewView partial(s), whole(s);
        Image32 img = patterned(333, 211);
        partial.scrollX = whole.scrollX = 7;
        partial.scrollY = whole.scrollY = -5;
        partial.relayout(160, 130, img);
        const Rect changed{101, 57, 23, 9};
        for (int y = changed.y; y < changed.bottom(); ++y)
            for (int x = changed.x; x < changed.right(); ++x) img.row(y)[x] = 0x00ff0000u;
        const Rect done = partial.renderImageRect(img, changed);
        whole.relayout(160, 130, img);
        EXPECT_TRUE(sameClient(partial, whole)) << z;
        EXPECT_LT(done.w * done.h, 160 * 130 / 4) << z;
        // Zoomed in, the image's corner lies outside the window: nothing is rendered.
        if (z >= 100) {
            EXPECT_TRUE(partial.renderImageRect(img, Rect{0, 0, 1, 1}).isEmpty()) << z;
        }
    }
}

}  // namespace
