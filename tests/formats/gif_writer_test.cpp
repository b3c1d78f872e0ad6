// The GIF writer: byte layout, LZW code stream (read back by giflib and by a code-level reader that
// follows the decoder's rules), sub-block framing, and interoperability with gifsicle.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "formats/byte_sink.h"
#include "formats/gif_writer.h"
#include "tests/support/gif_memory_reader.h"

namespace {

// Decodes with giflib; fails the test on a decoding error.
GifFileType* decode(const std::vector<uint8_t>& bytes, MemReader& reader)
{
    reader.data = &bytes;
    int err = 0;
    GifFileType* gif = DGifOpen(&reader, readMem, &err);
    EXPECT_NE(gif, nullptr) << err;
    if (!gif) return nullptr;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << gif->Error;
    return gif;
}

// The data sub-blocks of one image, from the minimum code size byte at pos; pos moves past the
// terminator. Returns the concatenated data and the sizes of the blocks.
std::vector<uint8_t> subBlocks(const std::vector<uint8_t>& f, size_t& pos, std::vector<int>& sizes)
{
    std::vector<uint8_t> data;
    while (pos < f.size()) {
        int n = f[pos++];
        sizes.push_back(n);
        if (n == 0) break;
        data.insert(data.end(), f.begin() + long(pos), f.begin() + long(pos + size_t(n)));
        pos += size_t(n);
    }
    return data;
}

// Reads a code stream the way a decoder does and returns the codes; the decoder adds one entry per
// code after the first one following a clear and widens its codes when its next entry reaches the
// current limit.
std::vector<unsigned> readCodes(const std::vector<uint8_t>& data, int m)
{
    std::vector<unsigned> codes;
    const unsigned clear = 1u << m, end = clear + 1;
    int size = m + 1;
    unsigned next = clear + 2;
    bool first = true;
    size_t bitpos = 0;
    while (bitpos + size_t(size) <= data.size() * 8) {
        unsigned code = 0;
        for (int b = 0; b < size; ++b, ++bitpos)
            code |= unsigned((data[bitpos >> 3] >> (bitpos & 7)) & 1) << b;
        codes.push_back(code);
        if (code == end) break;
        if (code == clear) {
            size = m + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        if (!first && next < 4096) ++next;
        first = false;
        if (next == (1u << size) && size < 12) ++size;
    }
    return codes;
}

// The endless looping extension, which follows the global colour table.
const uint8_t kLoop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                         'E',  '2',  '.', '0', 3,   1,   0,   0,   0};

std::vector<uint8_t> oneFrameGif(const std::vector<uint8_t>& idx, int w, int h, int shift, int delay = 10)
{
    MemorySink sink;
    GifLzwEncoder lzw;
    EXPECT_TRUE(gifBegin(sink, w, h, shift, 0x000000, 0xFFFFFF));
    EXPECT_TRUE(gifFrame(sink, lzw, idx.data(), w, h, delay, shift));
    EXPECT_TRUE(gifEnd(sink));
    return sink.bytes;
}

// A file of `frames` frames whose index i of frame f is index(i, f), black on white.
bool writeFileAnimation(const std::string& path, int w, int h, int shift, int frames, int delay,
                        const std::function<size_t(size_t i, int f)>& index)
{
    FileSink file;
    GifLzwEncoder lzw;
    if (!file.open(path) || !gifBegin(file, w, h, shift, 0x000000, 0xFFFFFF)) return false;
    std::vector<uint8_t> idx(size_t(w) * size_t(h));
    for (int f = 0; f < frames; ++f) {
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint8_t(index(i, f));
        if (!gifFrame(file, lzw, idx.data(), w, h, delay, shift)) return false;
    }
    return gifEnd(file) && file.commit();
}

TEST(GifWriter, HeaderAndColourTableByShift)
{
    struct Case {
        int shift;
        uint8_t packed;
        int entries;
    } cases[] = {{0, 0xF7, 256}, {3, 0xC4, 32}, {7, 0x80, 2}};
    for (const Case& c : cases) {
        MemorySink sink;
        ASSERT_TRUE(gifBegin(sink, 300, 2, c.shift, 0x102030, 0xF0E0D0));
        const std::vector<uint8_t>& f = sink.bytes;
        const size_t table = 13 + size_t(c.entries) * 3;
        ASSERT_EQ(f.size(), table + sizeof kLoop);
        EXPECT_EQ(0, std::memcmp(&f[table], kLoop, sizeof kLoop));
        EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF89a");
        EXPECT_EQ(f[6] | f[7] << 8, 300);
        EXPECT_EQ(f[8] | f[9] << 8, 2);
        EXPECT_EQ(f[10], c.packed);
        EXPECT_EQ(f[11], 0);
        EXPECT_EQ(f[12], 0);
        // Index 0 is the paper colour, the last index the ink colour.
        EXPECT_EQ(f[13], 0xF0);
        EXPECT_EQ(f[15], 0xD0);
        size_t last = 13 + size_t(c.entries - 1) * 3;
        EXPECT_EQ(f[last], 0x10);
        EXPECT_EQ(f[last + 1], 0x20);
        EXPECT_EQ(f[last + 2], 0x30);
    }
    // The ramp truncates toward zero per channel: paper 255, ink 0, 4 entries: 255, 170, 85, 0.
    EXPECT_EQ(gifRampColour(1, 6, 0x000000, 0xFFFFFF), 0xAAAAAAu);
    EXPECT_EQ(gifRampColour(1, 6, 0xFFFFFF, 0x000000), 0x555555u);
    // Negative steps: 10 + 1 * (0 - 10) / 3 = 10 - 3 = 7.
    EXPECT_EQ(gifRampColour(1, 6, 0x000000, 0x0A0A0A), 0x070707u);
}

TEST(GifWriter, OnePixelFrameIsClearIndexEnd)
{
    std::vector<uint8_t> f = oneFrameGif({1}, 1, 1, 7);
    size_t pos = 13 + 6 + sizeof kLoop;  // header, 2-entry table, looping extension
    const uint8_t gce[] = {0x21, 0xF9, 4, 0x04, 10, 0, 0, 0};
    ASSERT_EQ(0, std::memcmp(&f[pos], gce, 8));
    pos += 8;
    const uint8_t desc[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0};
    ASSERT_EQ(0, std::memcmp(&f[pos], desc, 10));
    pos += 10;
    EXPECT_EQ(f[pos++], 2);  // minimum code size for 2 colours
    std::vector<int> sizes;
    std::vector<uint8_t> data = subBlocks(f, pos, sizes);
    EXPECT_EQ(readCodes(data, 2), (std::vector<unsigned>{4, 1, 5}));
    // clear (100), 1 (001), end (101) in 3-bit codes, least significant bit first: 0b101001100.
    EXPECT_EQ(data, (std::vector<uint8_t>{0x4C, 0x01}));
    // Only the trailer follows the last image.
    ASSERT_EQ(f.size(), pos + 1);
    EXPECT_EQ(f[pos], 0x3B);
}

TEST(GifWriter, RepeatedIndexRestartsTheTableAfterCode4094)
{
    // One index repeated: every new string is one longer, so codes 258..4094 are assigned after
    // 1 + 2 + ... strings; the clear must follow the code emitted when 4094 is taken and one more
    // string is not found.
    std::vector<uint8_t> idx(4000 * 2000, 7);
    std::vector<uint8_t> f = oneFrameGif(idx, 4000, 2000, 0);
    size_t pos = 13 + 768 + sizeof kLoop + 8 + 10;
    ASSERT_EQ(f[pos++], 8);
    std::vector<int> sizes;
    std::vector<uint8_t> data = subBlocks(f, pos, sizes);
    std::vector<unsigned> codes = readCodes(data, 8);
    ASSERT_GE(codes.size(), 3840u);
    EXPECT_EQ(codes[0], 256u);
    // After the first clear every emitted code assigns the next entry, 258 up to 4094; the code
    // emitted after that cannot assign 4095 and is followed by the clear.
    size_t secondClear = 0;
    for (size_t i = 1; i < codes.size(); ++i)
        if (codes[i] == 256) {
            secondClear = i;
            break;
        }
    EXPECT_EQ(secondClear, 1 + (4094 - 258 + 1) + 1u);
    // The codes before the clear are 7 followed by the runs 258, 259, ... and are 12 bits wide
    // by then, so the stream stays decodable (checked by giflib below).
    EXPECT_EQ(codes[1], 7u);
    EXPECT_EQ(codes[2], 258u);
    EXPECT_EQ(codes[3837], 4093u);
    // Every sub-block but the last data block is full.
    for (size_t i = 0; i + 2 < sizes.size(); ++i) ASSERT_EQ(sizes[i], 255) << i;
    EXPECT_EQ(sizes.back(), 0);

    MemReader r;
    GifFileType* gif = decode(f, r);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->ImageCount, 1);
    EXPECT_EQ(0, std::memcmp(gif->SavedImages[0].RasterBits, idx.data(), idx.size()));
    int err;
    DGifCloseFile(gif, &err);
}

