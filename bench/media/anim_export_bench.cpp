// The full-colour animation outputs against the command-line encoders on the same frames: 100
// frame layers of 1000 x 1000 line art over one background. Linetta's figure is the whole export
// (frames composed from the document, encoded, written); the others encode a numbered PNG sequence
// written beforehand by the sequential output, with the same codec settings. Each run reports the
// file size in output_bytes. The encoders use every processor of the machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "anim/sequence_output.h"
#include "core/document.h"
#include "media/anim_export.h"

namespace {

constexpr int kSide = 1000;
constexpr int kFrames = 100;
constexpr int kFps = 10;

// A soft-edged disc of ink.
void disc(DensityPlane& p, double cx, double cy, double r)
{
    for (int y = std::max(0, int(cy - r - 2)); y < std::min(p.height, int(cy + r + 2)); ++y)
        for (int x = std::max(0, int(cx - r - 2)); x < std::min(p.width, int(cx + r + 2)); ++x) {
            const double d = std::hypot(x - cx, y - cy) - r;
            const int v = d <= -1 ? 255 : d >= 1 ? 0 : int(255 * (1 - d) / 2);
            p.row(y)[x] = uint8_t(std::max<int>(p.row(y)[x], v));
        }
}

// Strokes along a circle of radius r around (cx, cy), 3 pixels thick.
void ring(DensityPlane& p, double cx, double cy, double r)
{
    for (int k = 0; k < int(r * 4); ++k) {
        const double a = k * 3.14159265 * 2 / (r * 4);
        disc(p, cx + r * std::cos(a), cy + r * std::sin(a), 1.5);
    }
}

// A grid background and, per frame, a figure that moves and turns: rings, a bouncing ball and a
// stroke swinging round, as a line-art animation changes a part of the picture from frame to frame.
Document& animation()
{
    static std::unique_ptr<Document> doc = [] {
        auto d = std::make_unique<Document>();
        if (!d->create(kSide, kSide, false)) return d;
        Layer* bg = d->appendLayer(false);
        bg->setRole(LayerRoleBackground);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) bg->plane.row(y)[x] = (x % 200 < 2 || y % 200 < 2) ? 90 : 0;
        for (int i = 0; i < kFrames; ++i) {
            Layer* l = d->appendLayer(false);
            if (!l) break;
            l->colour = 0;
            const double t = i / double(kFrames);
            const double cx = 200 + 600 * t, cy = 500 + 250 * std::sin(t * 6.283 * 2);
            ring(l->plane, cx, cy, 120);
            ring(l->plane, cx, cy, 60 + 20 * std::sin(t * 20));
            disc(l->plane, cx + 150 * std::cos(t * 30), cy + 150 * std::sin(t * 30), 25);
            for (int k = 0; k < 300; ++k)
                disc(l->plane, 500 + k * std::cos(t * 6.283), 150 + k * 0.3 * std::sin(t * 6.283), 2);
        }
        return d;
    }();
    return *doc;
}

// A folder for the files of the run, removed at exit.
struct WorkFolder {
    std::string path;
    WorkFolder()
        : path((std::filesystem::temp_directory_path() / ("linetta_anim_bench_" + std::to_string(::getpid())))
                   .string())
    {
        std::filesystem::create_directories(path);
    }
    ~WorkFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string& workFolder()
{
    static const WorkFolder folder;
    return folder.path;
}

// The numbered PNG sequence of the composed frames, written once: seq0.png .. seq99.png.
const std::string& sequence()
{
    static const std::string pattern = [] {
        SequenceOutputSettings s;
        s.dir = workFolder();
        s.prefix = "seq";
        s.format = SequencePng8;
        s.type = SequenceComposed;
        writeLayerSequence(animation(), s, {});
        return workFolder() + "/seq%d.png";
    }();
    return pattern;
}

std::string threads()
{
    return std::to_string(std::max(1u, std::thread::hardware_concurrency()));
}

void reportSize(benchmark::State& state, const std::string& path)
{
    std::error_code ec;
    state.counters["output_bytes"] = double(std::filesystem::file_size(path, ec));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void exportAs(benchmark::State& state, AnimFormat format, const std::string& name)
{
    Document& doc = animation();
    AnimOutputSettings s;
    s.format = format;
    s.fps = kFps;
    const std::string path = workFolder() + "/" + name;
    for (auto _ : state)
        if (writeAnimationFile(path, doc, s, {}) != AnimStatus::Done) state.SkipWithError("export failed");
    reportSize(state, path);
}

void command(benchmark::State& state, const std::string& cmd, const std::string& out)
{
    sequence();
    for (auto _ : state)
        if (std::system((cmd + " > /dev/null 2>&1").c_str()) != 0)
            state.SkipWithError(("failed: " + cmd).c_str());
    reportSize(state, out);
}

std::string ffmpeg(const std::string& args, const std::string& out)
{
    return "ffmpeg -y -v error -framerate " + std::to_string(kFps) + " -i " + sequence() + " " + args + " " +
           out;
}

void BM_LinettaApng(benchmark::State& state)
{
    exportAs(state, AnimFormat::Apng, "linetta.png");
}
void BM_FfmpegApng(benchmark::State& state)
{
    const std::string out = workFolder() + "/ffmpeg.apng";
    command(state, ffmpeg("-plays 0 -pred mixed -f apng", out), out);
}
void BM_LinettaWebP(benchmark::State& state)
{
    exportAs(state, AnimFormat::WebP, "linetta.webp");
}
void BM_Img2webp(benchmark::State& state)
{
    const std::string out = workFolder() + "/img2webp.webp";
    std::string cmd = "img2webp -loop 0 -lossless -q 75 -m 4 -d " + std::to_string(1000 / kFps);
    for (int i = 0; i < kFrames; ++i) cmd += " " + workFolder() + "/seq" + std::to_string(i) + ".png";
    command(state, cmd + " -o " + out, out);
}
void BM_FfmpegWebP(benchmark::State& state)
{
    const std::string out = workFolder() + "/ffmpeg.webp";
    command(state, ffmpeg("-c:v libwebp_anim -lossless 1 -q:v 75 -compression_level 4 -loop 0", out), out);
}
void BM_LinettaMp4(benchmark::State& state)
{
    exportAs(state, AnimFormat::Mp4, "linetta.mp4");
}
void BM_FfmpegMp4(benchmark::State& state)
{
    const std::string out = workFolder() + "/ffmpeg.mp4";
    command(state,
            ffmpeg("-c:v libx264 -preset medium -crf " + std::to_string(kDefaultCrfH264) +
                       " -pix_fmt yuv420p -movflags +faststart -threads 0",
                   out),
            out);
}
void BM_LinettaWebM(benchmark::State& state)
{
    exportAs(state, AnimFormat::WebM, "linetta.webm");
}
void BM_FfmpegWebM(benchmark::State& state)
{
    const std::string out = workFolder() + "/ffmpeg.webm";
    command(state,
            ffmpeg("-c:v libvpx-vp9 -crf " + std::to_string(kDefaultCrfVp9) +
                       " -b:v 0 -deadline good -cpu-used 4 -row-mt 1 -pix_fmt yuv420p -threads " + threads(),
                   out),
            out);
}

BENCHMARK(BM_LinettaApng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FfmpegApng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LinettaWebP)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Img2webp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FfmpegWebP)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LinettaMp4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FfmpegMp4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LinettaWebM)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FfmpegWebM)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
