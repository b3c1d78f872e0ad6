#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/clipboard_dib.h"
#include "core/image32.h"
#include "core/layer.h"
#include "tests/core/test_util.h"

namespace {

uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    std::memcpy(b.data() + at, &v, 2);
}

// A bitmap block built by hand: header, optional extra bytes (masks, palette), rows as given.
std::vector<uint8_t> block(int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                           const std::vector<uint8_t>& extra, const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> b(40, 0);
    put32(b, 0, 40);
    put32(b, 4, static_cast<uint32_t>(w));
    put32(b, 8, static_cast<uint32_t>(h));
    put16(b, 12, 1);
    put16(b, 14, bits);
    put32(b, 16, compression);
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Picture (x, y) -> colour, for 3 x 2 test images.
uint32_t testColour(int x, int y)
{
    return 0x00010000u * (x + 1) + 0x100u * (y + 1) + 0x80u + x;
}

Image32 testImage()
{
    Image32 img = makeImage(3, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.putPixel(x, y, testColour(x, y) | 0x55000000u);
    return img;
}

}  // namespace

TEST(ClipboardDib, Build24BitLayout)
{
    Image32 img = testImage();
    std::vector<uint8_t> b;
    ASSERT_TRUE(buildDibBlock(img, false, b));
    ASSERT_EQ(b.size(), 40u + 2 * 12);  // 9 bytes per row padded to 12
    EXPECT_EQ(u32(b, 0), 40u);
    EXPECT_EQ(u32(b, 4), 3u);
    EXPECT_EQ(u32(b, 8), 2u);
    EXPECT_EQ(b[12] | b[13] << 8, 1);
    EXPECT_EQ(b[14] | b[15] << 8, 24);
    for (size_t i = 16; i < 40; ++i) EXPECT_EQ(b[i], 0) << i;
    // First stored row is the bottom picture row.
    uint32_t c = testColour(0, 1);
    EXPECT_EQ(b[40], c & 255);
    EXPECT_EQ(b[41], (c >> 8) & 255);
    EXPECT_EQ(b[42], (c >> 16) & 255);
    c = testColour(2, 0);
    EXPECT_EQ(b[40 + 12 + 6], c & 255);
    EXPECT_EQ(b[40 + 12 + 8], (c >> 16) & 255);
}

TEST(ClipboardDib, Build32BitIsImageMemory)
{
    Image32 img = testImage();
    std::vector<uint8_t> b;
    ASSERT_TRUE(buildDibBlock(img, true, b));
    ASSERT_EQ(b.size(), 40u + 24);
    EXPECT_EQ(b[14], 32);
    EXPECT_EQ(std::memcmp(b.data() + 40, img.pixels, 24), 0);
    Image32 empty;
    EXPECT_FALSE(buildDibBlock(empty, true, b));
    EXPECT_EQ(b.size(), 64u);  // untouched on failure
}

TEST(ClipboardDib, Paste32RoundTripAndCutting)
{
    Image32 src = testImage();
    std::vector<uint8_t> b;
    ASSERT_TRUE(buildDibBlock(src, true, b));
    EXPECT_TRUE(dibHas(b.data(), b.size(), true));

    // Narrower and taller document: the bitmap is cut at the right, lower rows stay white.
    Image32 doc = makeImage(2, 4, 0);
    ASSERT_TRUE(pasteDib32(b.data(), b.size(), doc));
    EXPECT_EQ(doc.pixelAt(0, 0), src.pixelAt(0, 0));
    EXPECT_EQ(doc.pixelAt(1, 1), src.pixelAt(1, 1));
    EXPECT_EQ(doc.pixelAt(0, 2), 0x00ffffffu);
    EXPECT_EQ(doc.pixelAt(1, 3), 0x00ffffffu);

    // Top-down rows (negative height).
    std::vector<uint8_t> rows;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint32_t v = testColour(x, y);
            for (int k = 0; k < 4; ++k) rows.push_back(static_cast<uint8_t>(v >> (8 * k)));
        }
    auto td = block(3, -2, 32, 0, {}, rows);
    Image32 doc2 = makeImage(3, 2, 0);
    ASSERT_TRUE(pasteDib32(td.data(), td.size(), doc2));
    EXPECT_EQ(doc2.pixelAt(0, 0), testColour(0, 0));
    EXPECT_EQ(doc2.pixelAt(2, 1), testColour(2, 1));

    // Bit fields: the pixels start after the 12 bytes of masks.
    std::vector<uint8_t> masks(12, 0);
    put32(masks, 0, 0xff0000);
    put32(masks, 4, 0xff00);
    put32(masks, 8, 0xff);
    auto bf = block(3, -2, 32, 3, masks, rows);
    Image32 doc3 = makeImage(3, 2, 0);
    ASSERT_TRUE(pasteDib32(bf.data(), bf.size(), doc3));
    EXPECT_EQ(doc3.pixelAt(1, 0), testColour(1, 0));
}