TEST(GifWriter, ExactlyFullSubBlockIsFollowedByTheTerminator)
{
    // Find a frame size whose compressed data is exactly 255 bytes: random 1-bit data grows by
    // roughly a bit per pixel, so search the widths nearby.
    std::mt19937 rng(4);
    std::vector<uint8_t> pool(4000);
    for (auto& v : pool) v = uint8_t(rng() & 1);
    bool found = false;
    for (int w = 500; w < 4000 && !found; ++w) {
        std::vector<uint8_t> idx(pool.begin(), pool.begin() + w);
        std::vector<uint8_t> f = oneFrameGif(idx, w, 1, 7);
        size_t pos = 13 + 6 + sizeof kLoop + 8 + 10 + 1;
        std::vector<int> sizes;
        std::vector<uint8_t> data = subBlocks(f, pos, sizes);
        if (data.size() == 255) {
            EXPECT_EQ(sizes, (std::vector<int>{255, 0}));
            EXPECT_EQ(f[pos], 0x3B);  // the trailer follows directly
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST(GifWriter, FramesDecodeWithGiflibWithDelaysAndLoop)
{
    const int w = 37, h = 23;
    MemorySink sink;
    GifLzwEncoder lzw;
    ASSERT_TRUE(gifBegin(sink, w, h, 2, 0x0000FF, 0xFFFFFF));
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> idx(size_t(w) * h);
        for (auto& v : idx) v = uint8_t(rng() % 64);
        frames.push_back(idx);
        ASSERT_TRUE(gifFrame(sink, lzw, idx.data(), w, h, 14 + i, 2));
    }
    ASSERT_TRUE(gifEnd(sink));
    MemReader r;
    GifFileType* gif = decode(sink.bytes, r);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->SWidth, w);
    EXPECT_EQ(gif->SHeight, h);
    ASSERT_NE(gif->SColorMap, nullptr);
    EXPECT_EQ(gif->SColorMap->ColorCount, 64);
    ASSERT_EQ(gif->ImageCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, std::memcmp(gif->SavedImages[i].RasterBits, frames[size_t(i)].data(),
                                 frames[size_t(i)].size()));
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, 14 + i);
        EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT);
        EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
    }
    int err;
    DGifCloseFile(gif, &err);
}

