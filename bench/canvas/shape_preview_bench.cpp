// Cost of one preview update of the shape and curve tools: the pointer moved, the old inverted
// outline is erased and the new one drawn into a 1920 x 1080 back buffer (the spline: a point added
// and taken away, two preview updates). Documents of 4000 x 4000
// at 100 % and 9000 x 9000 at 10 %; the release that draws the shape is measured alongside.
#include <benchmark/benchmark.h>

#include "canvas/canvas_input.h"
#include "canvas/canvas_renderer.h"
#include "canvas/shape_tools.h"
#include "core/document.h"
#include "paint/builtin_brushes.h"
#include "paint/pixel_undo.h"
#include "paint/tip_generators.h"

namespace {

constexpr int kViewW = 1920, kViewH = 1080;

struct PreviewRig {
    Document doc;
    CanvasView view;
    CanvasRenderer renderer;
    RulerGeometry rulers;
    ShapeToolSetup setup;
    TipSet tips;

    PreviewRig(int size, int zoom)
    {
        doc.create(size, size, true);
        view.g.imageWidth = view.g.imageHeight = size;
        view.g.viewWidth = kViewW;
        view.g.viewHeight = kViewH;
        view.g.zoomPercent = zoom;
        view.g.recompute();
        view.g.resetToImageCentre();
        renderer.backBuffer.create(kViewW, kViewH);
        renderer.backBuffer.fill(0x808080);
        renderer.view = &view;
        installBuiltinTipSet(tips);
        setup.doc = &doc;
        setup.brush = {paramsForShape(builtinBrushEntry(0), tips), false};
        setup.rulers = &rulers;
    }
    std::unique_ptr<ShapeTool> start(ToolOperation op, ViewPoint p)
    {
        ToolStart s;
        s.sample = at(p);
        s.view = &view.g;
        s.preview = &renderer;
        auto tool = std::make_unique<ShapeTool>(op, s, setup);
        tool->begin(s.sample);
        return tool;
    }
    static InputSample at(ViewPoint p)
    {
        InputSample s;
        s.windowX = p.x;
        s.windowY = p.y;
        return s;
    }
};

// args: image size, zoom percent, operation
void previewMove(benchmark::State& state, ToolOperation op)
{
    PreviewRig rig(int(state.range(0)), int(state.range(1)));
    std::unique_ptr<ShapeTool> tool = rig.start(op, {200, 200});
    if (op == ToolOperation::bezier) {
        tool->move(PreviewRig::at({1700, 900}));
        tool->release(PreviewRig::at({1700, 900}));  // the handle stage: the curve follows the pointer
    }
    int i = 0;
    for (auto _ : state) {
        ++i;
        tool->move(PreviewRig::at({1500 + (i & 255), 800 + ((i >> 3) & 127)}));
        benchmark::ClobberMemory();
    }
    tool->finish();
}

// One more spline point (the overlay inverted off and on again) with 20 points over the view.
void splineClick(benchmark::State& state)
{
    PreviewRig rig(int(state.range(0)), int(state.range(1)));
    std::unique_ptr<ShapeTool> tool = rig.start(ToolOperation::spline, {100, 100});
    tool->release(PreviewRig::at({100, 100}));
    for (int i = 1; i < 20; ++i) tool->release(PreviewRig::at({100 + i * 85, 100 + (i % 2) * 800}));
    ToolResult r;
    int i = 0;
    for (auto _ : state) {
        tool->release(PreviewRig::at({1800 - (i & 63), 950}));  // a new point
        tool->key(kVkBack, r);                                  // and gone again
        ++i;
    }
    tool->finish();
}

void drawOnRelease(benchmark::State& state, ToolOperation op)
{
    PreviewRig rig(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::unique_ptr<ShapeTool> tool = rig.start(op, {300, 300});
        tool->move(PreviewRig::at({1600, 900}));
        commitUndo(rig.doc, tool->release(PreviewRig::at({1600, 900})).undo);
        rig.doc.history.clear();
    }
}

void addSizes(benchmark::internal::Benchmark* b)
{
    b->Args({4000, 100})->Args({9000, 10})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK_CAPTURE(previewMove, line, ToolOperation::straightLine)->Apply(addSizes);
BENCHMARK_CAPTURE(previewMove, rectangle, ToolOperation::rectangle)->Apply(addSizes);
BENCHMARK_CAPTURE(previewMove, ellipse, ToolOperation::ellipse)->Apply(addSizes);
BENCHMARK_CAPTURE(previewMove, bezierHandle, ToolOperation::bezier)->Apply(addSizes);
BENCHMARK(splineClick)->Apply(addSizes);
BENCHMARK_CAPTURE(drawOnRelease, line, ToolOperation::straightLine)->Apply(addSizes);
BENCHMARK_CAPTURE(drawOnRelease, ellipse, ToolOperation::ellipse)->Apply(addSizes);