TEST(ClipboardDib, MalformedBlocksAreRefused)
{
    Image32 src = testImage();
    std::vector<uint8_t> good;
    ASSERT_TRUE(buildDibBlock(src, true, good));

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 39)});
    cases.push_back({"truncated rows", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    auto lying = good;
    put32(lying, 8, 1000);  // claims 1000 rows
    cases.push_back({"lying height", lying});
    auto huge = good;
    put32(huge, 4, 0x7fffffff);
    put32(huge, 8, 0x7fffffff);
    cases.push_back({"huge size", huge});
    auto minHeight = good;
    put32(minHeight, 8, 0x80000000u);
    cases.push_back({"minimal height", minHeight});
    auto zeroW = good;
    put32(zeroW, 4, 0);
    cases.push_back({"zero width", zeroW});
    auto negW = good;
    put32(negW, 4, static_cast<uint32_t>(-3));
    cases.push_back({"negative width", negW});
    auto zeroH = good;
    put32(zeroH, 8, 0);
    cases.push_back({"zero height", zeroH});
    auto bigHeader = good;
    put32(bigHeader, 0, 100000);
    cases.push_back({"header larger than block", bigHeader});
    auto smallHeader = good;
    put32(smallHeader, 0, 12);
    cases.push_back({"old header", smallHeader});
    auto planes = good;
    put16(planes, 12, 2);
    cases.push_back({"planes", planes});
    auto depth = good;
    put16(depth, 14, 17);
    cases.push_back({"bit count", depth});
    auto rle = good;
    put32(rle, 16, 1);
    cases.push_back({"compressed", rle});
    auto masksMissing = good;
    put32(masksMissing, 16, 3);  // masks would push the rows past the end
    cases.push_back({"bit fields without room", masksMissing});
    auto pal = block(2, 1, 8, 0, std::vector<uint8_t>(8, 0), std::vector<uint8_t>(4, 0));
    put32(pal, 32, 300);  // more colours than 8 bits allow
    cases.push_back({"palette too large", pal});
    cases.push_back({"palette missing", block(2, 1, 8, 0, {}, std::vector<uint8_t>(4, 0))});
    // A header of 44 bytes is too short to hold the three masks and is not followed by them either:
    // the masks would lie partly past the end of this 48-byte block.
    auto oddHeader = block(1, 1, 32, 3, std::vector<uint8_t>(4, 0), std::vector<uint8_t>(4, 0));
    put32(oddHeader, 0, 44);
    cases.push_back({"bit fields with a header between 40 and 52 bytes", oddHeader});

    for (const Case& c : cases) {
        // A copy of exactly the block's size so that any read past it is caught.
        std::vector<uint8_t> data = c.data;
        Image32 doc = makeImage(3, 2, 0x12345678);
        EXPECT_FALSE(dibHas(data.data(), data.size(), false)) << c.what;
        EXPECT_FALSE(pasteDib32(data.data(), data.size(), doc)) << c.what;
        EXPECT_FALSE(pasteDibBitmap(data.data(), data.size(), doc)) << c.what;
        EXPECT_EQ(doc.pixelAt(0, 0), 0x12345678u) << c.what;  // untouched
    }
    EXPECT_FALSE(dibHas(nullptr, 100, false));
}

TEST(ClipboardDib, HasReportsWrongDepth)
{
    Image32 src = testImage();
    std::vector<uint8_t> b24;
    ASSERT_TRUE(buildDibBlock(src, false, b24));
    bool wrong = false;
    EXPECT_TRUE(dibHas(b24.data(), b24.size(), false, &wrong));
    EXPECT_FALSE(wrong);
    EXPECT_FALSE(dibHas(b24.data(), b24.size(), true, &wrong));
    EXPECT_TRUE(wrong);
    Image32 doc = makeImage(3, 2, 0);
    EXPECT_FALSE(pasteDib32(b24.data(), b24.size(), doc));
}

TEST(ClipboardDib, PasteBitmapDepths)
{
    Image32 src = testImage();
    std::vector<uint8_t> b24;
    ASSERT_TRUE(buildDibBlock(src, false, b24));
    Image32 doc = makeImage(4, 3, 0);
    ASSERT_TRUE(pasteDibBitmap(b24.data(), b24.size(), doc));
    EXPECT_EQ(doc.pixelAt(0, 0), testColour(0, 0));
    EXPECT_EQ(doc.pixelAt(2, 1), testColour(2, 1));
    EXPECT_EQ(doc.pixelAt(3, 0), 0x00ffffffu);  // not covered: white
    EXPECT_EQ(doc.pixelAt(0, 2), 0x00ffffffu);

    // 8-bit with a two-colour palette, one row of 5 pixels (padded to 8 bytes).
    std::vector<uint8_t> palette = {0x30, 0x20, 0x10, 0, 0xff, 0xee, 0xdd, 0};
    auto b8 = block(5, 1, 8, 0, palette, {0, 1, 1, 0, 7, 0, 0, 0});
    put32(b8, 32, 2);
    Image32 doc8 = makeImage(5, 1, 0);
    ASSERT_TRUE(pasteDibBitmap(b8.data(), b8.size(), doc8));
    EXPECT_EQ(doc8.pixelAt(0, 0), 0x00102030u);
    EXPECT_EQ(doc8.pixelAt(1, 0), 0x00ddeeffu);
    EXPECT_EQ(doc8.pixelAt(4, 0), 0u);  // index outside the palette: black

    // 1-bit, most significant bit leftmost.
    std::vector<uint8_t> mono = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0};
    auto b1 = block(3, 1, 1, 0, mono, {0b10100000, 0, 0, 0});
    Image32 doc1 = makeImage(3, 1, 0);
    ASSERT_TRUE(pasteDibBitmap(b1.data(), b1.size(), doc1));
    EXPECT_EQ(doc1.pixelAt(0, 0), 0x00ffffffu);
    EXPECT_EQ(doc1.pixelAt(1, 0), 0u);
    EXPECT_EQ(doc1.pixelAt(2, 0), 0x00ffffffu);

    // 32-bit bit fields with a 28-bit red channel: scaled without overflow.
    std::vector<uint8_t> wide(12, 0);
    put32(wide, 0, 0xfffffff0u);
    put32(wide, 8, 0x0000000fu);
    auto b32 = block(1, 1, 32, 3, wide, {0xff, 0xff, 0xff, 0xff});
    Image32 doc32 = makeImage(1, 1, 0);
    ASSERT_TRUE(pasteDibBitmap(b32.data(), b32.size(), doc32));
    EXPECT_EQ(doc32.pixelAt(0, 0), 0x00ff00ffu);

    // 16-bit 5-5-5: pure red.
    auto b16 = block(1, 1, 16, 0, {}, {0x00, 0x7c, 0, 0});
    Image32 doc16 = makeImage(1, 1, 0);
    ASSERT_TRUE(pasteDibBitmap(b16.data(), b16.size(), doc16));
    EXPECT_EQ(doc16.pixelAt(0, 0), 0x00ff0000u);
}

