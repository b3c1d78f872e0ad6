#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "canvas/canvas_renderer.h"
#include "core/document.h"

namespace {

struct RendererHost : CanvasViewHost {
    CanvasRenderer* r = nullptr;
    int w = 64, h = 48;
    void clientSize(int32_t& cw, int32_t& ch) override
    {
        cw = w;
        ch = h;
    }
    void renderAll(SamplerKind s) override { r->renderAll(s); }
    void renderImageRect(const Rect& i, const Rect* wr, SamplerKind s) override
    {
        r->renderImageRect(i, wr, s);
    }
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

struct RendererFixture : ::testing::Test {
    Document doc;
    CanvasView view;
    CanvasRenderer renderer;
    RendererHost host;
    std::vector<Rect> invalid;

    void SetUp() override
    {
        ASSERT_TRUE(doc.create(40, 30, true));
        renderer.document = &doc;
        renderer.view = &view;
        renderer.displayParams = [] { return DisplayParams{}; };
        renderer.invalidate = [this](const Rect& r) { invalid.push_back(r); };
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
    EXPECT_EQ(invalid.back(), (Rect{0, 0, 64, 48}));
}

TEST_F(RendererFixture, PartialRedrawRecompositesTheRectangle)
{
    doc.current->plane.setPixel(5, 6, 255);
    invalid.clear();
    view.redrawImageRect(Rect{5, 6, 1, 1});
    EXPECT_EQ(windowPixel(12 + 5, 9 + 6) & 0xffffff, 0u);
    EXPECT_EQ(windowPixel(12 + 6, 9 + 6) & 0xffffff, 0xffffffu);
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_LE(invalid[0].x, 17);
    EXPECT_GE(invalid[0].x + invalid[0].w, 18);
}

TEST_F(RendererFixture, OutlinesDrawnTwiceRestoreTheBuffer)
{
    // The copy takes in the whole buffer, so a stray write beyond the 64 x 48 view would show up
    // too.
    std::vector<uint32_t> before(renderer.backBuffer.pixels,
                                 renderer.backBuffer.pixels + renderer.backBuffer.pixelCount());
    const auto drawOutlines = [&] {
        // Starts left of the buffer, so both passes have to clip to the same pixels or the second
        // would not undo the first.
        renderer.xorLine(-5, 3, 70, 40);
        renderer.xorRect(3, 3, 30, 20);
        renderer.xorEllipse(10, 10, 41, 30);
        renderer.xorBrushCircle(30, 20, 17);
        renderer.xorCrosshair(20, 20);
        renderer.xorImageRect(2, 2, 10, 10);
    };
    drawOutlines();
    // Without this check, outlines that drew nothing would pass the comparison below.
    EXPECT_NE(0, std::memcmp(before.data(), renderer.backBuffer.pixels, before.size() * 4));
    // The crosshair centre is inverted once, so its pixel differs.
    drawOutlines();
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
    // Row 36 is one past the arm, which ends at 20 + 15. Both pixels lie on the white image, so
    // they match only if the arm stops in time.
    EXPECT_EQ(windowPixel(20, 36), windowPixel(21, 36));  // 31 pixels per arm
    // Two edges meet here; if both inverted the corner, it would return to its old value.
    const uint32_t corner = windowPixel(3, 3);
    renderer.xorRect(3, 3, 30, 20);
    EXPECT_EQ(windowPixel(3, 3), corner ^ 0xffffffu);
}

TEST_F(RendererFixture, InkShowsUnderTheWindowPointThatMapsToIt)
{
    // Whatever the view, the pixel a pointer position converts to is the one shown under it.
    struct Case {
        int zoom;
        int angle;
        bool mirror;
        int scrollX, scrollY;
        bool quality;
    } cases[] = {
        {100, 0, false, 0, 0, true},   {300, 0, false, 3, -2, true},   {300, 0, true, -4, 1, true},
        {50, 0, false, 0, 0, false},   {1000, 0, true, 7, 5, true},    {400, 30, false, 0, 0, false},
        {400, -75, true, 2, 3, false}, {250, 90, false, -1, 0, false},
    };
    const int points[][2] = {{30, 20}, {33, 25}, {25, 17}, {36, 28}, {31, 21}, {29, 26}};
    int compared = 0;
    for (const Case& c : cases) {
        view.setZoom(c.zoom);
        view.setMirror(c.mirror);
        view.setAngle(c.angle, c.quality);
        // Written after the setters, so the case's own offsets are in force when the points are
        // converted.
        view.g.scrollX = c.scrollX;
        view.g.scrollY = c.scrollY;
        for (const auto& p : points) {
            const ViewPoint ip = view.g.windowToImageInt(p[0], p[1]);
            if (ip.x < 0 || ip.y < 0 || ip.x >= doc.width || ip.y >= doc.height) continue;
            // The samplers step in truncated 14-bit fixed point, so a window pixel that maps exactly
            // onto a pixel edge may show the neighbour; only points clear of an edge are compared.
            const ViewPointF f = view.g.windowToImage(p[0], p[1]);
            const double fx = f.x - std::floor(f.x), fy = f.y - std::floor(f.y);
            if (fx < 0.02 || fx > 0.98 || fy < 0.02 || fy > 0.98) continue;
            ++compared;
            // With one inked pixel in the layer, black at the window point can come from no other
            // place.
            doc.current->plane.clear();
            doc.current->plane.setPixel(ip.x, ip.y, 255);
            renderer.composeAll();
            view.redrawAll(c.quality);
            EXPECT_EQ(windowPixel(p[0], p[1]) & 0xffffff, 0u)
                << "zoom " << c.zoom << " angle " << c.angle << " mirror " << c.mirror << " at " << p[0]
                << "," << p[1] << " -> " << ip.x << "," << ip.y;
        }
        view.setMirror(false);
        view.setAngle(0, true);
        view.g.scrollX = view.g.scrollY = 0;
        view.resetScroll();
    }
    // Eight cases of six points give 48 candidates. The lower bound keeps the two skips above from
    // quietly emptying the test.
    EXPECT_GE(compared, 20);
}

}  // namespace
