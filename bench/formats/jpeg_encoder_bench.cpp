// JPEG encoding of a 4000 x 4000 picture at quality 85: the program's encoder next to libjpeg-turbo
// with the settings it gives by default (integer DCT, 4:2:0 subsampling), both into memory. libjpeg-turbo
// reads the 32-bit pixels as they are (BGRX bytes), as a program holding such pixels would give them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "formats/byte_sink.h"
#include "formats/jpeg_encoder.h"

namespace {

// Encodes one generated picture with both encoders and reports output size, pixels and RGB bytes
// per second. picture() builds the packed 0xRRGGBB pixels on first use, ahead of the timed loops.
// The own encoder gets the array as it is, while the libjpeg benchmark unpacks it row by row
// inside the loop, starting from the last row.
constexpr int kSide = 4000;

// A drawing-like picture: paper with soft coloured strokes and some grain.
const std::vector<uint32_t>& picture()
{
    static std::vector<uint32_t> px = [] {
        std::vector<uint32_t> p(size_t(kSide) * kSide);
        uint32_t seed = 1;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1103515245u + 12345u;
                int band = (x + 2 * y) % 300;
                int ink = band < 40 ? 255 - band * 6 : 0;
                // The top four bits of the generator give grain from 0 to 15; its low bits repeat
                // with short periods. Unsigned overflow simply wraps.
                int grain = int(seed >> 28);
                // Band 10 has ink 195, which gives 104, 53 and 143 before grain. Full ink takes
                // green to -7 and bright grain lifts red to 265, so the channels are clamped
                // before packing or they would spill into each other.
                int r = 250 - ink * 3 / 4 + grain, g = 248 - ink + grain, b = 240 - ink / 2 + grain;
                p[size_t(y) * kSide + x] = uint32_t(std::clamp(r, 0, 255) << 16 | std::clamp(g, 0, 255) << 8 |
                                                    std::clamp(b, 0, 255));
            }
        return p;
    }();
    return px;
}

void BM_JpegEncodeOwn(benchmark::State& state)
{
    const std::vector<uint32_t>& px = picture();
    size_t bytes = 0;
    for (auto _ : state) {
        MemorySink sink;
        sink.bytes.reserve(8 << 20);
        encodeJpeg(JpegSource{px.data(), kSide, kSide}, 85, sink);
        bytes = sink.bytes.size();
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.counters["output_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_JpegEncodeOwn)->Unit(benchmark::kMillisecond);

void BM_JpegEncodeLibjpegTurbo(benchmark::State& state)
{
    const std::vector<uint32_t>& px = picture();
    size_t bytes = 0;
    for (auto _ : state) {
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        jpeg_mem_dest(&c, &out, &outSize);
        c.image_width = kSide;
        c.image_height = kSide;
        c.input_components = 4;
        c.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 85, TRUE);
        jpeg_start_compress(&c, TRUE);
        // The rows in the order the own encoder reads them (bottom first in memory).
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(
                reinterpret_cast<const uint8_t*>(px.data() + size_t(kSide - 1 - c.next_scanline) * kSide));
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        bytes = outSize;
        std::free(out);
    }
    state.counters["output_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_JpegEncodeLibjpegTurbo)->Unit(benchmark::kMillisecond);

}  // namespace
