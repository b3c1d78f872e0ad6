// Inverted previews leave nothing behind: after a tool finishes, is cancelled or is undone, the
// canvas back buffer equals a fresh full render of the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "canvas/canvas_input.h"
#include "canvas/drawing_tools.h"
#include "paint/ruler.h"
#include "program_fixture.h"

namespace {

// The canvas window as far as the tools see it: previews go into the renderer's back buffer.
struct BackBufferHost : CanvasInputHost {
    CanvasPreview* preview() override { return &appState().renderer; }
    void captureMouse(bool) override {}
    void setCanvasCursor(int32_t) override {}
    void repaintNow() override {}
};

struct PreviewTraces : ProgramFixture {
    BackBufferHost host;
    uint32_t modifiers = 0;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        appInput().attachWindow(&host);
        // Some ink under the shapes, so that inverted pixels over it differ from the paper too.
        Document& d = appDocument();
        for (int y = 0; y < d.height; y += 3)
            for (int x = 0; x < d.width; ++x) d.current->plane.setPixel(x, y, static_cast<uint8_t>(x * 7));
        appState().renderer.composeAll();
        appView().redrawAll(false);
    }
    void TearDown() override
    {
        appInput().attachWindow(nullptr);
        ProgramFixture::TearDown();
    }
    PointerSample at(int x, int y)
    {
        cursor = {x, y};
        now += 20;
        PointerSample s = sample();
        s.modifiers = modifiers;
        return s;
    }
    void down(int x, int y) { appInput().pointerDown(pointerPrimary, at(x, y)); }
    void up(int x, int y) { appInput().pointerUp(pointerPrimary, at(x, y)); }
    void moveTo(int x, int y)
    {
        // A few steps, so that every preview is erased and drawn again on its way.
        const ViewPoint from = cursor;
        for (int i = 1; i <= 4; ++i)
            appInput().pointerMove(at(from.x + (x - from.x) * i / 4, from.y + (y - from.y) * i / 4));
    }
    void drag(int x1, int y1, int x2, int y2)
    {
        down(x1, y1);
        moveTo(x2, y2);
        up(x2, y2);
    }
    // A drag with keys held from press to release.
    void heldDrag(uint32_t keys, int x1, int y1, int x2, int y2)
    {
        modifiers = keys;
        drag(x1, y1, x2, y2);
        modifiers = 0;
    }
    void click(int x, int y)
    {
        moveTo(x, y);
        down(x, y);
        up(x, y);
    }
    void rightClick(int x, int y)
    {
        appInput().pointerDown(pointerRight, at(x, y));
        appInput().pointerUp(pointerRight, at(x, y));
    }
    void key(int vk) { appInput().keyDown(vk, now += 20); }

    // The window pixels that differ from a full render of the document as it now is by more than
    // `tolerance` in a colour channel.
    int tracesLeft(int tolerance)
    {
        const Image32& b = appState().renderer.backBuffer;
        const std::vector<uint32_t> shown(b.pixels, b.pixels + size_t(b.width) * b.height);
        appView().redrawAll(true);  // with the samplers of the partial redraws
        int differ = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int(shown[i] >> shift & 0xff) - int(b.pixels[i] >> shift & 0xff)) > tolerance) {
                    ++differ;
                    break;
                }
        return differ;
    }
};

struct Gesture {
    const char* name;
    int tool;
    int drawType;
    int ruler;
    std::function<void(PreviewTraces&)> run;
    bool undoable;  // leaves an undo step to take back
};

