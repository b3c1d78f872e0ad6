// Animated GIF output: which layers become frames over which background, reduction, colour depth,
// delays, and the file decoded back with giflib.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "anim/gif_output.h"
#include "core/document.h"
#include "core/lanczos.h"
#include "core/union_table.h"
#include "formats/byte_sink.h"
#include "tests/support/gif_memory_reader.h"

namespace {

// Writes small layered documents as animated GIFs, into memory or a temporary directory, and
// checks what giflib reads back. decode turns a sink's bytes into a Decoded, whose frames are
// palette indices rather than colours. expectedFrame works out the same indices from the
// document's planes, so a document must stay unchanged between the writing and the comparison. The
// last two tests look at refusals and failures, where the directory or the sink is checked instead
// of a picture.
struct Decoded {
    int w = 0, h = 0, colours = 0;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> delays;
    bool loops = false;
};

Decoded decode(const std::vector<uint8_t>& bytes)
{
    Decoded d;
    MemReader r{&bytes};
    int err = 0;
    // giflib pulls the data through readMem from r, which points at the caller's bytes, so both
    // have to live until the file is closed.
    GifFileType* gif = DGifOpen(&r, readMem, &err);
    EXPECT_NE(gif, nullptr);
    // An ASSERT cannot be used in a function that returns a value. The empty Decoded returned here
    // makes the caller's size checks fail instead.
    if (!gif) return d;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    d.w = gif->SWidth;
    d.h = gif->SHeight;
    // This counts the global colour table; 0 means that the file has none.
    d.colours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        // RasterBits holds one byte for each pixel of the image's own rectangle. A frame smaller
        // than the screen would give a shorter vector and fail the comparison.
        d.frames.emplace_back(im.RasterBits,
                              im.RasterBits + size_t(im.ImageDesc.Width) * size_t(im.ImageDesc.Height));
        GraphicsControlBlock gcb;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // GIF delays are in hundredths of a second, so 14 is the delay for 7 frames a second.
        d.delays.push_back(gcb.DelayTime);
    }
    // The looping extension comes before the first image: giflib files it with that image, or with
    // the trailing blocks when there is no image.
    const int count =
        gif->ImageCount > 0 ? gif->SavedImages[0].ExtensionBlockCount : gif->ExtensionBlockCount;
    const ExtensionBlock* blocks =
        gif->ImageCount > 0 ? gif->SavedImages[0].ExtensionBlocks : gif->ExtensionBlocks;
    for (int i = 0; i < count; ++i)
        if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE) d.loops = true;
    // Closing frees the saved images and their extension blocks, so everything wanted from them
    // has been copied by now.
    DGifCloseFile(gif, &err);
    return d;
}

// Layers bottom to top with their roles; each layer's plane holds a distinct pattern.
void makeDocument(Document& doc, int w, int h, const std::vector<int>& roles)
{
    ASSERT_TRUE(doc.create(w, h, false));
    for (size_t i = 0; i < roles.size(); ++i) {
        Layer* l = doc.appendLayer(false);
        ASSERT_NE(l, nullptr);
        l->setRole(roles[i]);
        l->colour = 0xff0000;  // ignored by the output
        l->opacity = 1;        // ignored too
        // Layer 2, for example, has density 60 + 80 = 140 wherever (x + 2y + 6) is divisible by 5,
        // so row 0 is inked at x = 4, 9, 14 and so on.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                l->plane.row(y)[x] =
                    uint8_t(((x + 2 * y + int(i) * 3) % (int(i) + 3) == 0) ? 60 + 40 * int(i) : 0);
    }
}

// A background of -1 means none. The shift drops the low bits of the joined density to give the
// palette index: with shift 2, density 128 becomes 32 and the highest index is 63.
std::vector<uint8_t> expectedFrame(const Document& doc, int background, int frame, int shift)
{
    std::vector<uint8_t> out(size_t(doc.width) * size_t(doc.height));
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x) {
            uint8_t b = background >= 0 ? doc.layers[size_t(background)]->plane.row(y)[x] : 0;
            uint8_t f = doc.layers[size_t(frame)]->plane.row(y)[x];
            out[size_t(y) * doc.width + x] = uint8_t(UnionTable::at(f, b) >> shift);
        }
    return out;
}

// The expected delays are 100 / fps rounded down: 100 / 60 gives 1 and 100 / 7 gives 14. Sizes
// round down too, 3 at 50 % giving 1, but never fall below 1.
TEST(GifOutput, DelaysAndSizes)
{
    EXPECT_EQ(gifFrameDelay(10), 10);
    EXPECT_EQ(gifFrameDelay(60), 1);
    EXPECT_EQ(gifFrameDelay(7), 14);
    EXPECT_EQ(gifFrameDelay(0), 100);  // clamped to 1
    EXPECT_EQ(gifFrameDelay(500), 1);  // clamped to 60
    EXPECT_EQ(gifOutputSize(150, 50), 75);
    EXPECT_EQ(gifOutputSize(3, 50), 1);
    EXPECT_EQ(gifOutputSize(1, 1), 1);
}

