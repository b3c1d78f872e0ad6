// zlib against libdeflate at the same level on one half-inked 4000 x 4000 layer (the kind the
// document benchmarks save), both on one thread, with the compressed size as a counter.
#include <benchmark/benchmark.h>

#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

// Compresses one generated byte plane with both libraries and reports throughput and the size of
// the last result. layer() builds the plane on first use, and each benchmark fetches it and sizes
// its output for the worst case before the loop, so neither is timed. Both calls write the zlib
// format, which makes the sizes directly comparable.
constexpr int kSize = 4000;

const std::vector<uint8_t>& layer()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(size_t(kSize) * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The pattern repeats every 400 pixels along a row: band 10 gives 120 on the soft
                // edge, bands 20 to 199 give 240 to 255, the rest 0.
                const int band = (x + y * 2 + 97) % 400;
                b[size_t(y) * kSize + x] =
                    band < 200 ? uint8_t(band < 20 ? band * 12 : 255 - ((x ^ y) & 15)) : 0;
            }
        return b;
    }();
    return bytes;
}

void BM_DeflateZlib(benchmark::State& state)
{
    const std::vector<uint8_t>& in = layer();
    std::vector<uint8_t> out(compressBound(uLong(in.size())));
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 reads size as the capacity and overwrites it with the compressed length, so it
        // is set again for each pass.
        size = uLongf(out.size());
        compress2(out.data(), &size, in.data(), uLong(in.size()), int(state.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["output_bytes"] = double(size);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_DeflateLibdeflate(benchmark::State& state)
{
    const std::vector<uint8_t>& in = layer();
    // The level is fixed when the compressor is allocated. One compressor serves all passes, while
    // compress2 sets up its own state in every call.
    libdeflate_compressor* c = libdeflate_alloc_compressor(int(state.range(0)));
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, in.size()));
    size_t size = 0;
    for (auto _ : state) {
        size = libdeflate_zlib_compress(c, in.data(), in.size(), out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_compressor(c);
    state.counters["output_bytes"] = double(size);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

}  // namespace

BENCHMARK(BM_DeflateZlib)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateLibdeflate)->Arg(1)->Arg(6)->Arg(7)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);
