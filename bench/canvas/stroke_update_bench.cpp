// Cost of one pointer sample of a free-hand stroke through the real canvas code: the controller,
// the stroke engine, the recomposite of the changed rectangle through every layer and the render
// of its window rectangle into the back buffer. No window is involved.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "canvas/canvas_document_ops.h"
#include "canvas/canvas_input.h"
#include "canvas/canvas_renderer.h"
#include "core/document.h"
#include "core/union_table.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"
#include "settings/app_settings.h"

namespace {

struct BenchViewHost : CanvasViewHost {
    CanvasRenderer* renderer = nullptr;
    int w = 1920, h = 1080;
    void clientSize(int32_t& cw, int32_t& ch) override
    {
        cw = w;
        ch = h;
    }
    void renderAll(SamplerKind s) override { renderer->renderAll(s); }
    void renderImageRect(const ViewRect& i, const ViewRect* wr, SamplerKind s) override
    {
        renderer->renderImageRect(i, wr, s);
    }
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

// The window side of the controller, driven by the benchmark instead of a pointer.
struct BenchInputHost : CanvasDocumentOps {
    ViewPoint cursor{960, 540};
    uint32_t now = 1000;
    bool keyHeld(int) override { return false; }
    int keyPlusDragKey(int) override { return 0; }
    ViewPoint cursorScreen() override { return cursor; }
    ViewPoint clientOriginScreen() override { return {0, 0}; }
    bool cursorOverCanvas() override { return true; }
    uint32_t tickCount() override { return now; }
    void tabletPacket(double& x, double& y, float& p) override
    {
        x = cursor.x;
        y = cursor.y;
        p = 0.7f;
    }
    void captureMouse() override {}
    void releaseMouse() override {}
    void setCanvasCursor(int32_t) override {}
    void repaintNow() override {}
    void xorBrushCircle(int32_t, int32_t, int32_t) override {}
};

struct Scene {
    Document doc;
    CanvasView view;
    CanvasRenderer renderer;
    BenchViewHost viewHost;
    BenchInputHost host;
    CanvasInput input{view, host};
    bool ok = false;

    Scene(int size, int layers, int zoom)
    {
        UnionTable::build();
        installBuiltinBrushList(brushList());
        installBuiltinTipSet(tipSet());
        initBrushSlots(brushSlots(), brushList(), 0, 1);
        appSettings().OptFlag = 0;  // no auto-save, no circle
        if (!doc.create(size, size, true)) return;
        for (int i = 1; i < layers; ++i)
            if (!doc.newLayer(false, false)) return;
        // Some ink on every layer so the blend has work everywhere.
        for (int i = 0; i < doc.layerCount(); ++i) {
            Layer* l = doc.layerAt(i);
            l->colour = 0x102030u * static_cast<uint32_t>(i % 7);
            for (int y = 0; y < size; y += 3) l->plane.setPixel((y * 7 + i * 13) % size, y, 200);
        }
        renderer.document = &doc;
        renderer.view = &view;
        renderer.displayParams = [] { return DisplayParams{}; };
        if (!renderer.createBackBuffer(1920, 1080)) return;
        viewHost.renderer = &renderer;
        view.host = &viewHost;
        view.initialise(zoom, 1920, 1080, false);
        view.setImageSize(size, size);
        view.resetToImageCentre();
        host.document = &doc;
        host.view = &view;
        renderer.composeAll();
        view.onResize();
        ok = true;
    }
};

void runStrokes(benchmark::State& state, int size, int layers, int zoom)
{
    Scene scene(size, layers, zoom);
    if (!scene.ok) {
        state.SkipWithError("document could not be created");
        return;
    }
    int sample = 0;
    double phase = 0.0;
    scene.input.pointerDown(pointerPrimary, false, true);
    for (auto _ : state) {
        // A wavy path across the middle of the window, 3 window pixels per sample at 200 samples/s.
        phase += 0.05;
        scene.host.cursor.x = 400 + (sample % 400) * 3;
        scene.host.cursor.y = 540 + static_cast<int>(std::sin(phase) * 200.0);
        scene.host.now += 5;
        scene.input.pointerMove(true);
        if (++sample % 400 == 0) {
            state.PauseTiming();
            scene.input.pointerUp(pointerPrimary, true);
            scene.doc.history.clear();
            scene.host.cursor.x = 400;
            scene.input.pointerDown(pointerPrimary, false, true);
            state.ResumeTiming();
        }
    }
    scene.input.pointerUp(pointerPrimary, true);
    state.SetItemsProcessed(state.iterations());
    state.counters["layers"] = layers;
}

// The reliability target: 4000 x 4000 with 50 layers (about 900 MB with the working planes).
void BM_StrokeSample_4000x4000_50Layers(benchmark::State& state)
{
    runStrokes(state, 4000, 50, 100);
}
// Cheaper variants for quick runs.
void BM_StrokeSample_2000x2000_10Layers(benchmark::State& state)
{
    runStrokes(state, 2000, 10, 100);
}
void BM_StrokeSample_2000x2000_10Layers_Zoom50(benchmark::State& state)
{
    runStrokes(state, 2000, 10, 50);
}

}  // namespace

BENCHMARK(BM_StrokeSample_2000x2000_10Layers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_2000x2000_10Layers_Zoom50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_4000x4000_50Layers)->Unit(benchmark::kMicrosecond);
