// The export flattens against the display compose of the same document, and the full recomposite
// of a large document against reading its planes once on every core of the machine (the memory
// bandwidth bound). All three engines run on the machine's thread pool (machinePool(), one thread per
// processor); the counter "threads" says how many that is.
#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <atomic>
#include <memory>
#include <random>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/thread_pool.h"

namespace {

// One document at a time: size and layer count given by the benchmark. Dense ink everywhere (no run
// of 16 empty pixels to skip), the worst case of every blend.
struct DocumentFixture {
    std::unique_ptr<Document> doc;
    int32_t size = 0;
    int layers = 0;

    Document* ensure(int32_t s, int n)
    {
        if (doc && size == s && layers == n) return doc.get();
        doc.reset();
        auto d = std::make_unique<Document>();
        if (!d->create(s, s, true)) return nullptr;
        std::mt19937 rng(3);
        for (int i = 0; i < n; ++i) {
            if (i > 0 && !d->newLayer(false, false)) return nullptr;
            Layer& layer = *d->current;
            layer.colour = rng() & 0xffffff;
            layer.opacity = uint8_t(1 + rng() % 128);
            uint8_t* bytes = layer.plane.data;
            for (size_t k = 0; k < layer.plane.byteSize(); k += 4) {
                const uint32_t r = rng() | 0x01010101u;
                __builtin_memcpy(bytes + k, &r, 4);
            }
        }
        doc = std::move(d);
        size = s;
        layers = n;
        return doc.get();
    }
};

DocumentFixture& fixture()
{
    static DocumentFixture f;
    return f;
}

void setCounters(benchmark::State& state, const Document& doc)
{
    const int64_t pixels = int64_t(doc.width) * doc.height;
    state.SetBytesProcessed(state.iterations() * pixels * int64_t(doc.layers.size() + 4));
    state.counters["layers"] = double(doc.layers.size());
    state.counters["threads"] = machinePool().threads();
}

Document* documentFor(benchmark::State& state)
{
    Document* doc = fixture().ensure(int32_t(state.range(0)), int(state.range(1)));
    if (!doc) state.SkipWithError("out of memory");
    return doc;
}

void BM_DisplayCompose(benchmark::State& state)
{
    Document* doc = documentFor(state);
    if (!doc) return;
    DisplayParams params;
    for (auto _ : state) {
        composeDisplayAll(*doc, params);
        benchmark::DoNotOptimize(doc->composite.pixels);
    }
    setCounters(state, *doc);
}

void BM_Flatten(benchmark::State& state)
{
    Document* doc = documentFor(state);
    if (!doc) return;
    Image32 out;
    for (auto _ : state) {
        flatten(*doc, out, 0x00ffffff);
        benchmark::DoNotOptimize(out.pixels);
    }
    setCounters(state, *doc);
}

void BM_FlattenWithAlpha(benchmark::State& state)
{
    Document* doc = documentFor(state);
    if (!doc) return;
    Image32 out;
    for (auto _ : state) {
        flattenWithAlpha(*doc, out, {});
        benchmark::DoNotOptimize(out.pixels);
    }
    setCounters(state, *doc);
}

// Every plane row read and every composite row written once, in bands on every core: the time
// under which no full recomposite can go. The rows are read through const planes, as the blend reads
// them (the writable row() would mark tiles and write each plane's shared fields from every thread).
void BM_ReadPlanesAllCores(benchmark::State& state)
{
    Document* doc = documentFor(state);
    if (!doc) return;
    std::atomic<uint64_t> sink{0};
    for (auto _ : state) {
        forEachBand(
            Rect{0, 0, doc->width, doc->height}, int64_t(doc->layers.size()) + 1, [&](const Rect& band) {
                __m128i acc = _mm_setzero_si128();
                const __m128i bk = _mm_set1_epi32(0x00ffffff);
                for (int32_t y = band.y; y < band.bottom(); ++y) {
                    uint32_t* row = doc->composite.row(y);
                    for (int32_t x = 0; x + 4 <= doc->width; x += 4)
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), bk);
                    for (const auto& layer : doc->layers) {
                        const DensityPlane& plane = layer->plane;
                        const uint8_t* d = plane.row(y);
                        for (int32_t x = 0; x + 16 <= doc->width; x += 16)
                            acc = _mm_or_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x)));
                    }
                }
                sink += uint64_t(_mm_cvtsi128_si64(acc));
            });
        benchmark::DoNotOptimize(doc->composite.pixels);
    }
    benchmark::DoNotOptimize(sink.load());
    setCounters(state, *doc);
}

}  // namespace

// Grouped by document so that each is built once: 20 layers of 4000 x 4000, then 9000 x 9000.
BENCHMARK(BM_DisplayCompose)->Args({4000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flatten)->Args({4000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlattenWithAlpha)->Args({4000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPlanesAllCores)->Args({4000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();
// 9000 x 9000 with 40 layers (3.2 GB of planes): the full recomposite per layer scales with the
// layer count, and 200 layers (16 GB) do not fit beside the other work of a shared machine.
BENCHMARK(BM_DisplayCompose)->Args({9000, 40})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPlanesAllCores)->Args({9000, 40})->Unit(benchmark::kMillisecond)->UseRealTime();