TEST(ClipboardDib, BlockClipboard)
{
    DibBlockClipboard clip;
    EXPECT_FALSE(clip.clipboardHas(false));
    Image32 src = testImage();
    ASSERT_TRUE(buildDibBlock(src, false, clip.block));
    EXPECT_TRUE(clip.clipboardHas(false));
    EXPECT_FALSE(clip.clipboardHas(true));
    EXPECT_TRUE(clip.lastWrongDepth);
    Image32 doc = makeImage(3, 2, 0);
    EXPECT_TRUE(clip.pasteBitmap(doc));
    EXPECT_FALSE(clip.paste32(doc));
}

TEST(ClipboardDib, LayerBlockCarriesDensityInSpareByte)
{
    Layer layer;
    ASSERT_TRUE(layer.plane.create(2, 2));
    layer.plane.clear();
    layer.plane.setPixel(1, 0, 90);
    layer.colour = 0x00336699;
    std::vector<uint8_t> b;
    ASSERT_TRUE(buildLayerDibBlock(layer, b));
    ASSERT_EQ(b.size(), 40u + 16);
    EXPECT_EQ(b[14], 32);
    // Rows bottom first: the top row (y = 0) is the second stored row.
    EXPECT_EQ(u32(b, 40 + 8 + 4), 0x5A336699u);
    EXPECT_EQ(u32(b, 40 + 8), 0x00ffffffu);
    EXPECT_EQ(u32(b, 40), 0x00ffffffu);
    // Pasting it back as a 32-bit layer gives the same densities.
    Image32 doc = makeImage(2, 2, 0);
    ASSERT_TRUE(pasteDib32(b.data(), b.size(), doc));
    DensityPlane back;
    ASSERT_TRUE(back.create(2, 2));
    doc.imageToPlane(back, true);
    EXPECT_EQ(back.at(1, 0), 90);
    EXPECT_EQ(back.at(0, 0), 0);
}

