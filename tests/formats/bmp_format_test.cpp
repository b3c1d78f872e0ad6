// BMP writers and our own BMP decoder: layouts of the two writers, every variant ImageMagick makes,
// hand-made RLE and top-down files, and a table of lying headers.
#include <cstring>

#include "core/density_plane.h"
#include "core/image32.h"
#include "format_test_util.h"
#include "formats/bmp_decoder.h"
#include "formats/bmp_writer.h"
#include "formats/byte_source.h"
#include "formats/picture_loader.h"

namespace {

class BmpFiles : public ScratchDir {};

// Builds the 14-byte file header and the 40-byte info header, with pixels starting at offBits. A
// negative h, stored as two's complement, marks a top-down picture. The file size at offset 2 and
// the image size at 34 stay 0, so the files that decode below also show that the decoder does not
// depend on them.
Bytes header(int32_t w, int32_t h, int bits, uint32_t compression, uint32_t offBits, uint32_t colours = 0)
{
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    storeU32le(&b[10], offBits);
    storeU32le(&b[14], 40);
    storeU32le(&b[18], uint32_t(w));
    storeU32le(&b[22], uint32_t(h));
    storeU16le(&b[26], 1);
    storeU16le(&b[28], uint16_t(bits));
    storeU32le(&b[30], compression);
    storeU32le(&b[46], colours);
    return b;
}

bool decode(const Bytes& b, Image32& img)
{
    return decodeBmp(b.data(), b.size(), img);
}

TEST_F(BmpFiles, CompositeBmpLayoutAndStride)
{
    Image32 img;
    ASSERT_TRUE(img.create(5, 2));
    // Red encodes the column and blue the row: pixel (4, 1) is 0x400013.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) img.row(y)[x] = 0xff000000u | uint32_t(x * 0x100000 + y * 0x10 + 3);
    ASSERT_TRUE(writeCompositeBmpFile(path("c.bmp"), img));
    Bytes b = readBytes(path("c.bmp"));
    // Five pixels take 15 bytes, padded to 16 because BMP rows end on a multiple of 4.
    ASSERT_EQ(b.size(), 54u + 16 * 2);
    EXPECT_EQ(loadU32le(&b[2]), 54u + 32);
    EXPECT_EQ(loadU32le(&b[10]), 54u);
    EXPECT_EQ(loadU16le(&b[28]), 24);
    // Offset 38 is the horizontal resolution; this writer stores 96, the layer writer 3780.
    EXPECT_EQ(loadU32le(&b[38]), 96u);
    // First stored row is the bottom row.
    EXPECT_EQ(b[54], 0x13);
    // Pixels are stored blue, green, red, so this is the red byte of column 4.
    EXPECT_EQ(b[54 + 3 * 4 + 2], 0x40);
    Image32 back;
    // Starts as true so that the false below must come from the loader.
    bool alpha = true;
    ASSERT_TRUE(loadPicture(path("c.bmp"), back, alpha));
    EXPECT_FALSE(alpha);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(back.row(y)[x] & 0xffffffu, img.row(y)[x] & 0xffffffu);
}

TEST_F(BmpFiles, LayerBmpHasRampPaletteAndPlaneRows)
{
    DensityPlane plane;
    ASSERT_TRUE(plane.create(5, 3));
    plane.clear();
    plane.row(0)[1] = 200;
    ASSERT_TRUE(writeLayerBmpFile(path("l.bmp"), plane, 0x000000u, 0xffffffu));
    Bytes b = readBytes(path("l.bmp"));
    // The pixels follow 54 header bytes and 256 palette entries of 4 bytes, 1078 in all. Rows of 5
    // bytes are padded to 8.
    ASSERT_EQ(b.size(), 1078u + 8 * 3);
    EXPECT_EQ(loadU32le(&b[10]), 1078u);
    EXPECT_EQ(loadU16le(&b[28]), 8);
    EXPECT_EQ(loadU32le(&b[38]), 3780u);
    // The ramp runs from the last argument at index 0 to the one before it at index 255. From
    // white to black, entry 128 is 255 - 128 = 127 in each channel.
    EXPECT_EQ(loadU32le(&b[54 + 128 * 4]), 0x007f7f7fu);
    EXPECT_EQ(loadU32le(&b[54]), 0x00ffffffu);
    EXPECT_EQ(b[1078 + 8 * 2 + 1], 200);  // top row stored last
    EXPECT_EQ(bmpRampColour(255, 0x123456, 0xabcdef), 0x123456u);
}

TEST(BmpWriters, WriteErrorsFail)
{
    Image32 img;
    ASSERT_TRUE(img.create(9, 7));
    img.fill(0xff336699u);
    DensityPlane plane;
    ASSERT_TRUE(plane.create(9, 7));
    plane.clear();
    // A 9 x 7 composite needs 54 + 28 * 7 = 250 bytes, so 249 fails on the very last byte and 53
    // inside the headers. The layer file is larger still.
    for (uint64_t limit : {uint64_t(0), uint64_t(53), uint64_t(100), uint64_t(249)}) {
        MemorySink a, b;
        a.limit = b.limit = limit;
        EXPECT_FALSE(writeCompositeBmp(a, img)) << limit;
        EXPECT_FALSE(writeLayerBmp(b, plane, 0, 0xffffff)) << limit;
    }
    Image32 empty;
    MemorySink s;
    EXPECT_FALSE(writeCompositeBmp(s, empty));
}

TEST_F(BmpFiles, VariantsFromImageMagickDecode)
{
    const char* variants[] = {
        "-monochrome BMP3:",
        "-type palette -colors 16 BMP3:",
        "-type palette -colors 200 BMP3:",
        "-type palette -colors 200 -compress RLE BMP3:",
        "-type palette -colors 16 -compress RLE BMP3:",
        "-define bmp:subtype=RGB565 BMP:",
        "-define bmp:subtype=RGB555 BMP:",
        "-define bmp:subtype=ARGB4444 BMP:",
        "-type truecolor BMP3:",
        "-type truecolormatte BMP:",
        "-type truecolor BMP2:",
        "-type palette -colors 16 BMP2:",
        "-flip -define bmp:format=bmp3 -type truecolor BMP3:",
    };
    // The black point in one corner makes the picture asymmetric, so a mirrored or upside-down
    // result cannot pass. A width of 13 leaves padding in the rows and a half-used byte at 4 bits
    // per pixel.
    ASSERT_TRUE(
        convert("-size 13x9 gradient:'#ff0000'-'#0000ff' -fill black -draw 'point 12,0' " + path("src.png")));
    for (const char* v : variants) {
        SCOPED_TRACE(v);
        std::string args = v;
        // The last colon is the one wanted, as some variants have another inside bmp:subtype. The
        // output path goes right behind it, as in BMP3: followed by the path.
        size_t colon = args.rfind(':');
        ASSERT_TRUE(convert(path("src.png") + " " + args.substr(0, colon + 1) + path("v.bmp")));
        // ImageMagick's own reading of the same file is the reference.
        ASSERT_TRUE(convert(path("v.bmp") + " -depth 8 RGB:" + path("v.rgb")));
        Bytes ref = readBytes(path("v.rgb"));
        // Raw RGB has no header and no row padding, and its first row is the top one.
        ASSERT_EQ(ref.size(), size_t(13 * 9 * 3));
        Image32 img;
        bool alpha = true;
        ASSERT_TRUE(loadPicture(path("v.bmp"), img, alpha));
        EXPECT_FALSE(alpha);
        ASSERT_EQ(img.width, 13);
        ASSERT_EQ(img.height, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x) {
                // The reference stores red first, so the bytes are put together into the 0xRRGGBB
                // order of Image32.
                const uint8_t* q = &ref[size_t(y * 13 + x) * 3];
                uint32_t want = (uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2];
                ASSERT_EQ(img.row(y)[x] & 0xffffffu, want) << x << "," << y;
            }
    }
}

TEST(BmpDecoder, TopDownAndBitFields)
{
    // 2 × 2 top-down 32-bit with bit fields that put red in the low byte.
    Bytes b = header(2, -2, 32, 3, 66);
    b.resize(66);
    storeU32le(&b[54], 0x000000ff);
    storeU32le(&b[58], 0x0000ff00);
    storeU32le(&b[62], 0x00ff0000);
    // Under these masks the stored value 0x000000ff is pure red and must come out as 0xff0000.
    for (uint32_t px : {0x000000ffu, 0x0000ff00u, 0x00ff0000u, 0x00808080u}) {
        uint8_t q[4];
        storeU32le(q, px);
        b.insert(b.end(), q, q + 4);
    }
    Image32 img;
    ASSERT_TRUE(decode(b, img));
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.row(0)[0] & 0xffffffu, 0xff0000u);  // first stored row is the top
    EXPECT_EQ(img.row(0)[1] & 0xffffffu, 0x00ff00u);
    EXPECT_EQ(img.row(1)[0] & 0xffffffu, 0x0000ffu);
}

