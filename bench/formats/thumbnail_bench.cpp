// A file manager's thumbnail of a 4000 × 4000 document with 20 inked layers: from the stored preview,
// reduced as it is inflated, against opening the document and reducing its composite.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/lnt_format.h"
#include "formats/lnt_preview.h"

namespace {

// Times two ways to get a small picture from one encoded document. documentBytes() builds and
// encodes that document in memory on its first call, and both benchmarks call it ahead of their
// timing loops, so neither figure includes the drawing or the encoding, and no disk is involved.
constexpr int kSide = 4000;
constexpr int kLayerCount = 20;
constexpr int kThumbnailSide = 256;

const std::vector<uint8_t>& documentBytes()
{
    // The static keeps the result for the whole run, including the empty vector left when create()
    // fails: nothing is retried.
    static const std::vector<uint8_t> bytes = [] {
        Document d;
        MemorySink sink;
        if (!d.create(kSide, kSide, false)) return sink.bytes;
        for (int i = 0; i < kLayerCount; ++i) {
            Layer* l = d.appendLayer(false);
            if (!l) break;
            // A ring of ink per layer, wider for the upper ones.
            for (int y = 0; y < kSide; ++y) {
                uint8_t* row = l->plane.row(y);
                for (int x = 0; x < kSide; ++x) {
                    // The squared distance peaks at 8,000,000 in the corner, which fits an int, so
                    // r runs from 0 to 2000. Being quadratic, it makes the bands thinner towards
                    // the edges.
                    const int r =
                        ((x - kSide / 2) * (x - kSide / 2) + (y - kSide / 2) * (y - kSide / 2)) / 4000;
                    // Layer 19 adds 703 and inks remainders below 59, so its first band covers r =
                    // 97 to 155. Inked values stay within 192 to 255.
                    row[x] = (r + i * 37) % 200 < 40 + i ? uint8_t(255 - (r & 63)) : 0;
                }
            }
        }
        writeLnt(sink, d, LntWriteOptions{});
        return sink.bytes;
    }();
    return bytes;
}

void BM_ThumbnailFromStoredPreview(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = documentBytes();
    for (auto _ : state) {
        MemorySource src(bytes.data(), bytes.size());
        Image32 thumb;
        if (!readLntPreviewReduced(src, kThumbnailSide, thumb)) state.SkipWithError("no preview");
        benchmark::DoNotOptimize(thumb.pixels);
    }
}
BENCHMARK(BM_ThumbnailFromStoredPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThumbnailComposedFromTheLayers(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = documentBytes();
    for (auto _ : state) {
        MemorySource src(bytes.data(), bytes.size());
        // Constructing and destroying the document and both images counts towards each iteration's
        // time.
        Document doc;
        Image32 composite, thumb;
        if (!readLnt(src, doc) || !flatten(doc, composite, 0x00ffffff)) state.SkipWithError("read failed");
        int32_t w = 0, h = 0;
        reducedSize(composite.width, composite.height, kThumbnailSide, w, h);
        if (thumb.create(w, h)) thumb.stretchFrom(composite);
        benchmark::DoNotOptimize(thumb.pixels);
    }
}
BENCHMARK(BM_ThumbnailComposedFromTheLayers)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