// Random damage to valid blocks: every outcome is either a clean refusal or a paste that stays inside
// the block (the sanitizer build checks the reads).
TEST(ClipboardDib, DamagedBlocksNeverReadOutside)
{
    std::mt19937 rng(2024);
    std::vector<std::vector<uint8_t>> seeds;
    for (bool spare : {false, true}) {
        Image32 img = makeImage(5, 3, 0x00abcdef);
        std::vector<uint8_t> b;
        ASSERT_TRUE(buildDibBlock(img, spare, b));
        seeds.push_back(b);
    }
    std::vector<uint8_t> palette(16 * 4, 0x40);
    auto b4 = block(7, -3, 4, 0, palette, std::vector<uint8_t>(12, 0x5a));
    put32(b4, 32, 16);
    seeds.push_back(b4);
    Image32 doc = makeImage(6, 4, 0);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> data = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % std::min<size_t>(data.size(), 44);  // mostly header fields
            data[at] = static_cast<uint8_t>(rng());
        }
        if (rng() % 4 == 0) data.resize(rng() % (data.size() + 1));
        std::vector<uint8_t> exact(data);  // no spare capacity behind the block
        exact.shrink_to_fit();
        DibInfo info;
        if (parseDib(exact.data(), exact.size(), info)) {
            ASSERT_LE(info.pixelOffset + info.rowBytes * static_cast<size_t>(info.height), exact.size());
        }
        pasteDibBitmap(exact.data(), exact.size(), doc);
        pasteDib32(exact.data(), exact.size(), doc);
    }
}
