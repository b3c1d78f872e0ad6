// Cost of one pointer sample of a free-hand stroke through the real canvas code: the controller,
// the stroke engine, the recomposite of the changed rectangle through every layer and the render
// of its window rectangle into the back buffer; with the preview shown, also the re-render of the
// part of the preview that shows the changed rectangle, as the program does. No window is involved.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "bench/sparse_ink.h"
#include "canvas/canvas_input.h"
#include "canvas/drawing_tools.h"
#include "canvas/canvas_renderer.h"
#include "core/document.h"
#include "core/union_table.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/brush_state.h"
#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"
#include "settings/app_settings.h"
#include "ui/preview_view.h"

namespace {

struct BenchViewHost : CanvasViewHost {
    CanvasRenderer* renderer = nullptr;
    PreviewView* preview = nullptr;  // null: the preview is hidden
    const Image32* composite = nullptr;
    int w = 1920, h = 1080;
    void clientSize(int32_t& cw, int32_t& ch) override
    {
        cw = w;
        ch = h;
    }
    void renderAll(SamplerKind s) override { renderer->renderAll(s); }
    void renderImageRect(const Rect& i, const Rect* wr, SamplerKind s) override
    {
        renderer->renderImageRect(i, wr, s);
        if (preview) preview->renderImageRect(*composite, Rect{i.x, i.y, i.w, i.h});
    }
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

// The application side of the controller: nothing to refresh, no auto-save, no circle.
struct BenchShell : CanvasShell {
    InputOptions options() override
    {
        InputOptions o;
        o.optFlag = 0;
        return o;
    }
    void undoOneStep() override {}
    void autoSave() override {}
    void selectLayerNeighbour(bool) override {}
    void toolChanged(int32_t) override {}
    void brushChanged() override {}
    void interactionEnded() override {}
};

struct Scene {
    Document doc;
    BrushState brushes;
    AppSettings settings;
    CanvasView view;
    CanvasRenderer renderer;
    BenchViewHost viewHost;
    BenchShell shell;
    DrawingTools tools{doc, brushes, settings};
    CanvasInput input{view, doc, brushes, shell, tools};
    PreviewView preview{settings};
    PointerSample pointer;
    bool ok = false;

