#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas/canvas_renderer.h"
#include "core/document.h"

namespace {

struct RendererHost : CanvasViewHost {
    CanvasRenderer* r = nullptr;
    int w = 64, h = 48;
    void clientSize(int32_t& cw, int32_t& ch) override { cw = w; ch = h; }
    void renderAll(SamplerKind s) override { r->renderAll(s); }
    void renderImageRect(const ViewRect& i, const ViewRect* wr, SamplerKind s) override { r->renderImageRect(i, wr, s); }
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

struct RendererFixture : ::testing::Test {
    Document doc;
    CanvasView view;
    CanvasRenderer renderer;
    RendererHost host;
    std::vector<ViewRect> invalid;

    void SetUp() override
    {
        ASSERT_TRUE(doc.create(40, 30, true));
        renderer.document = &doc;
        renderer.view = &view;
        renderer.displayParams = [] { return DisplayParams{}; };
        renderer.invalidate = [this](const ViewRect& r) { invalid.push_back(r); };
        ASSERT_TRUE(renderer.createBackBuffer(128, 96));
        host.r = &renderer;
        view.host = &host;
        view.initialise(100, 128, 96, false);
        view.setImageSize(doc.width, doc.height);
        view.resetToImageCentre();
        renderer.composeAll();
        view.onResize();
    }
    uint32_t windowPixel(int x, int y) { return renderer.backBuffer.pixelAt(x, y); }
};

TEST_F(RendererFixture, FullRedrawShowsImageAndCanvasBackground)
{
    // Image 40 x 30 centred in a 64 x 48 view: image x 0 lands on window x 12.
    EXPECT_EQ(windowPixel(12, 9) & 0xffffff, 0xffffffu);
    EXPECT_EQ(windowPixel(11, 9), 0xb4b4b4u);
    EXPECT_EQ(windowPixel(52, 9), 0xb4b4b4u);
    ASSERT_FALSE(invalid.empty());
    EXPECT_EQ(invalid.back(), (ViewRect{0, 0, 64, 48}));
}

TEST_F(RendererFixture, PartialRedrawRecompositesTheRectangle)
{
    doc.current->plane.setPixel(5, 6, 255);
    invalid.clear();
    view.redrawImageRect(ViewRect{5, 6, 1, 1});
    EXPECT_EQ(windowPixel(12 + 5, 9 + 6) & 0xffffff, 0u);
    EXPECT_EQ(windowPixel(12 + 6, 9 + 6) & 0xffffff, 0xffffffu);
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_LE(invalid[0].x, 17);
    EXPECT_GE(invalid[0].x + invalid[0].w, 18);
}

TEST_F(RendererFixture, OutlinesDrawnTwiceRestoreTheBuffer)
{
    std::vector<uint32_t> before(renderer.backBuffer.pixels, renderer.backBuffer.pixels + renderer.backBuffer.pixelCount());
    renderer.xorLine(-5, 3, 70, 40);
    renderer.xorRect(3, 3, 30, 20);
    renderer.xorEllipse(10, 10, 41, 30);
    renderer.xorBrushCircle(30, 20, 17);
    renderer.xorCrosshair(20, 20);
    renderer.xorImageRect(2, 2, 10, 10);
    EXPECT_NE(0, std::memcmp(before.data(), renderer.backBuffer.pixels, before.size() * 4));
    // The crosshair centre is inverted once, so its pixel differs.
    renderer.xorLine(-5, 3, 70, 40);
    renderer.xorRect(3, 3, 30, 20);
    renderer.xorEllipse(10, 10, 41, 30);
    renderer.xorBrushCircle(30, 20, 17);
    renderer.xorCrosshair(20, 20);
    renderer.xorImageRect(2, 2, 10, 10);
    EXPECT_EQ(0, std::memcmp(before.data(), renderer.backBuffer.pixels, before.size() * 4));
}

TEST_F(RendererFixture, CrosshairAndRectangleInvertEachPixelOnce)
{
    const uint32_t centre = windowPixel(20, 20);
    const uint32_t arm = windowPixel(5, 20);
    const uint32_t bottom = windowPixel(20, 35);
    renderer.xorCrosshair(20, 20);
    EXPECT_EQ(windowPixel(20, 20), centre ^ 0xffffffu);
    EXPECT_EQ(windowPixel(5, 20), arm ^ 0xffffffu);
    EXPECT_EQ(windowPixel(20, 35), bottom ^ 0xffffffu);
    EXPECT_EQ(windowPixel(20, 36), windowPixel(21, 36)); // 31 pixels per arm
    const uint32_t corner = windowPixel(3, 3);
    renderer.xorRect(3, 3, 30, 20);
    EXPECT_EQ(windowPixel(3, 3), corner ^ 0xffffffu);
}

} // namespace