TEST(BmpDecoder, PlainSixteenAndThirtyTwoBitsWithoutBitFields)
{
    // 16 bits without bit fields are 5-5-5; each channel is widened by repeating its bits.
    Bytes b = header(3, 1, 16, 0, 54);
    // 0x4210 holds 16 in each channel. Widening gives (16 << 3) | (16 >> 2) = 132, or 0x84, and a
    // full 31 becomes 255.
    for (uint16_t px : {uint16_t(0x7c00), uint16_t(0x4210), uint16_t(0x801f)})
        b.insert(b.end(), {uint8_t(px), uint8_t(px >> 8)});
    b.insert(b.end(), {0, 0});  // row padding
    Image32 img;
    ASSERT_TRUE(decode(b, img));
    EXPECT_EQ(img.row(0)[0] & 0xffffffu, 0xff0000u);
    EXPECT_EQ(img.row(0)[1] & 0xffffffu, 0x848484u);
    EXPECT_EQ(img.row(0)[2] & 0xffffffu, 0x0000ffu);  // the top bit is not part of any channel

    // 32 bits without bit fields: blue, green, red and a byte that is not alpha.
    Bytes c = header(2, 1, 32, 0, 54);
    c.insert(c.end(), {0x30, 0x20, 0x10, 0x00, 0x01, 0x02, 0x03, 0x7f});
    ASSERT_TRUE(decode(c, img));
    EXPECT_EQ(img.row(0)[0] & 0xffffffu, 0x102030u);
    EXPECT_EQ(img.row(0)[1] & 0xffffffu, 0x030201u);
}

