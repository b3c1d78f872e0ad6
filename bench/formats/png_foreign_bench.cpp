// PNG read of 4000 x 4000 line art (RGB on white paper, RGBA ink on transparent paper) from files
// another program wrote with its usual adaptive row filters, made at the start of the run into a
// temporary folder: by ImageMagick's convert, or by Pillow. Our reader against libpng on the same
// bytes. A tool that is missing skips its benchmarks with a message.
#include <benchmark/benchmark.h>

#include <unistd.h>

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

void BM_PngReadForeignOwn(benchmark::State& state)
{
    const Foreign& f = foreign(Tool(state.range(0)), state.range(1) != 0);
    if (f.bytes.empty()) {
        state.SkipWithError(
            (std::string(kToolNames[state.range(0)]) + " is not available or did not keep the pixels")
                .c_str());
        return;
    }
    for (auto _ : state) {
        MemorySource src(f.bytes.data(), f.bytes.size());
        PngRaster r;
        if (!readPngRaster(src, r)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.pixels.get());
    }
    state.counters["file_MB"] = double(f.bytes.size()) / 1e6;
    state.counters["filtered_rows"] = f.filtered;
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * (state.range(1) ? 4 : 3));
}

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

void BM_PngReadForeignLibpng(benchmark::State& state)
{
    const Foreign& f = foreign(Tool(state.range(0)), state.range(1) != 0);
    if (f.bytes.empty()) {
        state.SkipWithError(
            (std::string(kToolNames[state.range(0)]) + " is not available or did not keep the pixels")
                .c_str());
        return;
    }
    const size_t rowBytes = size_t(kSize) * (state.range(1) ? 4 : 3);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> rows(new uint8_t[rowBytes * kSize]);
        MemRead in{f.bytes.data(), f.bytes.size()};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            png_destroy_read_struct(&png, &info, nullptr);
            break;
        }
        png_set_read_fn(png, &in, pngRead);
        png_read_info(png, info);
        for (uint32_t y = 0; y < kSize; ++y) png_read_row(png, rows.get() + rowBytes * y, nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(rows.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rowBytes) * kSize);
}

// Arguments: the tool, then 0 for RGB or 1 for RGBA.
#define FOREIGN_CASES                   \
    ArgNames({"tool", "alpha"})         \
        ->Args({ImageMagick, 0})        \
        ->Args({ImageMagick, 1})        \
        ->Args({Pillow, 0})             \
        ->Args({Pillow, 1})             \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(5)
BENCHMARK(BM_PngReadForeignOwn)->FOREIGN_CASES;
BENCHMARK(BM_PngReadForeignLibpng)->FOREIGN_CASES;

}  // namespace
