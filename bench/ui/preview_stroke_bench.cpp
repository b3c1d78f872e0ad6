// One pointer sample of a free-hand stroke on a 9000 x 9000 document through the real canvas code,
// with the preview hidden and with it shown: shown, every partial redraw of the canvas also
// re-renders the part of the preview that shows the changed rectangle, as the program does.
#include <benchmark/benchmark.h>

#include <cmath>

#include "canvas/canvas_input.h"
#include "canvas/canvas_renderer.h"
#include "canvas/drawing_tools.h"
#include "core/document.h"
#include "core/union_table.h"
#include "paint/brush_slots.h"
#include "paint/brush_state.h"
#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"
#include "settings/app_settings.h"
#include "ui/preview_view.h"

namespace {

constexpr int kSide = 9000;

// Stands in for the window around the canvas: the view's redraw requests go straight to the
// renderer. renderer must be set before the view can call back, and composite before preview is
// set, because both are dereferenced without a null test.
struct Host : CanvasViewHost {
    CanvasRenderer* renderer = nullptr;
    PreviewView* preview = nullptr;  // null: the preview is hidden
    const Image32* composite = nullptr;
    void clientSize(int32_t& w, int32_t& h) override
    {
        // The same 1600 x 1000 that Scene gives to the back buffer and to the view; the three have
        // to be changed together.
        w = 1600;
        h = 1000;
    }
    void renderAll(SamplerKind s) override { renderer->renderAll(s); }
    void renderImageRect(const ViewRect& i, const ViewRect* w, SamplerKind s) override
    {
        renderer->renderImageRect(i, w, s);
        if (preview) preview->renderImageRect(*composite, Rect{i.x, i.y, i.w, i.h});
    }
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

// The callbacks do nothing, so layer window updates, autosave and the like add no time to the
// measured sample.
struct Shell : CanvasShell {
    InputOptions options() override { return InputOptions{}; }
    void undoOneStep() override {}
    void autoSave() override {}
    void selectLayerNeighbour(bool) override {}
    void toolChanged(int32_t) override {}
    void brushChanged() override {}
    void layerChanged(const Rect&) override {}
};

// Everything a stroke needs, wired together without a window. Members are initialised in
// declaration order, and tools, input and preview are constructed from members above them, so
// those must stay first.
struct Scene {
    Document doc;
    BrushState brushes;
    AppSettings settings;
    CanvasView view;
    CanvasRenderer renderer;
    Host host;
    Shell shell;
    DrawingTools tools{doc, brushes, settings};
    CanvasInput input{view, doc, brushes, shell, tools};
    PreviewView preview{settings};
    PointerSample pointer;
    // Stays false when the constructor returns early, which is how a failed allocation or layout
    // reaches runStroke.
    bool ok = false;

    // previewZoom 0: hidden; otherwise the preview's zoom (fit when negative: into a square of
    // -previewZoom pixels).
    explicit Scene(int previewZoom)
    {
        UnionTable::build();
        installBuiltinBrushList(brushes.list);
        installBuiltinTipSet(brushes.tips);
        initBrushSlots(brushes.slots, brushes.list, 0, 1);
        if (!doc.create(kSide, kSide, true)) return;
        renderer.document = &doc;
        renderer.view = &view;
        renderer.displayParams = [] { return DisplayParams{}; };
        if (!renderer.createBackBuffer(1600, 1000)) return;
        // The host is completed before the view receives it, since calls on the view from here on
        // may come back through Host.
        host.renderer = &renderer;
        host.composite = &doc.composite;
        view.host = &host;
        view.initialise(100, 1600, 1000, false);
        view.setImageSize(kSide, kSide);
        view.resetToImageCentre();
        renderer.composeAll();
        view.onResize();
        // The sign picks the mode: -300 gives a fitted preview of 300 x 300, 10 gives a 200 x 200
        // preview at scale 10, and 0 skips the block so that host.preview stays null.
        if (previewZoom != 0) {
            int side = 200;
            if (previewZoom < 0) {
                settings.PrevFlag = kPreviewFit;
                side = -previewZoom;
            } else {
                settings.PrevScale = previewZoom;
            }
            if (!preview.relayout(side, side, doc.composite)) return;
            // Attached only after the layout has succeeded; the whole-canvas work above therefore
            // runs without the preview.
            host.preview = &preview;
        }
        pointer.x = 800;
        pointer.y = 500;
        pointer.time = 1000;
        ok = true;
    }
};

// Draws an endless wave, one pointerMove per iteration, cut into strokes of 400 samples. The first
// press and the last release lie outside the timed loop.
void runStroke(benchmark::State& state, int previewZoom)
{
    Scene scene(previewZoom);
    if (!scene.ok) {
        state.SkipWithError("document could not be created");
        return;
    }
    int sample = 0;
    double phase = 0.0;
    scene.input.pointerDown(pointerPrimary, scene.pointer);
    for (auto _ : state) {
        phase += 0.05;
        // x runs from 200 to 200 + 399 * 3 = 1397 and y stays between 200 and 800, so the pointer
        // never leaves the 1600 x 1000 window. With a phase step of 0.05 one wave takes about 126
        // samples.
        scene.pointer.x = 200 + (sample % 400) * 3;
        scene.pointer.y = 500 + static_cast<int>(std::sin(phase) * 300.0);
        scene.pointer.time += 5;
        scene.input.pointerMove(scene.pointer);
        // Ending the stroke and clearing the history keeps undo data from piling up over a long
        // run. It happens with the timer paused, so only pointerMove is measured.
        if (++sample % 400 == 0) {
            state.PauseTiming();
            scene.input.pointerUp(pointerPrimary, scene.pointer);
            scene.doc.history.clear();
            // The pointer is at x = 1397 here. Moving it back before the new press keeps the next
            // stroke from starting with a long line across the window.
            scene.pointer.x = 200;
            scene.input.pointerDown(pointerPrimary, scene.pointer);
            state.ResumeTiming();
        }
    }
    // A stroke is open at this point whatever the iteration count, because the block above presses
    // again after each release.
    scene.input.pointerUp(pointerPrimary, scene.pointer);
    // One item is one pointer sample, so the item rate reads as samples per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_Stroke9000_PreviewHidden(benchmark::State& state)
{
    runStroke(state, 0);
}
// The whole 9000 x 9000 image in a 300 x 300 preview: zoom 3, every preview pixel a 33 x 33 block.
void BM_Stroke9000_PreviewFit300(benchmark::State& state)
{
    runStroke(state, -300);
}
// The zoom is a percentage: at 10 each preview pixel covers a 10 x 10 block of the image, at 100 a
// single image pixel.
void BM_Stroke9000_PreviewZoom10(benchmark::State& state)
{
    runStroke(state, 10);
}
void BM_Stroke9000_PreviewZoom100(benchmark::State& state)
{
    runStroke(state, 100);
}

}  // namespace

BENCHMARK(BM_Stroke9000_PreviewHidden)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stroke9000_PreviewFit300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stroke9000_PreviewZoom10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stroke9000_PreviewZoom100)->Unit(benchmark::kMicrosecond);