TEST(GifWriter, NoFramesStillGivesAValidFile)
{
    MemorySink sink;
    ASSERT_TRUE(gifBegin(sink, 4, 4, 7, 0, 0xFFFFFF));
    ASSERT_TRUE(gifEnd(sink));
    ASSERT_EQ(sink.bytes.size(), 13u + 6 + sizeof kLoop + 1);
    EXPECT_EQ(0, std::memcmp(&sink.bytes[13 + 6], kLoop, sizeof kLoop));
    EXPECT_EQ(sink.bytes.back(), 0x3B);
}

// Pillow takes the loop count only from the extensions before the first image: a file whose
// extension came after the last frame would open with no "loop" and play once.
TEST(GifWriter, PillowSeesTheEndlessLoopOnOpening)
{
    if (std::system("/usr/bin/python3 -c 'import PIL' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Pillow is not installed";
    auto dir = std::filesystem::temp_directory_path() / ("linetta_gif_pil_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "anim.gif").string();
    ASSERT_TRUE(
        writeFileAnimation(path, 16, 8, 6, 3, 7, [](size_t i, int f) { return (i + size_t(f)) % 4; }));
    const std::string out = (dir / "pil.txt").string();
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "loop = im.info.get('loop')\n"
        "print(loop, im.n_frames, im.size[0], im.size[1], im.info.get('duration'))\n";
    const std::string cmd = "/usr/bin/python3 -c \"" + script + "\" '" + path + "' > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(info, "0 3 16 8 70\n");
    std::filesystem::remove_all(dir);
}

TEST(GifWriter, GifsicleReadsAnimation)
{
    auto dir = std::filesystem::temp_directory_path() / ("linetta_gif_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "anim.gif").string();
    ASSERT_TRUE(writeFileAnimation(path, 64, 48, 4, 4, 10,
                                   [](size_t i, int f) { return (i / 64 + size_t(f) * 3) % 16; }));
    std::string out = (dir / "info.txt").string();
    std::string cmd = "gifsicle --info '" + path + "' > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(info.find("4 images"), std::string::npos) << info;
    EXPECT_NE(info.find("64x48"), std::string::npos) << info;
    EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.10s"), std::string::npos) << info;
    EXPECT_NE(info.find("global color table [16]"), std::string::npos) << info;
    // Re-encoding through gifsicle must also succeed (it fully decodes every frame).
    std::string copy = (dir / "copy.gif").string();
    cmd = "gifsicle '" + path + "' -o '" + copy + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