    // previewZoom 0: the preview is hidden; below 0: fit into a square preview of -previewZoom
    // pixels; otherwise the zoom of a 200 x 200 preview. brushPx 0 keeps the built-in pen's
    // diameter; halfInked fills every layer's planes with line art over about half its area instead
    // of a sprinkle of pixels.
    // opened: the planes get the memory layout a document read from a file has (huge pages where
    // they are densely inked) instead of that of a document drawn in this session.
    Scene(int size, int layers, int zoom, int previewZoom, int brushPx = 0, bool halfInked = false,
          bool opened = false)
    {
        UnionTable::build();
        installBuiltinBrushList(brushes.list);
        installBuiltinTipSet(brushes.tips);
        initBrushSlots(brushes.slots, brushes.list, 0, 1);
        if (brushPx > 0) brushes.slots.working.size = uint16_t(brushPx * 10);
        if (!doc.create(size, size, true)) return;
        for (int i = 1; i < layers; ++i)
            if (!doc.newLayer(false, false)) return;
        // Some ink on every layer so the blend has work everywhere.
        for (int i = 0; i < doc.layerCount(); ++i) {
            Layer* l = doc.layerAt(i);
            l->colour = 0x102030u * static_cast<uint32_t>(i % 7);
            if (!halfInked) {
                for (int y = 0; y < size; y += 3) l->plane.setPixel((y * 7 + i * 13) % size, y, 200);
                continue;
            }
            // Soft-edged diagonal bands with varying density over half the area, as strokes and
            // fills leave them, drawn on the current layer as a user draws them (the layer left for
            // the next one is tidied as in the program).
            doc.select(i);
            for (int y = 0; y < size; ++y) {
                uint8_t* row = l->plane.row(y);
                for (int x = 0; x < size; ++x) {
                    const int band = (x + y * (i % 3 + 1) + i * 97) % 400;
                    row[x] = band < 200 ? uint8_t(band < 20 ? band * 12 : 255 - ((x ^ y) & 15)) : 0;
                }
            }
            if (opened) l->plane.hugePagesWhereDense();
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
        renderer.composeAll();
        view.onResize();
        if (previewZoom != 0 && !showPreview(previewZoom)) return;
        pointer.x = 960;
        pointer.y = 540;
        pointer.time = 1000;
        ok = true;
    }

    bool showPreview(int previewZoom)
    {
        int side = 200;
        if (previewZoom < 0) {
            settings.PrevFlag = kPreviewFit;
            side = -previewZoom;
        } else {
            settings.PrevScale = previewZoom;
        }
        if (!preview.relayout(side, side, doc.composite)) return false;
        viewHost.composite = &doc.composite;
        viewHost.preview = &preview;
        return true;
    }
};

// currentFromTop: the index (0 = top) of the layer the strokes draw on.
void runStrokes(benchmark::State& state, int size, int layers, int zoom, int previewZoom = 0, int brushPx = 0,
                bool halfInked = false, int currentFromTop = 0, bool opened = false)
{
    Scene scene(size, layers, zoom, previewZoom, brushPx, halfInked, opened);
    if (!scene.ok) {
        state.SkipWithError("document could not be created");
        return;
    }
    scene.doc.select(currentFromTop);
    int sample = 0;
    double phase = 0.0;
    int64_t blended = 0;
    scene.input.pointerDown(pointerPrimary, scene.pointer);
    for (auto _ : state) {
        // A wavy path across the middle of the window, 3 window pixels per sample at 200 samples/s.
        phase += 0.05;
        scene.pointer.x = 400 + (sample % 400) * 3;
        scene.pointer.y = 540 + static_cast<int>(std::sin(phase) * 200.0);
        scene.pointer.time += 5;
        scene.input.pointerMove(scene.pointer);
        blended += scene.renderer.lowerComposite().pixelsBlended();
        if (++sample % 400 == 0) {
            state.PauseTiming();
            scene.input.pointerUp(pointerPrimary, scene.pointer);
            // Every stroke starts from the same pixels along the same path: strokes piling up on
            // one another would saturate the layer and make the figures depend on the iterations.
            scene.doc.history.undo(scene.doc);
            scene.doc.history.clear();
            phase = 0.0;
            scene.pointer.x = 400;
            scene.input.pointerDown(pointerPrimary, scene.pointer);
            state.ResumeTiming();
        }
    }
    scene.input.pointerUp(pointerPrimary, scene.pointer);
    state.SetItemsProcessed(state.iterations());
    state.counters["layers"] = layers;
    // Pixels blended from the current layer up per sample, the rest came from what the stroke kept.
    state.counters["blended_px"] = double(blended) / double(std::max<int64_t>(1, state.iterations()));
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

// The largest document, one layer, with the preview hidden and shown: fitted into 300 x 300 (zoom 3,
// every preview pixel a block of 33 x 33), at 10 % and at 100 %.
void BM_StrokeSample_9000x9000_PreviewHidden(benchmark::State& state)
{
    runStrokes(state, 9000, 1, 100);
}
void BM_StrokeSample_9000x9000_PreviewFit300(benchmark::State& state)
{
    runStrokes(state, 9000, 1, 100, -300);
}
void BM_StrokeSample_9000x9000_PreviewZoom10(benchmark::State& state)
{
    runStrokes(state, 9000, 1, 100, 10);
}
void BM_StrokeSample_9000x9000_PreviewZoom100(benchmark::State& state)
{
    runStrokes(state, 9000, 1, 100, 100);
}

// Half-inked line art: 2000 x 2000 with 50 or 200 layers, brushes of 8, 30 and 100 pixels. The
// stroke draws on the top layer; the changed rectangle is recomposited through every layer.
void BM_StrokeSample_HalfInked(benchmark::State& state)
{
    runStrokes(state, 2000, int(state.range(0)), 100, 0, int(state.range(1)), true);
    state.counters["brush_px"] = double(state.range(1));
}
// The same on the middle layer and the bottom one: the layers below come from the stroke's kept
// composite, those above are blended at every sample.
void BM_StrokeSample_HalfInked_Middle(benchmark::State& state)
{
    const int layers = int(state.range(0));
    runStrokes(state, 2000, layers, 100, 0, int(state.range(1)), true, layers / 2);
    state.counters["brush_px"] = double(state.range(1));
}
void BM_StrokeSample_HalfInked_Bottom(benchmark::State& state)
{
    const int layers = int(state.range(0));
    runStrokes(state, 2000, layers, 100, 0, int(state.range(1)), true, layers - 1);
    state.counters["brush_px"] = double(state.range(1));
}

// The same three with the document as it is after opening it from a file.
void BM_StrokeSample_HalfInked_Opened(benchmark::State& state)
{
    const int layers = int(state.range(0)), from[] = {0, layers / 2, layers - 1};
    runStrokes(state, 2000, layers, 100, 0, 100, true, from[state.range(1)], true);
    state.counters["from_top"] = double(from[state.range(1)]);
}

// The first sample of a stroke (the press and the first move) right after switching to a layer whose
// ink lies packed: two layers, each with the lines of one figure over 1 % of its area, as in an
// animation; the layer left behind is packed at every switch, as the program does.
void runFirstSampleAfterSwitch(benchmark::State& state, int size)
{
    Scene scene(size, 2, 100, 0);
    if (!scene.ok) {
        state.SkipWithError("document could not be created");
        return;
    }
    std::mt19937 rng(7);
    for (int i = 0; i < scene.doc.layerCount(); ++i) {
        DensityPlane& p = scene.doc.layerAt(i)->plane;
        if (!p.create(size, size)) {
            state.SkipWithError("layer could not be created");
            return;
        }
        drawInkFigure(p, rng, size / 4, size / 4, size / 2, size / 2);
    }
    scene.renderer.composeAll();
    scene.doc.tidyIdleLayers();
    int64_t packedAtPress = 0;
    for (auto _ : state) {
        scene.doc.select(1 - scene.doc.currentIndex);
        packedAtPress += scene.doc.current->plane.rowsInPlace() ? 0 : 1;
        scene.pointer.x = 960;
        scene.pointer.time += 5;
        const auto start = std::chrono::steady_clock::now();
        scene.input.pointerDown(pointerPrimary, scene.pointer);
        scene.pointer.x += 3;
        scene.pointer.time += 5;
        scene.input.pointerMove(scene.pointer);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        scene.input.pointerUp(pointerPrimary, scene.pointer);
        scene.doc.history.undo(scene.doc);
        scene.doc.history.clear();
    }
    // The share of presses that found the layer packed (1: every one did).
    state.counters["packed"] = double(packedAtPress) / double(std::max<int64_t>(1, state.iterations()));
}
void BM_FirstSampleAfterLayerSwitch(benchmark::State& state)
{
    runFirstSampleAfterSwitch(state, int(state.range(0)));
}

}  // namespace

BENCHMARK(BM_FirstSampleAfterLayerSwitch)
    ->Arg(4000)
    ->Arg(9000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeSample_HalfInked_Opened)->ArgsProduct({{200}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_9000x9000_PreviewHidden)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_9000x9000_PreviewFit300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_9000x9000_PreviewZoom10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_9000x9000_PreviewZoom100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_HalfInked)->ArgsProduct({{50, 200}, {8, 30, 100}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_HalfInked_Middle)
    ->ArgsProduct({{50, 200}, {8, 30, 100}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_HalfInked_Bottom)
    ->ArgsProduct({{50, 200}, {8, 30, 100}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_2000x2000_10Layers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_2000x2000_10Layers_Zoom50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeSample_4000x4000_50Layers)->Unit(benchmark::kMicrosecond);