TEST_F(PreviewTraces, NoInvertedPixelStaysAfterFinishCancelOrUndo)
{
    using P = PreviewTraces;
    const Gesture gestures[] = {
        {"line", toolPen, 1, rulerOff, [](P& t) { t.drag(40, 40, 170, 120); }, true},
        {"rectangle", toolPen, 2, rulerOff, [](P& t) { t.drag(40, 40, 170, 120); }, true},
        {"ellipse", toolPen, 3, rulerOff, [](P& t) { t.drag(120, 90, 170, 130); }, true},
        {"polyline finished by the right button", toolPen, 4, rulerOff,
         [](P& t) {
             t.click(40, 40);
             t.click(120, 60);
             t.click(150, 140);
             t.moveTo(60, 150);
             t.rightClick(60, 150);
         },
         true},
        {"polyline finished by Enter", toolPen, 4, rulerOff,
         [](P& t) {
             t.click(40, 40);
             t.click(120, 60);
             t.moveTo(200, 100);
             t.key(kVkReturn);
         },
         true},
        {"polyline cancelled before a segment", toolPen, 4, rulerOff,
         [](P& t) {
             t.click(40, 40);
             t.moveTo(120, 60);
             t.key(kVkEscape);
         },
         false},
        {"concentrated lines", toolPen, 5, rulerOff,
         [](P& t) {
             t.click(150, 100);
             t.click(60, 40);
             t.click(230, 60);
             t.click(200, 170);
             t.moveTo(80, 160);
             t.key(kVkEscape);
         },
         true},
        {"bezier", toolPen, 6, rulerOff,
         [](P& t) {
             t.drag(40, 150, 220, 150);
             t.drag(80, 40, 90, 30);
             t.drag(180, 40, 190, 60);
         },
         true},
        {"bezier cancelled at its handles", toolPen, 6, rulerOff,
         [](P& t) {
             t.drag(40, 150, 220, 150);
             t.drag(80, 40, 90, 30);
             t.rightClick(90, 30);
         },
         false},
        {"spline", toolPen, 7, rulerOff,
         [](P& t) {
             t.click(40, 150);
             t.click(90, 50);
             t.click(160, 150);
             t.click(220, 60);
             t.moveTo(240, 120);
             t.key(kVkReturn);
         },
         true},
        {"eraser line", toolEraser, 1, rulerOff, [](P& t) { t.drag(30, 100, 250, 110); }, true},
        {"parallel ruler", toolPen, 0, rulerParallel, [](P& t) { t.heldDrag(modifierAlt, 40, 40, 170, 120); },
         false},
        {"concentrated ruler", toolPen, 0, rulerConcentrated,
         [](P& t) { t.heldDrag(modifierAlt, 120, 80, 140, 90); }, false},
        {"ellipse ruler", toolPen, 0, rulerEllipse, [](P& t) { t.heldDrag(modifierAlt, 120, 90, 170, 130); },
         false},
        {"brush-size drag", toolPen, 0, rulerOff, [](P& t) { t.heldDrag(modifierShift, 120, 90, 170, 130); },
         false},
        {"area erase", toolAreaErase, 0, rulerOff, [](P& t) { t.drag(40, 40, 170, 120); }, true},
        {"area move, dragged and put down", toolAreaMove, 0, rulerOff,
         [](P& t) {
             t.drag(40, 40, 170, 120);
             t.drag(100, 80, 140, 110);
             appInput().selectTool(toolPen, false);
         },
         true},
        {"area selection cancelled", toolAreaMove, 0, rulerOff,
         [](P& t) {
             t.drag(40, 40, 170, 120);
             appAreaTools().cancelSelection();
         },
         false},
    };
    // Plain, magnified and turned views: the previews are drawn in window pixels over all of them.
    const struct {
        int zoom, angle;
    } views[] = {{100, 0}, {200, 0}, {100, 30}};
    // A turned view's partial redraws round their interpolation a level or two apart from a whole
    // redraw; an inverted pixel stands far further off.
    constexpr int kTurnedRounding = 4;
    for (const auto& v : views)
        for (const Gesture& g : gestures) {
            SCOPED_TRACE(std::string(g.name) + " at " + std::to_string(v.zoom) + "%, " +
                         std::to_string(v.angle) + " degrees");
            appView().setZoom(v.zoom);
            appView().setAngle(v.angle, true);
            CanvasInput& in = appInput();
            in.selectTool(g.tool, false);
            in.drawType = g.drawType;
            appState().tools.selectedRuler = g.ruler;
            const int undoBefore = appDocument().history.undoCount();
            g.run(*this);
            EXPECT_TRUE(in.idle());
            const int tolerance = v.angle != 0 ? kTurnedRounding : 0;
            EXPECT_EQ(tracesLeft(tolerance), 0) << "after the gesture";
            if (g.undoable) {
                EXPECT_GT(appDocument().history.undoCount(), undoBefore);
                commandUndo(false);
                EXPECT_EQ(tracesLeft(tolerance), 0) << "after undo";
            }
            appState().tools.selectedRuler = rulerOff;
            in.selectTool(toolPen, false);
        }
}

}  // namespace