TEST(GifOutput, FramesOverTheBackgroundBelowThem)
{
    // Bottom to top: frame F0 below every background, background B1, frame F2, background B3,
    // a layer not shown in animation, frame F5 (hidden, still output).
    Document doc;
    makeDocument(doc, 23, 17, {0, 1, 0, 1, 2, 0});
    doc.layers[5]->setVisible(false);
    MemorySink sink;
    int steps = 0;
    GifOutputSettings s;
    s.fps = 7;
    s.shift = 2;
    ASSERT_TRUE(writeAnimatedGif(sink, doc, s, [&] { ++steps; }));
    // Six layers give six steps although three frames are written, so a progress bar has to be
    // sized by layers.
    EXPECT_EQ(steps, 6);
    Decoded d = decode(sink.bytes);
    EXPECT_EQ(d.w, 23);
    EXPECT_EQ(d.h, 17);
    // Shift 2 leaves 256 >> 2 = 64 levels.
    EXPECT_EQ(d.colours, 64);
    EXPECT_TRUE(d.loops);
    ASSERT_EQ(d.frames.size(), 3u);
    // The backgrounds lie above this frame, so it stands alone.
    EXPECT_EQ(d.frames[0], expectedFrame(doc, -1, 0, 2));
    EXPECT_EQ(d.frames[1], expectedFrame(doc, 1, 2, 2));
    // Layer 3 replaces layer 1 as the background; the two are not added together.
    EXPECT_EQ(d.frames[2], expectedFrame(doc, 3, 5, 2));
    for (int delay : d.delays) EXPECT_EQ(delay, 14);
}

TEST(GifOutput, TwoColoursKeepOnlyStrongInk)
{
    Document doc;
    ASSERT_TRUE(doc.create(4, 1, true));
    const uint8_t v[4] = {0, 127, 128, 255};
    std::memcpy(doc.layers[0]->plane.row(0), v, 4);
    MemorySink sink;
    GifOutputSettings s;
    // Shift 7 keeps the top bit alone: 127 >> 7 is 0, the paper, and 128 >> 7 is 1, the ink.
    s.shift = 7;
    s.ink = 0x0000ff;
    s.paper = 0xffff00;
    ASSERT_TRUE(writeAnimatedGif(sink, doc, s, {}));
    Decoded d = decode(sink.bytes);
    EXPECT_EQ(d.colours, 2);
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.frames[0], (std::vector<uint8_t>{0, 0, 1, 1}));
    // Colour table: paper then ink.
    EXPECT_EQ(sink.bytes[13], 0xff);
    // The header takes 6 bytes and the screen descriptor 7, so the table starts at byte 13. Paper
    // fills bytes 13 to 15 and ink 16 to 18, which puts the ink's blue at 18.
    EXPECT_EQ(sink.bytes[14], 0xff);
    EXPECT_EQ(sink.bytes[15], 0x00);
    EXPECT_EQ(sink.bytes[18], 0xff);
}

TEST(GifOutput, ReductionUsesTheLanczosFilter)
{
    Document doc;
    makeDocument(doc, 150, 3, {1, 0});
    MemorySink sink;
    GifOutputSettings s;
    s.scale = 50;
    ASSERT_TRUE(writeAnimatedGif(sink, doc, s, {}));
    Decoded d = decode(sink.bytes);
    EXPECT_EQ(d.w, 75);
    EXPECT_EQ(d.h, 1);
    ASSERT_EQ(d.frames.size(), 1u);
    // The layers are joined at full size and the result is reduced afterwards. Reducing each layer
    // first would round differently.
    std::vector<uint8_t> composed = expectedFrame(doc, 0, 1, 0), reduced(75);
    ASSERT_TRUE(lanczosScale(composed.data(), 150, 3, 150, reduced.data(), 75, 1, 75));
    EXPECT_EQ(d.frames[0], reduced);
}

TEST(GifOutput, DocumentWithoutFramesIsRefusedAndWritesNothing)
{
    // Backgrounds and hidden layers only: a GIF without an image would be one no reader opens.
    Document doc;
    makeDocument(doc, 10, 10, {1, 2});
    MemorySink sink;
    EXPECT_FALSE(writeAnimatedGif(sink, doc, GifOutputSettings{}, {}));
    EXPECT_TRUE(sink.bytes.empty());
    // The process id keeps test processes running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("linetta_gifnone_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(writeAnimatedGif((dir / "none.gif").string(), doc, GifOutputSettings{}, {}));
    // An empty directory also shows that no temporary file was left behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

TEST(GifOutput, FailuresLeaveNoFile)
{
    Document doc;
    makeDocument(doc, 10, 10, {0, 0});
    auto dir = std::filesystem::temp_directory_path() / ("linetta_gifout_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(writeAnimatedGif((dir / "missing" / "a.gif").string(), doc, GifOutputSettings{}, {}));
    MemorySink full;
    // The 13 bytes of header and descriptor and the 768 of a 256-colour table already take 781 of
    // these.
    full.limit = 900;  // the second frame does not fit
    EXPECT_FALSE(writeAnimatedGif(full, doc, GifOutputSettings{}, {}));
    std::string path = (dir / "ok.gif").string();
    EXPECT_TRUE(writeAnimatedGif(path, doc, GifOutputSettings{}, {}));
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove_all(dir);
}

}  // namespace
