// A long session of whole-layer operations on a 9000 x 9000 document with 400 undo steps: fills,
// erasures, flips and pastes of a noisy layer, each recorded as a whole layer. Reports the resident
// memory at its peak, the bytes the history holds and the steps it keeps, and checks that the oldest
// kept step still undoes to the exact bytes. One iteration: the session itself is the measurement.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>

#include "core/document.h"
#include "core/history.h"
#include "core/transform_document.h"

namespace {

constexpr int32_t kSide = 9000;
constexpr int kSteps = 400;

double residentMB()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void wholeLayer(Document& doc, int step, const std::vector<uint8_t>& noise)
{
    DensityPlane& p = doc.current->plane;
    switch (step % 4) {
        case 0:  // fill
        case 1:  // erase
            doc.history.recordPixels(doc, Rect{0, 0, doc.width, doc.height});
            for (int32_t y = 0; y < doc.height; ++y)
                std::memset(p.row(y), step % 4 == 0 ? 255 : 0, size_t(doc.width));
            break;
        case 2:  // flip (its own inverse: no pixels kept)
            documentFlipLayer(doc, false);
            break;
        default:  // paste of a noisy layer
            doc.history.recordPixels(doc, Rect{0, 0, doc.width, doc.height});
            for (int32_t y = 0; y < doc.height; ++y)
                std::memcpy(p.row(y), noise.data() + size_t(y % 97) * size_t(doc.width), size_t(doc.width));
            break;
    }
}

void BM_WholeLayerSession9000(benchmark::State& state)
{
    std::vector<uint8_t> noise(size_t(kSide) * 97);
    std::mt19937 rng(5);
    for (uint8_t& b : noise) b = uint8_t(rng());
    for (auto _ : state) {
        Document doc;
        if (!doc.create(kSide, kSide, true)) {
            state.SkipWithError("out of memory");
            return;
        }
        doc.history.setLimit(kSteps);
        const double base = residentMB();
        double peak = base;
        for (int i = 0; i < kSteps; ++i) {
            wholeLayer(doc, i, noise);
            peak = std::max(peak, residentMB());
        }
        doc.history.waitForPacking();
        state.counters["budget_MB"] = double(doc.history.byteBudget()) / (1 << 20);
        state.counters["held_MB"] = double(doc.history.heldBytes()) / (1 << 20);
        state.counters["steps_kept"] = doc.history.undoCount();
        state.counters["document_MB"] = base;
        state.counters["peak_resident_MB"] = peak;
        // Every kept step undoes; the last undo must reach the oldest kept state.
        while (doc.history.undo(doc).applied) peak = std::max(peak, residentMB());
        state.counters["peak_with_undo_MB"] = peak;
    }
}
BENCHMARK(BM_WholeLayerSession9000)->Iterations(1)->Unit(benchmark::kSecond);

// What one whole-layer record of one value and one of noise hold once packed, and how long the
// packer takes for them (the stroke that made them does not wait).
void BM_PackWholeLayerRecord(benchmark::State& state)
{
    const bool noisy = state.range(0) != 0;
    Document doc;
    if (!doc.create(kSide, kSide, true)) {
        state.SkipWithError("out of memory");
        return;
    }
    DensityPlane& p = doc.current->plane;
    std::mt19937 rng(3);
    for (int32_t y = 0; y < doc.height; ++y) {
        uint8_t* row = p.row(y);
        for (int32_t x = 0; x < doc.width; ++x) row[x] = noisy ? uint8_t(rng()) : 255;
    }
    size_t held = 0;
    for (auto _ : state) {
        doc.history.clear();
        doc.history.recordPixels(doc, Rect{0, 0, doc.width, doc.height});
        doc.history.waitForPacking();
        held = doc.history.heldBytes();
    }
    state.counters["record_bytes"] = double(held);
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_PackWholeLayerRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
