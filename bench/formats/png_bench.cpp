// PNG write and read of a 4000 × 4000 RGB picture at level 6, filter none, against libpng in the
// same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <png.h>
#include <vector>

#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"

namespace {

constexpr uint32_t kSize = 4000;

// A composite-like picture: flat paper, soft gradients and line work, far more than 256 colours.
const PngRaster& picture()
{
    static PngRaster r = [] {
        PngRaster p;
        p.allocate(24, kSize, kSize);
        for (uint32_t y = 0; y < kSize; ++y) {
            uint8_t* d = p.row(y) + 1;
            for (uint32_t x = 0; x < kSize; ++x, d += 3) {
                bool ink = ((x + 2 * y) % 97) < 9 || ((x * 3 + y) % 211) < 5;
                if (ink) {
                    d[0] = uint8_t(x * 7);
                    d[1] = uint8_t(y >> 4);
                    d[2] = uint8_t((x + y) >> 5);
                } else if ((x / 500 + y / 500) & 1) {
                    d[0] = uint8_t(200 + (x >> 8));
                    d[1] = uint8_t(180 + (y >> 8));
                    d[2] = 160;
                } else {
                    d[0] = d[1] = d[2] = 255;
                }
            }
        }
        return p;
    }();
    return r;
}

const std::vector<uint8_t>& encoded()
{
    static std::vector<uint8_t> bytes = [] {
        MemorySink s;
        writePngRaster(s, picture(), 6);
        return s.bytes;
    }();
    return bytes;
}

void rates(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 3);
}

void BM_PngWriteOwn(benchmark::State& state)
{
    encoded();  // builds the picture and a first encoding outside the timing
    size_t size = 0;
    for (auto _ : state) {
        MemorySink s;
        s.bytes.reserve(encoded().size() + 4096);
        benchmark::DoNotOptimize(writePngRaster(s, picture(), 6, int(state.range(0))));
        size = s.bytes.size();
    }
    state.counters["file_MB"] = double(size) / 1e6;
    rates(state);
}
// Argument: threads (1 = one deflate stream through a 32 KiB buffer, as libpng does it).
BENCHMARK(BM_PngWriteOwn)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void pngWrite(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void pngFlush(png_structp) {}

void BM_PngWriteLibpng(benchmark::State& state)
{
    const PngRaster& p = picture();
    encoded();
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        out.reserve(encoded().size() + 4096);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            png_destroy_write_struct(&png, &info);
            break;
        }
        png_set_write_fn(png, &out, pngWrite, pngFlush);
        png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_set_compression_level(png, 6);
        png_write_info(png, info);
        for (uint32_t y = 0; y < kSize; ++y) png_write_row(png, const_cast<png_bytep>(p.row(y) + 1));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        size = out.size();
    }
    state.counters["file_MB"] = double(size) / 1e6;
    rates(state);
}
BENCHMARK(BM_PngWriteLibpng)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PngReadOwn(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = encoded();
    for (auto _ : state) {
        MemorySource src(bytes.data(), bytes.size());
        PngRaster r;
        if (!readPngRaster(src, r)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.pixels.get());
    }
    rates(state);
}
BENCHMARK(BM_PngReadOwn)->Unit(benchmark::kMillisecond)->Iterations(5);

// Our reader followed by the conversion into 32-bit pixels, as the picture loader does it.
void BM_PngReadOwnToPixels(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = encoded();
    std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
    for (auto _ : state) {
        MemorySource src(bytes.data(), bytes.size());
        PngRaster r;
        if (!readPngRaster(src, r)) state.SkipWithError("read failed");
        pngRasterToBgra(r, px.data());
        benchmark::DoNotOptimize(px.data());
    }
    rates(state);
}
BENCHMARK(BM_PngReadOwnToPixels)->Unit(benchmark::kMillisecond)->Iterations(5);

struct MemRead {
    const uint8_t* p;
    size_t left;
};
void pngRead(png_structp png, png_bytep data, png_size_t n)
{
    auto* in = static_cast<MemRead*>(png_get_io_ptr(png));
    if (n > in->left) png_error(png, "short");
    std::memcpy(data, in->p, n);
    in->p += n;
    in->left -= n;
}

void BM_PngReadLibpng(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = encoded();
    for (auto _ : state) {
        // Like our reader, every read makes a fresh buffer for the picture.
        std::unique_ptr<uint8_t[]> rows(new uint8_t[size_t(kSize) * kSize * 3]);
        MemRead in{bytes.data(), bytes.size()};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            png_destroy_read_struct(&png, &info, nullptr);
            break;
        }
        png_set_read_fn(png, &in, pngRead);
        png_read_info(png, info);
        for (uint32_t y = 0; y < kSize; ++y) png_read_row(png, rows.get() + size_t(y) * kSize * 3, nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(rows.get());
    }
    rates(state);
}
BENCHMARK(BM_PngReadLibpng)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
