// The full-colour animation files read back by other programs: Pillow for APNG and WebP (frames,
// durations, loop, pixels), ffprobe and ffmpeg for MP4 and WebM (codec, frame count, rate,
// duration, size, and the decoded pixels within the codec's loss).
#include <gtest/gtest.h>

#include <cstring>

#include "media/anim_export.h"
#include "tests/media/anim_test_document.h"
#include "tests/media/tool_readers.h"

namespace {

// Writes one small generated animation in each output format and reads the file back with outside
// tools, so that writer and checker share no code. Still formats go through Pillow and are
// compared pixel by pixel with frames computed from the layer densities; the video formats go
// through ffprobe for their properties and ffmpeg for their pixels, with a noise limit in place of
// equality. A last test walks the raw MP4 bytes to check the order of the boxes.
constexpr int kFrames = 6;
// Both sides are odd on purpose: the still formats must keep 121 x 67, while video has to grow to
// 122 x 68.
constexpr int kW = 121, kH = 67;

struct StillCase {
    const char* name;
    AnimFormat format;
    const char* file;
    bool transparent;
    // Applies to opaque cases only. Transparent pixels are compared exactly whatever this says, so
    // a transparent case has to use lossless output.
    bool lossless;
    int fps, plays;
    // One frame lasts 1000 / fps: 25 fps gives 40 ms.
    int expectedDuration;  // ms
    const char* pillowFormat;
    const char* expectedLoop;
};

class StillFormats : public ::testing::TestWithParam<StillCase> {};

TEST_P(StillFormats, PillowReadsFramesDurationsLoopAndPixels)
{
    const StillCase& c = GetParam();
    Document doc;
    makeAnimation(doc, kFrames, kW, kH);
    AnimOutputSettings s;
    s.format = c.format;
    s.transparent = c.transparent;
    s.lossless = c.lossless;
    s.fps = c.fps;
    s.plays = c.plays;
    // The three channels of each colour differ, so swapped channels cannot pass the comparison.
    s.ink = 0x203080;
    s.paper = 0xfff0e0;
    TempDir dir;
    const std::string path = dir.file(c.file);
    int steps = 0;
    ASSERT_EQ(writeAnimationFile(path, doc, s, [&] { ++steps; }), AnimStatus::Done);
    // The progress callback has to run exactly once per frame.
    EXPECT_EQ(steps, kFrames);
    PillowAnimation a;
    ASSERT_TRUE(readWithPillow(path, dir, a));
    EXPECT_EQ(a.format, c.pillowFormat);
    EXPECT_EQ(a.frames, kFrames);
    EXPECT_EQ(a.width, kW);
    EXPECT_EQ(a.height, kH);
    EXPECT_EQ(a.loop, c.expectedLoop);
    // A fatal check, like the one on the pixel buffers below, because the loops that follow rely
    // on these counts.
    ASSERT_EQ(a.durations.size(), size_t(kFrames));
    for (int d : a.durations) EXPECT_NEAR(d, c.expectedDuration, 1);
    ASSERT_EQ(a.rgba.size(), size_t(kFrames));
    for (int n = 0; n < kFrames; ++n) {
        ASSERT_EQ(a.rgba[size_t(n)].size(), size_t(kW) * kH * 4);
        const std::vector<uint8_t> rgb = expectedRgb(doc, n, s.ink, s.paper, kW, kH);
        std::vector<uint8_t> got(rgb.size()), want(rgb.size());
        // Pixels are in row order: p = 122 is x = 1, y = 1.
        for (size_t p = 0; p < size_t(kW) * kH; ++p) {
            const uint8_t* px = &a.rgba[size_t(n)][p * 4];
            const int x = int(p % kW), y = int(p / kW);
            if (c.transparent) {
                // The line colour with the density as alpha; colour under full transparency is free.
                const uint8_t d = expectedDensity(doc, n, x, y);
                ASSERT_EQ(px[3], d) << "frame " << n << " at " << x << "," << y;
                if (d > 0) {
                    // The ink must come back unscaled even where alpha is low, so colour
                    // premultiplied by alpha would fail here.
                    ASSERT_EQ(std::memcmp(px, "\x20\x30\x80", 3), 0) << "frame " << n;
                }
                continue;
            }
            ASSERT_EQ(px[3], 255);
            std::memcpy(&got[p * 3], px, 3);
        }
        // The transparent branch never fills got, so there is nothing left to compare.
        if (c.transparent) continue;
        if (c.lossless) {
            EXPECT_EQ(got, rgb) << "frame " << n;
        } else {
            // 30 dB allows a mean squared error of about 65 per channel value (255 * 255 / 1000).
            EXPECT_GE(psnr(rgb, got), 30.0) << "frame " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StillFormats,
    ::testing::Values(
        StillCase{"Apng", AnimFormat::Apng, "a.png", false, true, 10, 0, 100, "PNG", "0"},
        StillCase{"ApngAlphaTwice", AnimFormat::Apng, "a.apng", true, true, 25, 2, 40, "PNG", "2"},
        StillCase{"WebPLossless", AnimFormat::WebP, "a.webp", false, true, 10, 0, 100, "WEBP", "0"},
        StillCase{"WebPAlphaOnce", AnimFormat::WebP, "b.webp", true, true, 20, 1, 50, "WEBP", "1"},
        StillCase{"WebPLossy", AnimFormat::WebP, "c.webp", false, false, 10, 0, 100, "WEBP", "0"}),
    [](const ::testing::TestParamInfo<StillCase>& i) { return std::string(i.param.name); });

struct VideoCase {
    const char* name;
    AnimFormat format;
    const char* file;
    const char* codec;
    int fps;
};

class VideoFormats : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoFormats, FfprobeAndFfmpegReadTheFrames)
{
    const VideoCase& c = GetParam();
    Document doc;
    makeAnimation(doc, kFrames, kW, kH);
    AnimOutputSettings s;
    s.format = c.format;
    s.fps = c.fps;
    s.transparent = true;  // no alpha in video: the background colour is composited
    TempDir dir;
    const std::string path = dir.file(c.file);
    ASSERT_EQ(writeAnimationFile(path, doc, s, {}), AnimStatus::Done);
    auto probe = probeVideo(path);
    EXPECT_EQ(probe["codec_name"], c.codec);
    EXPECT_EQ(probe["pix_fmt"], "yuv420p");
    // Padded, never cropped, to even sides.
    EXPECT_EQ(probe["width"], std::to_string(kW + 1));
    EXPECT_EQ(probe["height"], std::to_string(kH + 1));
    EXPECT_EQ(probe["nb_read_frames"], std::to_string(kFrames));
    EXPECT_EQ(probe["r_frame_rate"], std::to_string(c.fps) + "/1");
    EXPECT_EQ(probe["avg_frame_rate"], std::to_string(c.fps) + "/1");
    // Half a frame of tolerance: at 12 fps, 0.5 s give or take about 0.042 s, so one frame too
    // many or too few fails.
    EXPECT_NEAR(std::stod(probe["duration"]), double(kFrames) / c.fps, 0.5 / c.fps);

    // One padded RGB frame: 122 x 68 x 3 = 24888 bytes.
    const size_t frameBytes = size_t(kW + 1) * (kH + 1) * 3;
    const auto decoded = decodeVideo(path, dir, frameBytes);
    ASSERT_EQ(decoded.size(), size_t(kFrames));
    for (int n = 0; n < kFrames; ++n)
        EXPECT_GE(psnr(expectedRgb(doc, n, s.ink, s.paper, kW + 1, kH + 1), decoded[size_t(n)]), 40.0)
            << "frame " << n;
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoFormats,
                         ::testing::Values(VideoCase{"Mp4", AnimFormat::Mp4, "a.mp4", "h264", 12},
                                           VideoCase{"WebM", AnimFormat::WebM, "a.webm", "vp9", 24}),
                         [](const ::testing::TestParamInfo<VideoCase>& i) {
                             // Becomes part of the test's name, so each must be unique and hold
                             // only letters and digits.
                             return std::string(i.param.name);
                         });

// The top-level boxes of an MP4 file in order.
std::vector<std::string> mp4Boxes(const std::string& bytes)
{
    std::vector<std::string> boxes;
    // Stops when fewer than the 8 bytes of a box header (size, then type) remain.
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const auto b = [&](size_t i) { return uint64_t(uint8_t(bytes[at + i])); };
        // The size is big-endian and counts the header itself, so adding it to the box's start
        // gives the next box.
        uint64_t size = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
        boxes.push_back(bytes.substr(at + 4, 4));
        // A size of 1 means the real size is in the 8 bytes after the type.
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | b(size_t(i));
        }
        // Size 0 marks a box that runs to the end of the file, and would keep the loop in place.
        // The box is already listed by now, so a final one of this kind still counts.
        if (size < 8) break;
        at += size_t(size);
    }
    return boxes;
}

TEST(VideoOutput, Mp4HasItsIndexBeforeTheFrames)
{
    Document doc;
    makeAnimation(doc, kFrames, kW, kH);
    AnimOutputSettings s;
    s.format = AnimFormat::Mp4;
    TempDir dir;
    ASSERT_EQ(writeAnimationFile(dir.file("f.mp4"), doc, s, {}), AnimStatus::Done);
    const auto boxes = mp4Boxes(readBytes(dir.file("f.mp4")));
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    // Both must be found first: a missing mdat would sit at end() and let the order check pass.
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    // With the index first, a player can start before it has the whole file.
    EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());
}

}  // namespace
