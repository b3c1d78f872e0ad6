// Colouring line art on whole pages: a grid of antialiased frames, each with a gap of 5 pixels, and
// 8 hint layers scribbled into the frames. Colour from hints through the document command (union of
// the line art, segmentation, flats, undo record; peak resident memory as peak_MB), and the lasso
// fills of a path around a block of 4 x 4 frames, each with its undo record.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <memory>

#include "core/document.h"
#include "paint/builtin_brushes.h"
#include "paint/colorize.h"
#include "paint/lasso_fill.h"
#include "paint/segment.h"
#include "paint/stroke_params.h"
#include "paint/tip_generators.h"

namespace {

constexpr int kHints = 8;
constexpr int kCell = 250;  // frames of 190 x 190 pixels in cells of 250

void drawFrames(DensityPlane& page)
{
    TipSet tips;
    installBuiltinTipSet(tips);
    BrushEntry e = builtinBrushEntry(0);
    e.size = 40;  // 4 px lines, antialiased
    const StrokeParams p = paramsForShape(e, tips);
    const int cells = page.width / kCell;
    for (int gy = 0; gy < cells; ++gy)
        for (int gx = 0; gx < cells; ++gx) {
            const double l = gx * kCell + 30, t = gy * kCell + 30, r = l + kCell - 60, b = t + kCell - 60;
            double carry = drawPlainSegment(page, l, t, l + 60, t, 0, p);
            carry = drawPlainSegment(page, l + 65, t, r, t, carry, p);  // the gap
            carry = drawPlainSegment(page, r, t, r, b, carry, p);
            carry = drawPlainSegment(page, r, b, l, b, carry, p);
            drawPlainSegment(page, l, b, l, t, carry, p);
            // A curve across the frame: two regions in every frame.
            drawPlainSegment(page, l, t + 80, r, b - 40, 0, p);
        }
}

// Bottom to top: the 8 hint layers, the line art. Each frame's two regions get a short stroke of
// one of the hints.
std::unique_ptr<Document> makePage(int side)
{
    auto doc = std::make_unique<Document>();
    if (!doc->create(side, side, false)) return nullptr;
    for (int i = 0; i <= kHints; ++i)
        if (!doc->appendLayer(true)) return nullptr;
    drawFrames(doc->layers.back()->plane);
    const int cells = side / kCell;
    for (int gy = 0; gy < cells; ++gy)
        for (int gx = 0; gx < cells; ++gx)
            for (int part = 0; part < 2; ++part) {
                DensityPlane& h = doc->layers[size_t((gx * 3 + gy * 5 + part) % kHints)]->plane;
                const int x = gx * kCell + 60, y = gy * kCell + (part ? 190 : 60);
                for (int k = 0; k < 40; ++k) h.row(y + k / 20)[x + k] = 200;
            }
    return doc;
}

void BM_ColorizePage(benchmark::State& state)
{
    const int side = int(state.range(0));
    std::unique_ptr<Document> doc = makePage(side);
    if (!doc) return state.SkipWithError("document");
    const ColorizeLayers layers = defaultColorizeLayers(*doc);
    if (layers.hints.size() != size_t(kHints) || layers.lines.size() != 1)
        return state.SkipWithError("layer choice");
    for (auto _ : state) {
        if (colorizeDocument(*doc, layers, ColorizeOptions{}) != ColorizeStatus::Done)
            return state.SkipWithError("colorize");
        state.PauseTiming();
        doc->history.undo(*doc);
        doc->history.clear();
        state.ResumeTiming();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(BM_ColorizePage)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColorizePage)->Arg(9000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A round path of 2000 points around frames (1..4, 1..4) of a 4000 x 4000 page.
std::vector<LassoPoint> roundPath()
{
    std::vector<LassoPoint> path;
    constexpr int kPoints = 2000;
    const double c = kCell * 3, r = kCell * 2 * 1.42;
    for (int i = 0; i < kPoints; ++i) {
        const double a = i * 2 * M_PI / kPoints;
        path.push_back({c + r * std::cos(a), c + r * std::sin(a)});
    }
    return path;
}

// Arg: 0 lasso fill, 1 enclose and fill.
void BM_LassoFills(benchmark::State& state)
{
    static std::unique_ptr<Document> doc = makePage(4000);
    if (!doc) return state.SkipWithError("document");
    doc->select(1);  // a hint layer
    const std::vector<LassoPoint> path = roundPath();
    const DensityPlane before = [&] {
        DensityPlane p;
        p.create(doc->width, doc->height);
        p.copyFrom(doc->current->plane);
        return p;
    }();
    for (auto _ : state) {
        const std::optional<Rect> r =
            state.range(0) ? encloseFill(*doc, path, 255) : lassoFill(*doc, path, false, 255);
        if (!r) return state.SkipWithError("nothing filled");
        state.PauseTiming();
        doc->current->plane.copyFrom(before);
        doc->history.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LassoFills)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
