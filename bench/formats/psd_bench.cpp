// PSD save and open:
//   20x4000:       a 4000 x 4000 document with 20 half-inked layers, through a file in the
//                  temporary folder; rates are layer pixel bytes (20 x 16 MB) per second.
//   Sparse9000:    9000 x 9000 with 200 layers, ink on 1 % of each (the figure of an animation
//                  frame), saved into a sink that only counts (the disk write aside) and to a file,
//                  and opened from that file (1.4 GB: run it alone).
//   Empty200:      a 9 KB file of 200 empty layers on a 9000 x 9000 canvas.
//   ZipWide/Tall:  hostile files: one zlib layer 2^31 - 1 wide, or reaching 2^31 - 1 rows above the
//                  canvas, on a 9000 x 9000 canvas (refused).
//   ZipOffCanvas:  a sound zlib layer four canvases wide (opened).
// The documents exist only while the benchmark runs.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/sparse_ink.h"
#include "core/document.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/psd_document.h"
#include "formats/psd_reader.h"

namespace {

constexpr int kSize = 4000;
constexpr int kLayers = 20;
constexpr int kBigSize = 9000;
constexpr int kBigLayers = 200;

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

// The animation document of the memory benchmark: one figure moving from layer to layer.
std::unique_ptr<Document> makeSparseDocument()
{
    auto d = std::make_unique<Document>();
    if (!d->create(kBigSize, kBigSize, false)) return nullptr;
    std::mt19937 rng(7);
    for (int i = 0; i < kBigLayers; ++i) {
        Layer* l = d->appendLayer(true);
        if (!l) return nullptr;
        l->colour = uint32_t(i * 0x010203);
        drawInkFigure(l->plane, rng, 1000 + i * 25, 2500, 2200, 2200);
        l->plane.pack();
    }
    return d;
}

std::string benchFile(const char* tag)
{
    return (std::filesystem::temp_directory_path() /
            ("linetta_psd_bench_" + std::string(tag) + std::to_string(::getpid()) + ".psd"))
        .string();
}

// A sink that keeps nothing: the save without the disk.
class CountingSink final : public ByteSink {
public:
    bool write(const void*, size_t n) override
    {
        size_ += n;
        return true;
    }
    bool writeAt(uint64_t, const void*, size_t) override { return true; }
    uint64_t position() const override { return size_; }
    bool ok() const override { return true; }

private:
    uint64_t size_ = 0;
};

void BM_PsdSave20x4000(benchmark::State& state)
{
    std::unique_ptr<Document> doc = makeDocument();
    if (!doc) {
        state.SkipWithError("not enough memory for the document");
        return;
    }
    const std::string path = benchFile("a");
    for (auto _ : state)
        if (!writePsdDocument(path, *doc, 0x00ffffff, {})) state.SkipWithError("save failed");
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(kSize) * kSize);
}
BENCHMARK(BM_PsdSave20x4000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PsdLoad20x4000(benchmark::State& state)
{
    const std::string path = benchFile("b");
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

void BM_PsdSaveSparse9000NoDisk(benchmark::State& state)
{
    auto doc = makeSparseDocument();
    if (!doc) {
        state.SkipWithError("not enough memory for the document");
        return;
    }
    for (auto _ : state) {
        CountingSink sink;
        if (!writePsdDocument(sink, *doc, 0x00ffffff, {})) state.SkipWithError("save failed");
        state.counters["file_MB"] = double(sink.position()) / 1e6;
    }
}
BENCHMARK(BM_PsdSaveSparse9000NoDisk)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PsdSaveAndOpenSparse9000(benchmark::State& state)
{
    const std::string path = benchFile("c");
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = makeSparseDocument();
        state.ResumeTiming();
        if (!doc || !writePsdDocument(path, *doc, 0x00ffffff, {})) {
            state.SkipWithError("save failed");
            break;
        }
        state.PauseTiming();
        doc.reset();
        auto back = std::make_unique<Document>();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        if (readPsdDocument(path, *back) != PsdOk) state.SkipWithError("open failed");
        state.counters["open_s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_PsdSaveAndOpenSparse9000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The bytes of a PSD of 9000 x 9000 whose layers are described by `records` and followed by
// `channels`; no merged image.
void put16(std::vector<uint8_t>& b, unsigned v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xffff);
}

struct BenchLayer {
    int32_t top, left, bottom, right;
    std::vector<uint8_t> alpha;  // the transparency channel's data, compression field included
};

std::vector<uint8_t> psdFile(const std::vector<BenchLayer>& layers)
{
    std::vector<uint8_t> b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    put32(b, kBigSize);
    put32(b, kBigSize);
    put16(b, 8);
    put16(b, 3);
    put32(b, 0);
    put32(b, 0);
    std::vector<uint8_t> info;
    put16(info, unsigned(layers.size()));
    for (const BenchLayer& l : layers) {
        for (int32_t v : {l.top, l.left, l.bottom, l.right}) put32(info, uint32_t(v));
        put16(info, 1);
        put16(info, 0xffff);
        put32(info, uint32_t(l.alpha.size()));
        for (char c : std::string("8BIMnorm")) info.push_back(uint8_t(c));
        for (int v : {255, 0, 0, 0}) info.push_back(uint8_t(v));
        put32(info, 12);
        put32(info, 0);
        put32(info, 0);
        for (int v : {0, 0, 0, 0}) info.push_back(uint8_t(v));
    }
    for (const BenchLayer& l : layers) info.insert(info.end(), l.alpha.begin(), l.alpha.end());
    if (info.size() & 1) info.push_back(0);
    put32(b, uint32_t(info.size() + 4));
    put32(b, uint32_t(info.size()));
    b.insert(b.end(), info.begin(), info.end());
    return b;
}

// A zlib channel of `bytes` zeros (with prediction: all differences zero too).
std::vector<uint8_t> zeroZipChannel(uint64_t bytes, bool predicted)
{
    std::vector<uint8_t> out;
    put16(out, predicted ? 3 : 2);
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<uint8_t> zeros(1 << 20, 0), buf(1 << 16);
    for (uint64_t left = bytes; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const uint64_t n = std::min<uint64_t>(left, zeros.size());
            z.next_in = zeros.data();
            z.avail_in = uInt(n);
            left -= n;
        }
        z.next_out = buf.data();
        z.avail_out = uInt(buf.size());
        deflate(&z, left == 0 && z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.insert(out.end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
    }
    int ret;
    do {
        z.next_out = buf.data();
        z.avail_out = uInt(buf.size());
        ret = deflate(&z, Z_FINISH);
        out.insert(out.end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
    } while (ret == Z_OK);
    deflateEnd(&z);
    return out;
}

void openBytes(benchmark::State& state, const std::vector<uint8_t>& file)
{
    state.counters["file_kB"] = double(file.size()) / 1e3;
    for (auto _ : state) {
        Document doc;
        MemorySource src(file.data(), file.size());
        state.counters["code"] = readPsdDocument(src, doc);
    }
}

void BM_PsdOpenEmpty200(benchmark::State& state)
{
    std::vector<BenchLayer> layers(kBigLayers, BenchLayer{0, 0, 0, 0, {0, 0}});
    openBytes(state, psdFile(layers));
}
BENCHMARK(BM_PsdOpenEmpty200)->Unit(benchmark::kMillisecond)->Iterations(2);

// 5 GB of zeros behind a row of 2^31 - 1 bytes: the bytes right of the canvas.
void BM_PsdOpenZipWide(benchmark::State& state)
{
    openBytes(state, psdFile({BenchLayer{0, 0, 3, 0x7fffffff, zeroZipChannel(uint64_t(5) << 30, false)}}));
}
BENCHMARK(BM_PsdOpenZipWide)->Unit(benchmark::kMillisecond)->Iterations(1);

// 5 GB of predicted zeros in the rows above the canvas.
void BM_PsdOpenZipTall(benchmark::State& state)
{
    openBytes(
        state,
        psdFile({BenchLayer{-0x7fffffff, 0, kBigSize, kBigSize, zeroZipChannel(uint64_t(5) << 30, true)}}));
}
BENCHMARK(BM_PsdOpenZipTall)->Unit(benchmark::kMillisecond)->Iterations(1);

// A sound zlib layer four canvases wide: the 243 MB right of the canvas are inflated (within what a
// file may spend off the canvas) and not looked at.
void BM_PsdOpenZipOffCanvas(benchmark::State& state)
{
    constexpr int32_t kWide = 4 * kBigSize;
    openBytes(state,
              psdFile({BenchLayer{0, 0, kBigSize, kWide, zeroZipChannel(uint64_t(kWide) * kBigSize, true)}}));
}
BENCHMARK(BM_PsdOpenZipOffCanvas)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
