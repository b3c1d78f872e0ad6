// Undo of a pixel record and of a whole-document record of 20 layers of 2000 x 2000. Every iteration
// undoes and redoes, so the document returns to the same state; the undo half is timed alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "core/document.h"
#include "core/history.h"
#include "core/transform_document.h"

namespace {

// Line-art-like content: mostly empty with strokes of ink.
void inkPlane(DensityPlane& p, unsigned seed)
{
    std::mt19937 rng(seed);
    p.clear();
    for (int s = 0; s < 400; ++s) {
        int32_t x = int32_t(rng() % uint32_t(p.width)), y = int32_t(rng() % uint32_t(p.height));
        for (int k = 0; k < 300; ++k) {
            x = std::clamp<int32_t>(x + int32_t(rng() % 3) - 1, 0, p.width - 4);
            y = std::clamp<int32_t>(y + int32_t(rng() % 3) - 1, 0, p.height - 4);
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) p.row(y + dy)[x + dx] = uint8_t(128 + rng() % 128);
        }
    }
}

void BM_UndoPixelRecord(benchmark::State& state)
{
    Document doc;
    if (!doc.create(2000, 2000, true)) {
        state.SkipWithError("out of memory");
        return;
    }
    inkPlane(doc.current->plane, 1);
    const Rect r{500, 500, 512, 512};
    doc.history.recordPixels(doc, r);
    for (int32_t y = r.y; y < r.bottom(); ++y)
        for (int32_t x = r.x; x < r.right(); ++x) doc.current->plane.row(y)[x] = uint8_t(x * y);
    for (auto _ : state) {
        UndoResult u = doc.history.undo(doc);
        benchmark::DoNotOptimize(u);
        state.PauseTiming();
        doc.history.redo(doc);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(r.w) * r.h);
}

void BM_UndoWholeDocument20x2000(benchmark::State& state)
{
    Document doc;
    if (!doc.create(2000, 2000, true)) {
        state.SkipWithError("out of memory");
        return;
    }
    for (int i = 1; i < 20; ++i) doc.newLayer(false, false);
    for (int i = 0; i < 20; ++i) inkPlane(doc.layers[size_t(i)]->plane, unsigned(i + 10));
    // A canvas resize leaves the kind-1 record of the whole document.
    if (!documentResizeCanvas(doc, 2000, 1990, 1, 1)) {
        state.SkipWithError("out of memory");
        return;
    }
    for (auto _ : state) {
        UndoResult u = doc.history.undo(doc);
        benchmark::DoNotOptimize(u);
        state.PauseTiming();
        doc.history.redo(doc);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(20) * 2000 * 2000);  // layer pixels
}

}  // namespace

BENCHMARK(BM_UndoPixelRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoWholeDocument20x2000)->Unit(benchmark::kMillisecond);
