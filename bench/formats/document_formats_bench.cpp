// Save and load of a 4000 × 4000 document with 20 half-inked layers as .lnt (zlib, zlib on several
// threads, zero-run) and .tnr, in memory so that the disk does not blur the figures.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/document.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/lnt_format.h"
#include "formats/tnr_format.h"

namespace {

// Times writing and reading one shared document in each format, through a MemorySink and a
// MemorySource. bigDocument() builds the document on first use, and savedBytes() encodes it once
// per kind for the load benchmarks: 0 is .lnt with default options, 1 is zero-run .lnt, 2 is .tnr.
// Rates count the uncompressed plane bytes, so they compare across formats whatever the file size.
constexpr int kSize = 4000;
constexpr int kLayers = 20;

// Every layer carries ink over about half its area: soft-edged diagonal bands with varying density,
// as strokes and fills leave them, and empty paper elsewhere.
Document& bigDocument()
{
    static std::unique_ptr<Document> doc = [] {
        auto d = std::make_unique<Document>();
        if (!d->create(kSize, kSize, false)) return d;
        for (int i = 0; i < kLayers; ++i) {
            Layer* l = d->appendLayer(false);
            if (!l) break;
            // Gives each layer its own colour without a carry between the channels: the last one,
            // 19, gets 190, 209 and 228.
            l->colour = uint32_t(i * 0x0a0b0c);
            for (int y = 0; y < kSize; ++y) {
                uint8_t* row = l->plane.row(y);
                for (int x = 0; x < kSize; ++x) {
                    // The slope cycles through 1, 2 and 3 and the bands shift by 97 per layer, so
                    // neighbouring layers differ. In layer 1 the pixel x = 3, y = 0 has band 100
                    // and density 255 - 3 = 252.
                    int band = (x + y * (i % 3 + 1) + i * 97) % 400;
                    row[x] = band < 200 ? uint8_t(band < 20 ? band * 12 : 255 - ((x ^ y) & 15)) : 0;
                }
            }
        }
        return d;
    }();
    return *doc;
}

const std::vector<uint8_t>& savedBytes(int kind)
{
    static std::vector<uint8_t> cache[3];
    // An empty entry means not encoded yet. kind indexes the array directly and must be 0, 1 or 2.
    if (cache[kind].empty()) {
        MemorySink sink;
        if (kind == 2) {
            writeTnr(sink, bigDocument(), 0x00ffffff, nullptr);
        } else {
            LntWriteOptions o;
            o.zeroRun = kind == 1;
            writeLnt(sink, bigDocument(), o);
        }
        // Takes over the sink's buffer instead of copying it.
        cache[kind].swap(sink.bytes);
    }
    return cache[kind];
}

void setRates(benchmark::State& state)
{
    // One iteration stands for 4000 * 4000 * 20 = 320,000,000 bytes. The leading int64_t keeps the
    // whole product in 64 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * int64_t(kSize) * kLayers);
}

void BM_LntSaveZlib(benchmark::State& state)
{
    Document& doc = bigDocument();
    LntWriteOptions o;
    o.omitPreview = false;
    o.threads = int(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        // Each pass starts with an empty sink, so the growth of its buffer is part of the measured
        // time.
        MemorySink sink;
        benchmark::DoNotOptimize(writeLnt(sink, doc, o));
        bytes = sink.bytes.size();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    setRates(state);
}
// Real time is needed here: the default CPU time covers the main thread only and would miss the
// work of the other threads.
BENCHMARK(BM_LntSaveZlib)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_LntSaveZeroRun(benchmark::State& state)
{
    Document& doc = bigDocument();
    LntWriteOptions o;
    o.zeroRun = true;
    size_t bytes = 0;
    for (auto _ : state) {
        MemorySink sink;
        benchmark::DoNotOptimize(writeLnt(sink, doc, o));
        bytes = sink.bytes.size();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    setRates(state);
}
BENCHMARK(BM_LntSaveZeroRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TnrSave(benchmark::State& state)
{
    Document& doc = bigDocument();
    size_t bytes = 0;
    for (auto _ : state) {
        MemorySink sink;
        benchmark::DoNotOptimize(writeTnr(sink, doc, 0x00ffffff, nullptr, int(state.range(0))));
        bytes = sink.bytes.size();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    setRates(state);
}
BENCHMARK(BM_TnrSave)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void load(benchmark::State& state, int kind)
{
    // Fetched ahead of the loop, since the first call for a kind encodes the whole document.
    const std::vector<uint8_t>& bytes = savedBytes(kind);
    for (auto _ : state) {
        // Built and destroyed in every pass, so the time includes allocating and freeing the
        // layers.
        Document doc;
        MemorySource src(bytes.data(), bytes.size());
        bool ok = kind == 2 ? readTnr(src, doc) : readLnt(src, doc);
        if (!ok) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(doc.layers.data());
    }
    setRates(state);
}
void BM_LntLoadZlib(benchmark::State& state)
{
    load(state, 0);
}
void BM_LntLoadZeroRun(benchmark::State& state)
{
    load(state, 1);
}
void BM_TnrLoad(benchmark::State& state)
{
    load(state, 2);
}
BENCHMARK(BM_LntLoadZlib)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LntLoadZeroRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TnrLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
