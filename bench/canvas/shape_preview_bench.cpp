// Cost of one preview update of the shape and curve tools: the pointer moved, the old inverted
// outline is erased and the new one drawn into a 1920 x 1080 back buffer. Documents of 4000 x 4000
// at 100 % and 9000 x 9000 at 10 %; the release that draws the shape is measured alongside.
#include <benchmark/benchmark.h>

#include "canvas/renderer_preview.h"
#include "canvas/shape_tools.h"
#include "core/document.h"
#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"

namespace {

constexpr int kViewW = 1920, kViewH = 1080;

struct PreviewRig {
    Document doc;
    CanvasView view;
    CanvasRenderer renderer;
    RendererPreview preview;
    RulerGeometry rulers;
    ShapeTools tools;
    ShapeStart start;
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
        preview.renderer = &renderer;
        tools.attach({&doc, &view.g, &preview, nullptr, &rulers});
        installBuiltinTipSet(tips);
        start.brush = {paramsForShape(builtinBrushEntry(0), tips), false};
    }
};

// args: image size, zoom percent, operation
void previewMove(benchmark::State& state, ToolOperation op)
{
    PreviewRig rig(int(state.range(0)), int(state.range(1)));
    rig.start.cursor = {200, 200};
    rig.tools.begin(op, rig.start);
    if (op == ToolOperation::bezier) {
        rig.tools.move({1700, 900}, false);
        rig.tools.release({1700, 900});  // the handle stage: the curve follows the pointer
    }
    int i = 0;
    for (auto _ : state) {
        ++i;
        rig.tools.move({1500 + (i & 255), 800 + ((i >> 3) & 127)}, false);
        benchmark::ClobberMemory();
    }
    rig.tools.finish();
}

void drawOnRelease(benchmark::State& state, ToolOperation op)
{
    PreviewRig rig(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        rig.start.cursor = {300, 300};
        rig.tools.begin(op, rig.start);
        rig.tools.move({1600, 900}, false);
        rig.tools.release({1600, 900});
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
BENCHMARK_CAPTURE(drawOnRelease, line, ToolOperation::straightLine)->Apply(addSizes);
BENCHMARK_CAPTURE(drawOnRelease, ellipse, ToolOperation::ellipse)->Apply(addSizes);
