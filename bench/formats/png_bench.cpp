// PNG write and read of a 4000 × 4000 RGB picture at level 6, filter none, against libpng in the
// same run; then reading of files another program wrote with adaptive filters.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <png.h>
#include <string>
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

// Argument of BM_PngWriteLibpng: libpng as it comes (its adaptive row filters, zlib's default level)
// or set to the own writer's choices (no filter, level 6).
constexpr int kLibpngDefaults = 0, kLibpngAsOwn = 1;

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
        if (state.range(0) == kLibpngAsOwn) {
            png_set_filter(png, 0, PNG_FILTER_NONE);
            png_set_compression_level(png, 6);
        }
        png_write_info(png, info);
        for (uint32_t y = 0; y < kSize; ++y) png_write_row(png, const_cast<png_bytep>(p.row(y) + 1));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        size = out.size();
    }
    state.counters["file_MB"] = double(size) / 1e6;
    state.SetLabel(state.range(0) == kLibpngAsOwn ? "filter none, level 6" : "defaults");
    rates(state);
}
BENCHMARK(BM_PngWriteLibpng)
    ->Arg(kLibpngDefaults)
    ->Arg(kLibpngAsOwn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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

// The picture's rows into rows (rowBytes each) with libpng; false when libpng fails.
bool readWithLibpng(const std::vector<uint8_t>& bytes, uint8_t* rows, size_t rowBytes)
{
    MemRead in{bytes.data(), bytes.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, pngRead);
    png_read_info(png, info);
    const uint32_t h = png_get_image_height(png, info);
    for (uint32_t y = 0; y < h; ++y) png_read_row(png, rows + rowBytes * y, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void BM_PngReadLibpng(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = encoded();
    for (auto _ : state) {
        // Like our reader, every read makes a fresh buffer for the picture.
        std::unique_ptr<uint8_t[]> rows(new uint8_t[size_t(kSize) * kSize * 3]);
        if (!readWithLibpng(bytes, rows.get(), size_t(kSize) * 3)) {
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(rows.get());
    }
    rates(state);
}
BENCHMARK(BM_PngReadLibpng)->Unit(benchmark::kMillisecond)->Iterations(5);

// Files written by another program with its usual adaptive row filters, made at the start of the
// run into a temporary folder: 4000 x 4000 line art, RGB on white paper and RGBA ink on
// transparency, by ImageMagick's convert or by Pillow. A tool that is missing skips its
// benchmarks with a message.
enum Tool { ImageMagick, Pillow };
const char* const kToolNames[] = {"ImageMagick convert", "Pillow"};

// Line art: strokes of a few colours with soft edges, over white paper or transparency.
PngRaster lineArt(bool alpha)
{
    PngRaster p;
    p.allocate(alpha ? 32 : 24, kSize, kSize);
    const int bytes = alpha ? 4 : 3;
    for (uint32_t y = 0; y < kSize; ++y) {
        uint8_t* d = p.row(y) + 1;
        for (uint32_t x = 0; x < kSize; ++x, d += bytes) {
            // Distance to the nearest of two families of slanted lines and a set of circles.
            const double a = std::fabs(std::fmod(x + 0.6 * y, 157.0) - 78.5) - 75;
            const double b =
                std::fabs(std::fmod(hypot(double(x % 700) - 350, double(y % 700) - 350), 90.0) - 45) - 43;
            const double ink = std::clamp(1.5 - std::min(std::fabs(a), std::fabs(b)), 0.0, 1.0);
            const uint8_t cover = uint8_t(ink * 255 + 0.5);
            const uint8_t colour[3] = {uint8_t(x / 16), 20, uint8_t(y / 16)};
            for (int c = 0; c < 3; ++c)
                d[c] = alpha ? (cover ? colour[c] : 0) : uint8_t(255 - (255 - colour[c]) * cover / 255);
            if (alpha) d[3] = cover;
        }
    }
    return p;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Foreign {
    std::vector<uint8_t> bytes;  // empty when the tool is missing, failed or changed the pixels
    int filtered = 0;            // rows stored with a filter other than none
};

// The file of the tool for the picture, made on first use.
const Foreign& foreign(Tool tool, bool alpha)
{
    static Foreign files[2][2];
    static bool made[2][2] = {};
    Foreign& f = files[tool][alpha];
    if (made[tool][alpha]) return f;
    made[tool][alpha] = true;
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("linetta_png_foreign_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);
    const std::string in = dir + "/in.png", out = dir + "/out.png";
    {
        MemorySink s;
        writePngRaster(s, lineArt(alpha), 1);
        std::ofstream o(in, std::ios::binary);
        o.write(reinterpret_cast<const char*>(s.bytes.data()), std::streamsize(s.bytes.size()));
    }
    const std::string command =
        tool == ImageMagick
            ? "convert '" + in + "' " + (alpha ? "png32:'" : "png24:'") + out + "'"
            : "/usr/bin/python3 -c \"from PIL import Image; Image.open('" + in + "').save('" + out + "')\"";
    if (std::system((command + " 2>/dev/null").c_str()) == 0) f.bytes = readFile(out);
    std::filesystem::remove_all(dir);
    // The tool must have kept the pixels (and their form), or the figures compare nothing.
    MemorySource src(f.bytes.data(), f.bytes.size());
    PngRaster back;
    const PngRaster want = lineArt(alpha);
    if (f.bytes.empty() || !readPngRaster(src, back) || back.bitsPerPixel != want.bitsPerPixel) {
        f.bytes.clear();
        return f;
    }
    for (uint32_t y = 0; y < kSize; ++y)
        if (std::memcmp(back.row(y) + 1, want.row(y) + 1, size_t(want.rowBytes - 1)) != 0) f.bytes.clear();
    for (uint32_t y = 0; y < kSize; ++y) f.filtered += back.row(y)[0] != 0;
    return f;
}

// The file of the benchmark's tool and form, or null (and the benchmark skipped) without it.
const Foreign* foreignOrSkip(benchmark::State& state)
{
    const Foreign& f = foreign(Tool(state.range(0)), state.range(1) != 0);
    if (!f.bytes.empty()) return &f;
    state.SkipWithError(
        (std::string(kToolNames[state.range(0)]) + " is not available or did not keep the pixels").c_str());
    return nullptr;
}

int64_t foreignBytes(const benchmark::State& state)
{
    return int64_t(kSize) * kSize * (state.range(1) ? 4 : 3);
}

void BM_PngReadForeignOwn(benchmark::State& state)
{
    const Foreign* f = foreignOrSkip(state);
    if (!f) return;
    for (auto _ : state) {
        MemorySource src(f->bytes.data(), f->bytes.size());
        PngRaster r;
        if (!readPngRaster(src, r)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.pixels.get());
    }
    state.counters["file_MB"] = double(f->bytes.size()) / 1e6;
    state.counters["filtered_rows"] = f->filtered;
    state.SetBytesProcessed(int64_t(state.iterations()) * foreignBytes(state));
}

void BM_PngReadForeignLibpng(benchmark::State& state)
{
    const Foreign* f = foreignOrSkip(state);
    if (!f) return;
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> rows(new uint8_t[size_t(foreignBytes(state))]);
        if (!readWithLibpng(f->bytes, rows.get(), size_t(foreignBytes(state) / kSize))) {
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(rows.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * foreignBytes(state));
}

// Arguments: the tool, then 0 for RGB or 1 for RGBA.
void foreignCases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"tool", "alpha"})
        ->Args({ImageMagick, 0})
        ->Args({ImageMagick, 1})
        ->Args({Pillow, 0})
        ->Args({Pillow, 1})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}
BENCHMARK(BM_PngReadForeignOwn)->Apply(foreignCases);
BENCHMARK(BM_PngReadForeignLibpng)->Apply(foreignCases);

}  // namespace
