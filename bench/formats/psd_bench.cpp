// PSD save and load of a 4000 x 4000 document with 20 layers, through a file in the temporary
// folder. The document exists only while the benchmark runs. Rates are layer pixel bytes (20 x 16 MB)
// per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/document.h"
#include "formats/psd_document.h"
#include "formats/psd_reader.h"

namespace {

constexpr int kSize = 4000;
constexpr int kLayers = 20;

// Line art: soft-edged bands over part of every layer, empty paper elsewhere.
std::unique_ptr<Document> makeDocument()
{
    auto d = std::make_unique<Document>();
    if (!d->create(kSize, kSize, false)) return nullptr;
    for (int i = 0; i < kLayers; ++i) {
        Layer* l = d->appendLayer(false);
        if (!l) return nullptr;
        l->colour = uint32_t(i * 0x0a0b0c);
        for (int y = 0; y < kSize; ++y) {
            uint8_t* row = l->plane.row(y);
            for (int x = 0; x < kSize; ++x) {
                int band = (x + y * (i % 3 + 1) + i * 97) % 400;
                row[x] = band < 60 ? uint8_t(band < 8 ? band * 30 : 255 - ((x ^ y) & 3)) : 0;
            }
        }
    }
    return d;
}

std::string benchFile()
{
    return (std::filesystem::temp_directory_path() /
            ("linetta_psd_bench_" + std::to_string(::getpid()) + ".psd"))
        .string();
}

void BM_PsdSave20x4000(benchmark::State& state)
{
    std::unique_ptr<Document> doc = makeDocument();
    if (!doc) {
        state.SkipWithError("not enough memory for the document");
        return;
    }
    const std::string path = benchFile();
    for (auto _ : state)
        if (!writePsdDocument(path, *doc, 0x00ffffff, {})) state.SkipWithError("save failed");
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(kSize) * kSize);
}
BENCHMARK(BM_PsdSave20x4000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PsdLoad20x4000(benchmark::State& state)
{
    const std::string path = benchFile();
    auto doc = makeDocument();
    if (!doc || !writePsdDocument(path, *doc, 0x00ffffff, {})) {
        state.SkipWithError("cannot prepare the file");
        return;
    }
    for (auto _ : state)
        if (readPsdDocument(path, *doc) != PsdOk) state.SkipWithError("load failed");
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(kSize) * kSize);
}
BENCHMARK(BM_PsdLoad20x4000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