TEST(BmpDecoder, Rle8AndRle4WithDeltaAndAbsoluteRuns)
{
    // 4 × 3 RLE8: row 0 (bottom): run of 3 × index 1, then end of line; delta (1, 1) from the start
    // of row 1 to (1, 2); absolute run 2, 1, 2; end of bitmap. Unset pixels stay black.
    Bytes b = header(4, 3, 8, 1, 54 + 12, 3);
    // Entries are blue, green, red and an unused byte: index 0 is black, 1 is red and 2 is blue.
    Bytes pal{0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    b.insert(b.end(), pal.begin(), pal.end());
    // The absolute run 0, 3 has three indices and then a zero that pads it to an even length.
    // Without skipping that byte the decoder would read the end code out of step.
    Bytes rle{3, 1, 0, 0, 0, 2, 1, 1, 0, 3, 2, 1, 2, 0, 0, 1};
    b.insert(b.end(), rle.begin(), rle.end());
    Image32 img;
    ASSERT_TRUE(decode(b, img));
    EXPECT_EQ(img.row(2)[0] & 0xffffffu, 0xff0000u);
    // Compared without a mask: a pixel that no code reached is zero in its top byte too.
    EXPECT_EQ(img.row(2)[3], 0u);
    EXPECT_EQ(img.row(1)[0], 0u);
    // Stored row 2 is the top row of the picture. The delta left x at 1, so the run 2, 1, 2 fills
    // columns 1 to 3.
    EXPECT_EQ(img.row(0)[1] & 0xffffffu, 0x0000ffu);
    EXPECT_EQ(img.row(0)[2] & 0xffffffu, 0xff0000u);

    // RLE4: run of 5 alternating 1, 2 in a 5 × 1 picture.
    Bytes c = header(5, 1, 4, 2, 54 + 12, 3);
    c.insert(c.end(), pal.begin(), pal.end());
    // The high nibble comes first, so 0x12 yields 1, 2, 1, 2, 1.
    Bytes r4{5, 0x12, 0, 1};
    c.insert(c.end(), r4.begin(), r4.end());
    ASSERT_TRUE(decode(c, img));
    EXPECT_EQ(img.row(0)[0] & 0xffffffu, 0xff0000u);
    EXPECT_EQ(img.row(0)[1] & 0xffffffu, 0x0000ffu);
    EXPECT_EQ(img.row(0)[4] & 0xffffffu, 0xff0000u);

    // Runs that overshoot the row and rows past the end are clipped, not written.
    Bytes d = header(2, 1, 8, 1, 54 + 12, 3);
    d.insert(d.end(), pal.begin(), pal.end());
    // In a 2 x 1 picture this is a run of 255, a delta of (200, 200), a run of 250 out there, two
    // line ends and a run of 9 above the top row. The data also stops without an end-of-bitmap
    // code, and decoding still succeeds.
    Bytes wild{255, 1, 0, 2, 200, 200, 250, 2, 0, 0, 0, 0, 9, 2};
    d.insert(d.end(), wild.begin(), wild.end());
    EXPECT_TRUE(decode(d, img));

    // A run longer than the row fills the row's end and nothing more: the next row starts only at
    // the end-of-line code, and the nibbles of an RLE4 run keep alternating from the run's start.
    Bytes e = header(3, 2, 4, 2, 54 + 12, 3);
    e.insert(e.end(), pal.begin(), pal.end());
    Bytes r{2, 0x00, 250, 0x12, 200, 0x11, 0, 0, 1, 0x20, 0, 1};
    e.insert(e.end(), r.begin(), r.end());
    ASSERT_TRUE(decode(e, img));
    EXPECT_EQ(img.row(1)[0] & 0xffffffu, 0u);  // bottom row: 0, 0, then index 1 of 0x12
    EXPECT_EQ(img.row(1)[2] & 0xffffffu, 0xff0000u);
    EXPECT_EQ(img.row(0)[0] & 0xffffffu, 0x0000ffu);  // top row: index 2 after the end of line
    // If the surplus of the runs of 250 and 200 had wrapped into the next row, this pixel would be
    // coloured.
    EXPECT_EQ(img.row(0)[1], 0u);
}

TEST(BmpDecoder, LyingHeadersFailCleanly)
{
    Bytes good = header(3, 2, 24, 0, 54);
    // Three pixels of 3 bytes are padded to 12 per row, so the file has 78 bytes.
    good.resize(54 + 12 * 2, 0x40);
    Image32 probe;
    ASSERT_TRUE(decode(good, probe));
    // Takes the file by value, so each case starts from an unchanged copy of good.
    auto edit = [](Bytes b, auto&& f) {
        f(b);
        return b;
    };
    // Most cases alter a single field of a file that has just decoded, which ties the refusal to
    // that field. With 3 rows, for instance, 36 pixel bytes are needed and only 24 are there. The
    // palette case is built separately, as an 8-bit file cut off after 2 palette bytes.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"offset past the end", edit(good, [](Bytes& b) { storeU32le(&b[10], 5000); })},
        {"offset inside the header", edit(good, [](Bytes& b) { storeU32le(&b[10], 20); })},
        {"header size past the end", edit(good, [](Bytes& b) { storeU32le(&b[14], 4000); })},
        {"header size 17", edit(good, [](Bytes& b) { storeU32le(&b[14], 17); })},
        {"width 0", edit(good, [](Bytes& b) { storeU32le(&b[18], 0); })},
        {"negative width", edit(good, [](Bytes& b) { storeU32le(&b[18], uint32_t(-3)); })},
        {"height 0", edit(good, [](Bytes& b) { storeU32le(&b[22], 0); })},
        {"height INT_MIN", edit(good, [](Bytes& b) { storeU32le(&b[22], 0x80000000u); })},
        {"huge", edit(good,
                      [](Bytes& b) {
                          // 100000 * 100000 pixels do not fit in 32 bits, so a size computed in
                          // that width would wrap to a smaller number.
                          storeU32le(&b[18], 100000);
                          storeU32le(&b[22], 100000);
                      })},
        {"more rows than data", edit(good, [](Bytes& b) { storeU32le(&b[22], 3); })},
        {"bit count 7", edit(good, [](Bytes& b) { storeU16le(&b[28], 7); })},
        {"RLE8 at 24 bits", edit(good, [](Bytes& b) { storeU32le(&b[30], 1); })},
        {"JPEG inside", edit(good, [](Bytes& b) { storeU32le(&b[30], 4); })},
        {"bit fields at 24 bits", edit(good, [](Bytes& b) { storeU32le(&b[30], 3); })},
        {"palette past the end", edit(header(3, 2, 8, 0, 54), [](Bytes& b) { b.resize(56); })},
        {"not BM", edit(good, [](Bytes& b) { b[1] = 'A'; })},
    };
    for (const Case& c : cases) {
        Image32 img;
        EXPECT_FALSE(decode(c.file, img)) << c.what;
        // A refused file must leave no half-built image behind.
        EXPECT_TRUE(img.isEmpty()) << c.what;
    }
    // The last 3 bytes only pad the final row, so a file of 75 bytes still has all its pixels and
    // is left out; every shorter length must fail.
    for (size_t n = 0; n < good.size() - 3; ++n) {
        Image32 img;
        EXPECT_FALSE(decode(Bytes(good.begin(), good.begin() + long(n)), img)) << n;
    }
}

TEST_F(BmpFiles, LoaderGoesByExtensionOnly)
{
    Image32 img;
    ASSERT_TRUE(img.create(3, 3));
    img.fill(0xff00ff00u);
    ASSERT_TRUE(writeCompositeBmpFile(path("pic.txt"), img));
    Image32 out;
    bool alpha;
    // The content is a valid BMP, yet the name decides.
    EXPECT_FALSE(loadPicture(path("pic.txt"), out, alpha));
    EXPECT_FALSE(loadPicture(path("none.bmp"), out, alpha));
    EXPECT_EQ(fileExtensionLower("/a.b/c.BmP"), "bmp");
    // A dot in a directory name does not start an extension.
    EXPECT_EQ(fileExtensionLower("/a.b/c"), "");
}

}  // namespace
