// The layer list at its limits: the thumbnail of one 9000 x 9000 layer and a redraw of 200 rows.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/document.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "ui/layer_rows.h"

namespace {

void fillStripes(DensityPlane& p)
{
    for (int32_t y = 0; y < p.height; y += 7)
        for (int32_t x = 0; x < p.width; ++x) p.row(y)[x] = static_cast<uint8_t>(x * 13);
}

// One row with its thumbnail of a 9000 x 9000 layer (the refresh after a stroke).
void BM_Thumbnail9000(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platformInitialise();
    Document doc;
    if (!doc.create(9000, 9000, true)) {
        state.SkipWithError("no memory for a 9000 x 9000 layer");
        return;
    }
    fillStripes(doc.current->plane);
    SurfaceHandle s = createMemorySurface(kLayerRowWidth, kLayerRowHeight);
    LayerRowPainter painter;
    for (auto _ : state) painter.paintRow(s, 0, *doc.current, true, 0xffffff, true, false);
    deleteMemorySurface(s);
}
BENCHMARK(BM_Thumbnail9000)->Unit(benchmark::kMillisecond);

// All 200 rows (thumbnail and text) of a 200-layer document drawn into one surface.
void BM_ListRedraw200(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platformInitialise();
    Document doc;
    const int32_t side = static_cast<int32_t>(state.range(0));
    if (!doc.create(side, side, true)) {
        state.SkipWithError("no memory");
        return;
    }
    fillStripes(doc.current->plane);
    while (doc.layerCount() < Document::MaxLayers)
        if (!doc.newLayer(true, false)) break;
    const int height = doc.layerCount() * kLayerRowHeight;
    SurfaceHandle s = createMemorySurface(kLayerRowWidth, height);
    LayerRowPainter painter;
    for (auto _ : state) painter.paintList(s, kLayerRowWidth, height, doc, 0, 0xffffff);
    state.SetItemsProcessed(state.iterations() * doc.layerCount());
    deleteMemorySurface(s);
}
BENCHMARK(BM_ListRedraw200)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
