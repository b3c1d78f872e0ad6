// Resident memory and the times to open, compose once, draw a stroke, undo it and save, for three
// documents written to a temporary .lnt first:
//   Sparse9000:  9000 x 9000, 200 layers, ink on 1 % of each layer drawn as the lines of one figure
//                (an animation frame: the figure moves from layer to layer);
//   Spread9000:  9000 x 9000, 20 layers, the same amount of ink as lines spread over the whole page
//                (the worst case for memory committed row by row);
//   Dense4000:   4000 x 4000, 20 half-inked layers (diagonal bands, as in the format benchmarks).
// The same document is then saved and opened again in the zero-run form of the auto-save.
// Run one document per process for a clean peak: --benchmark_filter=Sparse9000 and so on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/sparse_ink.h"
#include "core/compose.h"
#include "core/document.h"
#include "formats/lnt_format.h"
#include "paint/brush_slots.h"
#include "paint/builtin_brushes.h"
#include "paint/stroke.h"
#include "paint/tip_generators.h"

namespace {

enum Kind { Sparse9000, Spread9000, Dense4000 };

// A "Name: value kB" line of /proc/self/status in MiB.
double statusMiB(const char* name)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double v = 0;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, n) == 0) v = std::atof(line + n + 1) / 1024.0;
    std::fclose(f);
    return v;
}

void resetPeak()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

void drawBands(DensityPlane& p, int i)
{
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = p.span(y, 0, p.width);
        for (int x = 0; x < p.width; ++x) {
            int band = (x + y * (i % 3 + 1) + i * 97) % 400;
            row[x] = band < 200 ? uint8_t(band < 20 ? band * 12 : 255 - ((x ^ y) & 15)) : 0;
        }
    }
}

bool writeFixture(Kind kind, const std::string& path)
{
    const int size = kind == Dense4000 ? 4000 : 9000;
    const int layers = kind == Sparse9000 ? 200 : 20;
    Document doc;
    if (!doc.create(size, size, false)) return false;
    std::mt19937 rng(7);
    for (int i = 0; i < layers; ++i) {
        Layer* l = doc.appendLayer(true);
        if (!l) return false;
        if (kind == Dense4000)
            drawBands(l->plane, i);
        else if (kind == Spread9000)
            drawInkFigure(l->plane, rng, 0, 0, size, size);
        else
            drawInkFigure(l->plane, rng, 1000 + i * 25, 2500, 2200, 2200);
    }
    LntWriteOptions o;
    o.threads = 8;
    return writeLntFile(path, doc, o);
}

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void runDocument(benchmark::State& state, Kind kind)
{
    const std::string dir = std::filesystem::temp_directory_path().string();
    const std::string in = dir + "/linetta_bench_in.lnt", out = dir + "/linetta_bench_out.lnt";
    if (!writeFixture(kind, in)) {
        state.SkipWithError("fixture");
        return;
    }
    BrushList list;
    BrushSlots slots;
    TipSet tips;
    installBuiltinBrushList(list);
    installBuiltinTipSet(tips);
    initBrushSlots(slots, list, 0, 1);
    slots.working = builtinBrushEntry(0);
    slots.working.size = 80;
    for (auto _ : state) {
        resetPeak();
        auto doc = std::make_unique<Document>();
        auto t0 = std::chrono::steady_clock::now();
        const bool opened = readLntFile(in, *doc);
        const double open = secondsSince(t0);
        const double afterOpen = statusMiB("VmRSS:");

        t0 = std::chrono::steady_clock::now();
        composeDisplayAll(*doc, DisplayParams{});
        const double compose = secondsSince(t0);

        StrokeContext ctx;
        ctx.doc = doc.get();
        ctx.params = paramsForStroke(entryForStroke(slots, list, false), tips, 0);
        StrokeSession session;
        t0 = std::chrono::steady_clock::now();
        uint32_t ms = 0;
        const double c = doc->width / 2.0;
        session.beginStroke(ctx, StrokePoint{c, c, 0.7f}, false, ms);
        for (int i = 1; i < 300; ++i)
            session.continueStroke(StrokePoint{c + 4.0 * i, c + 600 * std::sin(i * 0.02), 0.7f}, ms += 4);
        commitUndo(*doc, session.endStroke(StrokePoint{c + 1200, c, 0.7f}, ms += 4));
        const double stroke = secondsSince(t0);

        t0 = std::chrono::steady_clock::now();
        const bool undone = doc->history.undo(*doc).applied;
        const double undo = secondsSince(t0);

        LntWriteOptions o;
        o.threads = 8;
        t0 = std::chrono::steady_clock::now();
        const bool saved = writeLntFile(out, *doc, o);
        const double save = secondsSince(t0);
        // The auto-save form: zero-run layers, which skip the tiles without ink both ways.
        LntWriteOptions z;
        z.zeroRun = true;
        t0 = std::chrono::steady_clock::now();
        const bool autoSaved = writeLntFile(out, *doc, z);
        const double autoSave = secondsSince(t0);
        doc.reset();
        auto again = std::make_unique<Document>();
        t0 = std::chrono::steady_clock::now();
        const bool autoOpened = readLntFile(out, *again);
        const double autoOpen = secondsSince(t0);
        if (!opened || !undone || !saved || !autoSaved || !autoOpened)
            state.SkipWithError("open, undo or save failed");
        state.counters["autosave_s"] = autoSave;
        state.counters["autosave_open_s"] = autoOpen;

        state.counters["open_s"] = open;
        state.counters["compose_s"] = compose;
        state.counters["stroke_s"] = stroke;
        state.counters["undo_s"] = undo;
        state.counters["save_s"] = save;
        state.counters["rss_open_MiB"] = afterOpen;
        state.counters["rss_end_MiB"] = statusMiB("VmRSS:");
        state.counters["rss_peak_MiB"] = statusMiB("VmHWM:");
    }
    std::filesystem::remove(in);
    std::filesystem::remove(out);
}

void BM_Sparse9000(benchmark::State& state)
{
    runDocument(state, Sparse9000);
}
void BM_Spread9000(benchmark::State& state)
{
    runDocument(state, Spread9000);
}
void BM_Dense4000(benchmark::State& state)
{
    runDocument(state, Dense4000);
}

}  // namespace

BENCHMARK(BM_Sparse9000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Spread9000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Dense4000)->Iterations(1)->Unit(benchmark::kSecond);
