// PNG reader and writer: round trips of the four front ends, pictures made by ImageMagick, and a
// table of damaged files.
#include <cstring>
#include <zlib.h>

#include "core/density_plane.h"
#include "core/image32.h"
#include "format_test_util.h"
#include "formats/byte_source.h"
#include "formats/decode_limits.h"
#include "formats/picture_loader.h"
#include "formats/png_export.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"

namespace {

// Builds PNG files chunk by chunk.
constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Checks PNG writing and reading from both sides. Files from the writers are taken apart chunk by
// chunk, read back, or handed to ImageMagick; files for the reader are assembled here by hand, so
// that they can hold filters, depths and defects the writers do not produce. Raster rows start
// with a filter byte, which is why pixel offsets carry a "1 +", and they count from the top, while
// the converted 32-bit pixels lie bottom row first. A builder starts with the signature, and
// chunks land in the file in the order of the calls.
struct PngBuilder {
    Bytes out = Bytes(kPngSignature, kPngSignature + 8);
    void chunk(const char* type, const Bytes& data)
    {
        uint8_t len[4] = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                          uint8_t(data.size())};
        out.insert(out.end(), len, len + 4);
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        crc = crc32(crc, data.data(), uInt(data.size()));
        uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        out.insert(out.end(), c, c + 4);
    }
    // Nothing is validated, so tests can ask for impossible headers. The argument order differs
    // from the file: compression goes to byte 10 of the data and interlace to byte 12, with filter
    // method 0 between them.
    void ihdr(uint32_t w, uint32_t h, int depth, int type, int interlace = 0, int compression = 0)
    {
        Bytes d{uint8_t(w >> 24),  uint8_t(w >> 16), uint8_t(w >> 8),      uint8_t(w),
                uint8_t(h >> 24),  uint8_t(h >> 16), uint8_t(h >> 8),      uint8_t(h),
                uint8_t(depth),    uint8_t(type),    uint8_t(compression), 0,
                uint8_t(interlace)};
        chunk("IHDR", d);
    }
    // The input must already hold a filter byte before each row. The result is a zlib stream with
    // header and Adler-32, as IDAT needs, not raw deflate data. compress2 takes the buffer's
    // capacity in n and returns the used size there, hence the final resize.
    static Bytes deflate(const Bytes& raw)
    {
        uLongf n = compressBound(uLong(raw.size()));
        Bytes z(n);
        compress2(z.data(), &n, raw.data(), uLong(raw.size()), 6);
        z.resize(n);
        return z;
    }
    void iend() { chunk("IEND", {}); }
};

bool readMem(const Bytes& b, PngRaster& r)
{
    MemorySource src(b.data(), b.size());
    return readPngRaster(src, r);
}

// The bytes come out as blue, green, red, alpha, so on a little-endian machine each pixel reads as
// 0xAARRGGBB. Index 0 is the left pixel of the bottom row.
std::vector<uint32_t> toPixels(const PngRaster& r)
{
    std::vector<uint32_t> px(size_t(r.width) * r.height);
    pngRasterToBgra(r, reinterpret_cast<uint8_t*>(px.data()));
    return px;
}

using PngFiles = ScratchDir;

TEST_F(PngFiles, CompositeWithFewColoursIsIndexedAndReadsBack)
{
    Image32 img;
    ASSERT_TRUE(img.create(37, 11));
    // The greys x * 7 + y run from 0 to 262 and wrap at 256, so the picture uses exactly the 256
    // colours a palette can hold; x = 36, y = 4 gives 256 and so black again.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) img.row(y)[x] = 0xff000000u | uint32_t(((x * 7 + y) % 256) * 0x010101u);
    ASSERT_TRUE(writeCompositePng(path("a.png"), img, 9));
    Bytes b = readBytes(path("a.png"));
    ASSERT_GT(b.size(), 33u);
    // The signature takes 8 bytes, the chunk's length and type 8 more, and width and height
    // another 8, which puts the depth at 24 and the colour type at 25.
    EXPECT_EQ(b[24], 8);  // bit depth
    EXPECT_EQ(b[25], 3);  // indexed
    Image32 back;
    // Starts as true so that the check below proves the loader really clears it.
    bool alpha = true;
    ASSERT_TRUE(loadPicture(path("a.png"), back, alpha));
    EXPECT_FALSE(alpha);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(back.row(y)[x] & 0xffffffu, img.row(y)[x] & 0xffffffu);
}

TEST_F(PngFiles, ExactlyTwoHundredFiftySixColoursStayIndexedOneMoreMakesRgb)
{
    Image32 img;
    ASSERT_TRUE(img.create(257, 2));
    // Column 256 repeats the colour of column 0, so 257 columns hold 256 colours. Red stays 0
    // while green and blue both equal the index.
    for (int x = 0; x < 257; ++x) {
        img.row(0)[x] = 0xff000000u | uint32_t(x % 256) * 0x000101u;
        img.row(1)[x] = img.row(0)[x];
    }
    PngRaster r;
    ASSERT_TRUE(compositeToPngRaster(img, r));
    EXPECT_EQ(r.bitsPerPixel, 8);
    EXPECT_EQ(r.paletteCount, 256);
    // Palette in order of first appearance in memory order (bottom row first).
    EXPECT_EQ(r.palette[0], 0);
    EXPECT_EQ(r.palette[3 * 5 + 1], 5);
    // The last pixel of the bottom row becomes the 257th colour, so the same raster object has to
    // switch from palette indexes to three bytes per pixel.
    img.row(1)[256] = 0xff123456u;
    ASSERT_TRUE(compositeToPngRaster(img, r));
    EXPECT_EQ(r.bitsPerPixel, 24);
    EXPECT_EQ(r.row(0)[1 + 3 * 256 + 2], 0);
    EXPECT_EQ(r.row(1)[1 + 3 * 256], 0x12);
}

TEST_F(PngFiles, WriterMakesExactlyOneIdatAndNoAncillaryChunks)
{
    Image32 img;
    ASSERT_TRUE(img.create(300, 300));
    // The multiplier is odd, so the low 24 bits differ for all 90000 pixels. That rules out a
    // palette, and the expected chunk list below therefore has no PLTE.
    for (size_t i = 0; i < img.pixelCount(); ++i) img.pixels[i] = uint32_t(i * 2654435761u) | 0xff000000u;
    ASSERT_TRUE(writeCompositePng(path("big.png"), img, 1));
    Bytes b = readBytes(path("big.png"));
    std::vector<std::string> types;
    size_t p = 8;
    while (p + 12 <= b.size()) {
        uint32_t len = loadU32be(&b[p]);
        types.emplace_back(reinterpret_cast<const char*>(&b[p + 4]), 4);
        // A chunk's CRC covers its 4 type bytes and its data but not the length field, hence 4 +
        // len bytes from p + 4.
        uLong crc = crc32(0, &b[p + 4], 4 + len);
        EXPECT_EQ(loadU32be(&b[p + 8 + len]), uint32_t(crc)) << types.back();
        p += 12 + len;
    }
    // Equality shows that the last chunk ends exactly at the end of the file, with no stray bytes
    // after it.
    EXPECT_EQ(p, b.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // IEND's CRC bytes.
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{174, 66, 96, 130}));
}

// IHDR data and the first two IDAT bytes (the zlib header, whose level bits tell the level class),
// and whether every row of the inflated data starts with filter type 0.
struct WrittenPng {
    Bytes ihdr;
    uint8_t zlibHeader[2] = {0, 0};
    // Stays false when the image data is missing, does not inflate or has the wrong size, so one
    // check on it covers those failures too.
    bool allRowsUnfiltered = false;
};

// rowBytes includes the filter byte: 8 for 7 indexed pixels, 91 for 30 RGB pixels.
WrittenPng inspectPng(const Bytes& b, size_t rowBytes, size_t height)
{
    WrittenPng w;
    Bytes idat;
    for (size_t p = 8; p + 12 <= b.size();) {
        uint32_t len = loadU32be(&b[p]);
        std::string type(reinterpret_cast<const char*>(&b[p + 4]), 4);
        if (type == "IHDR") w.ihdr.assign(b.begin() + long(p + 8), b.begin() + long(p + 8 + len));
        // Data is appended rather than assigned because a zlib stream may be spread over several
        // IDAT chunks.
        if (type == "IDAT") idat.insert(idat.end(), b.begin() + long(p + 8), b.begin() + long(p + 8 + len));
        p += 12 + len;
    }
    if (idat.size() < 2) return w;
    w.zlibHeader[0] = idat[0];
    w.zlibHeader[1] = idat[1];
    Bytes raw(rowBytes * height);
    uLongf n = uLongf(raw.size());
    // The buffer has exactly the expected size: longer data makes uncompress fail, and shorter
    // data shows up in n.
    if (uncompress(raw.data(), &n, idat.data(), uLong(idat.size())) != Z_OK || n != raw.size()) return w;
    w.allRowsUnfiltered = true;
    for (size_t y = 0; y < height; ++y) w.allRowsUnfiltered = w.allRowsUnfiltered && raw[y * rowBytes] == 0;
    return w;
}

TEST_F(PngFiles, HeaderFieldsLevelAndFilterOfEachFrontEnd)
{
    Image32 few, many;
    ASSERT_TRUE(few.create(7, 3));
    few.fill(0xff102030u);
    ASSERT_TRUE(many.create(30, 20));
    // The values i * 977 stay below 2^24 and are all different, so the 600 pixels have 600 colours
    // and the writer has to choose RGB. The single colour of the other image gives the indexed
    // form.
    for (size_t i = 0; i < many.pixelCount(); ++i) many.pixels[i] = 0xff000000u | uint32_t(i * 977);
    DensityPlane plane;
    ASSERT_TRUE(plane.create(7, 3));
    plane.clear();
    // The files are written while this array is initialised, so all five exist before the loop
    // starts. The names in the list after it must keep the same order as the cases.
    struct Case {
        const char* what;
        bool written;
        uint32_t w, h;
        uint8_t depth, colourType;
        size_t rowBytes;
        int levelClass;  // zlib FLEVEL: 0 for levels 0-1, 1 for 2-5, 2 for 6, 3 for 7-9
    } cases[] = {
        {"indexed composite, level 1", writeCompositePng(path("a.png"), few, 1), 7, 3, 8, 3, 8, 0},
        {"RGB composite, level 9", writeCompositePng(path("b.png"), many, 9), 30, 20, 8, 2, 91, 3},
        {"transparent composite", writeTransparentCompositePng(path("c.png"), few), 7, 3, 8, 6, 29, 2},
        {"layer as RGBA", writeLayerRgbaPng(path("d.png"), plane, 0x123456u), 7, 3, 8, 6, 29, 2},
        {"layer as indexed ramp", writeLayerIndexedPng(path("e.png"), plane, 0, 0xffffffu), 7, 3, 8, 3, 8, 2},
    };
    const char* files[] = {"a.png", "b.png", "c.png", "d.png", "e.png"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.written);
        WrittenPng w = inspectPng(readBytes(path(files[i])), c.rowBytes, c.h);
        ASSERT_EQ(w.ihdr.size(), 13u);
        EXPECT_EQ(loadU32be(&w.ihdr[0]), c.w);
        EXPECT_EQ(loadU32be(&w.ihdr[4]), c.h);
        EXPECT_EQ(w.ihdr[8], c.depth);
        EXPECT_EQ(w.ihdr[9], c.colourType);
        // Compression method, filter method and interlace, joined by OR so that one comparison
        // requires all three to be 0.
        EXPECT_EQ(w.ihdr[10] | w.ihdr[11] | w.ihdr[12], 0);
        EXPECT_EQ(w.zlibHeader[0], 0x78);
        // The level class sits in the top two bits of the second zlib byte: 0x9c, usual for level
        // 6, gives 2.
        EXPECT_EQ(w.zlibHeader[1] >> 6, c.levelClass);
        EXPECT_TRUE(w.allRowsUnfiltered);
    }
}

TEST_F(PngFiles, LayerFrontEnds)
{
    DensityPlane plane;
    ASSERT_TRUE(plane.create(5, 3));
    plane.clear();
    plane.row(0)[0] = 255;
    plane.row(1)[2] = 128;
    plane.row(2)[4] = 7;
    ASSERT_TRUE(writeLayerRgbaPng(path("rgba.png"), plane, 0x00ff8000u));
    PngRaster r;
    FileSource src;
    ASSERT_TRUE(src.open(path("rgba.png")));
    ASSERT_TRUE(readPngRaster(src, r));
    ASSERT_EQ(r.bitsPerPixel, 32);
    // Skips the filter byte, so that pixel x starts at x * 4.
    const uint8_t* row1 = r.row(1) + 1;
    EXPECT_EQ(row1[2 * 4 + 3], 128);
    EXPECT_EQ(row1[0], 0xff);  // density 0 still carries the colour
    EXPECT_EQ(row1[1], 0x80);
    EXPECT_EQ(row1[3], 0);

    ASSERT_TRUE(writeLayerIndexedPng(path("idx.png"), plane, 0x000000u, 0xffffffu));
    // The same source object is used for both files, so the first is closed before the second is
    // opened.
    src.close();
    ASSERT_TRUE(src.open(path("idx.png")));
    ASSERT_TRUE(readPngRaster(src, r));
    ASSERT_EQ(r.bitsPerPixel, 8);
    ASSERT_EQ(r.paletteCount, 256);
    EXPECT_EQ(r.row(2)[1 + 4], 7);
    EXPECT_EQ(r.palette[0], 255);      // paper at index 0
    EXPECT_EQ(r.palette[255 * 3], 0);  // ink at 255
    // The ramp falls from white at 0 to black at 255, so entry 128 is 255 - 128 = 127.
    EXPECT_EQ(r.palette[128 * 3], 127);

    Image32 t;
    ASSERT_TRUE(t.create(2, 1));
    // A half transparent colour and a fully transparent white must both return bit for bit: colour
    // is stored unmultiplied by alpha and is kept even where alpha is 0.
    t.row(0)[0] = 0x80112233u;
    t.row(0)[1] = 0x00ffffffu;
    ASSERT_TRUE(writeTransparentCompositePng(path("t.png"), t));
    Image32 back;
    bool alpha = false;
    ASSERT_TRUE(loadPicture(path("t.png"), back, alpha));
    EXPECT_TRUE(alpha);
    EXPECT_EQ(back.row(0)[0], 0x80112233u);
    EXPECT_EQ(back.row(0)[1], 0x00ffffffu);
}

TEST_F(PngFiles, PicturesFromImageMagickRead)
{
    // Every colour type and depth ImageMagick writes, plain and interlaced; 16-bit samples must come
    // out as ImageMagick's own reduction to 8 bits, and transparency (alpha channel or tRNS) as alpha.
    struct Case {
        const char* args;
        bool alpha;
    } cases[] = {
        {"-size 19x7 gradient:black-white -depth 8 PNG8:", false},
        {"-size 19x7 gradient:red-blue -depth 8 PNG24:", false},
        {"-size 19x7 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel PNG32:", true},
        {"-size 19x7 pattern:checkerboard -type bilevel -depth 1 PNG:", false},
        {"-size 19x7 gradient:black-white -colorspace gray -depth 2 PNG:", false},
        {"-size 19x7 gradient:black-white -colorspace gray -depth 4 PNG:", false},
        {"-size 19x7 gradient:black-white -colorspace gray -depth 8 PNG:", false},
        {"-size 19x7 xc:red -fill blue -draw 'point 3,2' -fill lime -draw 'rectangle 5,5 18,6' "
         "-define png:bit-depth=2 -define png:color-type=3 PNG:",
         false},
        {"-size 19x7 gradient:red-blue -colors 12 -define png:bit-depth=4 -define png:color-type=3 PNG:",
         false},
        // A palette with a tRNS chunk: the transparent entry reads with alpha 0.
        {"-size 19x7 xc:red -fill blue -draw 'point 3,2' -transparent red PNG8:", true},
        // ImageMagick's default for antialiased grey art: 16-bit grey.
        {"-size 19x7 gradient:black-white -colorspace gray -depth 16 PNG:", false},
        {"-size 19x7 gradient:red-blue -depth 16 PNG48:", false},
        {"-size 19x7 gradient:red-blue -alpha set -channel A -evaluate set 30% +channel -depth 16 PNG64:",
         true},
        {"-size 19x7 gradient:black-white -colorspace gray -alpha set -channel A -evaluate set 40% +channel "
         "-define png:color-type=4 -depth 8 PNG:",
         true},
        {"-size 19x7 gradient:black-white -colorspace gray -alpha set -channel A -evaluate set 40% +channel "
         "-define png:color-type=4 -depth 16 PNG:",
         true},
        // Grey and RGB with a tRNS colour key.
        {"-size 19x7 xc:gray50 -fill white -draw 'rectangle 2,2 9,4' -transparent gray50 "
         "-define png:color-type=0 -define png:bit-depth=8 PNG:",
         true},
        {"-size 19x7 gradient:red-blue -fill lime -draw 'point 4,4' -transparent lime -define "
         "png:color-type=2 PNG:",
         true},
        // Adam7 at sub-byte, byte and 16-bit depths, in every colour type.
        {"-interlace PNG -size 19x7 pattern:checkerboard -type bilevel -depth 1 PNG:", false},
        {"-interlace PNG -size 19x7 gradient:black-white -colorspace gray -depth 4 PNG:", false},
        {"-interlace PNG -size 19x7 gradient:red-blue -colors 12 -define png:color-type=3 PNG8:", false},
        {"-interlace PNG -size 19x7 gradient:red-blue -depth 8 PNG24:", false},
        {"-interlace PNG -size 19x7 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel "
         "PNG32:",
         true},
        {"-interlace PNG -size 19x7 gradient:red-blue -alpha set -channel A -evaluate set 30% +channel "
         "-depth 16 "
         "PNG64:",
         true},
        {"-interlace PNG -size 1x1 xc:gray40 -colorspace gray -depth 16 PNG:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string args = c.args;
        // Every argument string ends with a format prefix such as PNG8: and the path must follow
        // its colon directly. The search runs from the right because gradient: and xc: contain
        // colons too.
        size_t colon = args.rfind(':');
        std::string out = args.substr(0, colon + 1) + path("im.png");
        ASSERT_TRUE(convert(out));
        // The reference pixels from ImageMagick as raw 16-bit RGBA, rounded to 8 bits here.
        ASSERT_TRUE(convert(path("im.png") + " -depth 16 -endian MSB RGBA:" + path("im.rgba")));
        Bytes ref = readBytes(path("im.rgba"));
        Image32 img;
        bool alpha = false;
        ASSERT_TRUE(loadPicture(path("im.png"), img, alpha));
        const int w = img.width, h = img.height;
        // Four 16-bit samples make 8 bytes per pixel, so a wrong size here would put every offset
        // below out of step.
        ASSERT_EQ(ref.size(), size_t(w * h * 8));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t q[4];
                // This c counts channels and hides the test case of the same name until the loop
                // ends; the alpha check after the pixel loops uses the case again.
                for (int c = 0; c < 4; ++c) {
                    const uint8_t* v = &ref[size_t(y * w + x) * 8 + size_t(c) * 2];
                    // Adding half the divisor rounds to nearest: 32767 becomes 127 and 32768
                    // becomes 128. Cutting off the low byte would give other results for some
                    // samples.
                    q[c] = uint8_t(((v[0] << 8 | v[1]) * 255 + 32767) / 65535);
                }
                uint32_t want = (uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2];
                ASSERT_EQ(img.row(y)[x] & 0xffffffu, want) << x << "," << y;
                // Alpha values are compared only when the loader reports alpha; the check after
                // the loops catches a wrong report, so a lost channel cannot pass unseen.
                if (alpha) {
                    ASSERT_EQ(img.row(y)[x] >> 24, q[3]);
                }
            }
        EXPECT_EQ(alpha, c.alpha);
    }
}

TEST(PngReader, EveryFilterTypeUndoesExactly)
{
    // Rows filtered with each of the five types by hand, for grey (1 byte per pixel), RGB (3) and
    // RGBA (4); the rotation puts every type on the first row too, whose row above counts as zeros.
    const int w = 6, h = 5;
    struct {
        int colourType, bpp;
    } kinds[] = {{0, 1}, {2, 3}, {6, 4}};
    for (auto kind : kinds) {
        const int bpp = kind.bpp;
        for (int first = 0; first < 5; ++first) {
            SCOPED_TRACE(testing::Message() << "bpp " << bpp << " first type " << first);
            uint8_t raw[h][w * 4];
            for (int y = 0; y < h; ++y)
                for (int i = 0; i < w * bpp; ++i)
                    raw[y][i] = uint8_t(i * 37 + y * 91 + (i * i) % 13 + first * 5);
            Bytes filtered;
            for (int y = 0; y < h; ++y) {
                // With five rows and five starting types each row meets each filter once; starting
                // at 3, the rows use 3, 4, 0, 1, 2.
                const int type = (y + first) % 5;
                filtered.push_back(uint8_t(type));
                for (int i = 0; i < w * bpp; ++i) {
                    // The left, upper and upper-left neighbours come from the unfiltered bytes,
                    // because the reader predicts from bytes it has already restored. Left means
                    // one whole pixel back, so red is predicted from red. Neighbours outside the
                    // picture count as 0.
                    int a = i >= bpp ? raw[y][i - bpp] : 0;
                    int b = y > 0 ? raw[y - 1][i] : 0;
                    int c = (y > 0 && i >= bpp) ? raw[y - 1][i - bpp] : 0;
                    int pred = 0;
                    switch (type) {
                        case 1:
                            pred = a;
                            break;
                        case 2:
                            pred = b;
                            break;
                        case 3:
                            // The sum must not wrap at 8 bits: 200 and 200 average to 200, whereas
                            // a wrapped sum of 144 would give 72.
                            pred = (a + b) / 2;
                            break;
                        case 4: {
                            int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                                pc = std::abs(p - c);
                            // Ties go to left, then upper, then upper-left, and the order matters.
                            // With a = 10, b = 10, c = 5, p is 15 and both a and b are 5 away, so
                            // a wins.
                            pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                            break;
                        }
                    }
                    // The difference wraps modulo 256, and the reader's addition wraps back: 5
                    // with a prediction of 250 is stored as 11, and 11 + 250 gives 5 again.
                    filtered.push_back(uint8_t(raw[y][i] - pred));
                }
            }
            PngBuilder png;
            png.ihdr(w, h, 8, kind.colourType);
            png.chunk("IDAT", PngBuilder::deflate(filtered));
            png.iend();
            PngRaster r;
            ASSERT_TRUE(readMem(png.out, r));
            for (int y = 0; y < h; ++y)
                EXPECT_EQ(0, std::memcmp(r.row(uint32_t(y)) + 1, raw[y], size_t(w * bpp))) << "row " << y;
        }
    }
}

TEST(PngReader, ImageDataSpreadOverChunksWithOthersBetween)
{
    Bytes raw;
    for (int y = 0; y < 40; ++y) {
        raw.push_back(0);
        for (int x = 0; x < 40; ++x) raw.push_back(uint8_t(x * y));
    }
    Bytes z = PngBuilder::deflate(raw);
    PngBuilder png;
    png.ihdr(40, 40, 8, 0);
    // The cuts ignore deflate block and row limits, so the inflater has to carry its state across
    // chunks and past the text chunk. The last part also takes the remainder of the division.
    size_t third = z.size() / 3;
    png.chunk("IDAT", Bytes(z.begin(), z.begin() + long(third)));
    png.chunk("tEXt", Bytes{'a', 0, 'b'});
    png.chunk("IDAT", Bytes(z.begin() + long(third), z.begin() + long(2 * third)));
    png.chunk("IDAT", Bytes(z.begin() + long(2 * third), z.end()));
    png.iend();
    PngRaster r;
    ASSERT_TRUE(readMem(png.out, r));
    // 39 * 39 = 1521, which is 241 modulo 256. As the last byte of the picture it is right only if
    // all three parts were joined in order.
    EXPECT_EQ(r.row(39)[1 + 39], uint8_t(39 * 39));
}

TEST(PngReader, GreyLevelsAndPaletteIndexesBeyondThePalette)
{
    // Grey depth 2: samples 0..3 become 0, 85, 170, 255.
    PngBuilder g;
    g.ihdr(4, 1, 2, 0);
    g.chunk("IDAT", PngBuilder::deflate(Bytes{0, 0x1b}));  // 00 01 10 11
    g.iend();
    PngRaster r;
    ASSERT_TRUE(readMem(g.out, r));
    auto px = toPixels(r);
    EXPECT_EQ(px[0], 0xff000000u);
    EXPECT_EQ(px[1], 0xff555555u);
    EXPECT_EQ(px[2], 0xffaaaaaau);
    EXPECT_EQ(px[3], 0xffffffffu);

    // A two-entry palette and indexes 0, 1, 2, 200: the last two take entry 0's colour.
    PngBuilder p;
    p.ihdr(4, 1, 8, 3);
    p.chunk("PLTE", Bytes{10, 20, 30, 40, 50, 60});
    // Both palette entries are made fully transparent, so entry 0 used directly can be told from
    // entry 0 used as a substitute. Index 200 takes its colour from entry 0 but its alpha from its
    // own position, which lies beyond the tRNS data, so it is opaque.
    p.chunk("tRNS", Bytes{0, 0});
    p.chunk("IDAT", PngBuilder::deflate(Bytes{0, 0, 1, 2, 200}));
    p.iend();
    ASSERT_TRUE(readMem(p.out, r));
    px = toPixels(r);
    EXPECT_EQ(r.bitsPerPixel, 32);  // tRNS: one alpha per entry, entries beyond it opaque
    EXPECT_EQ(px[0], 0x000a141eu);
    EXPECT_EQ(px[1], 0x0028323cu);
    EXPECT_EQ(px[2], 0xff0a141eu);
    EXPECT_EQ(px[3], 0xff0a141eu);
}

TEST(PngReader, IndexedSubByteDepthsUnpackMostSignificantFirst)
{
    // Width 5 at depths 1, 2 and 4; the second row repeats the first through the Sub filter, whose
    // left neighbour is the previous byte (one byte per pixel below depth 8).
    const Bytes palette{0, 0, 0, 10, 20, 30, 20, 40, 60, 30, 60, 90, 40, 80, 120};
    struct Case {
        int depth;
        Bytes packed;
        int index[5];
    } cases[] = {
        {1, {0xb0}, {1, 0, 1, 1, 0}},
        {2, {0xe4, 0xc0}, {3, 2, 1, 0, 3}},
        {4, {0x01, 0x23, 0x40}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Bytes raw{0};
        raw.insert(raw.end(), c.packed.begin(), c.packed.end());
        raw.push_back(1);
        // Differences are taken between packed bytes, not between pixels. At depth 2 the second
        // byte is 0xc0 - 0xe4, stored as 0xdc.
        for (size_t i = 0; i < c.packed.size(); ++i)
            raw.push_back(uint8_t(c.packed[i] - (i ? c.packed[i - 1] : 0)));
        PngBuilder p;
        p.ihdr(5, 2, c.depth, 3);
        p.chunk("PLTE", palette);
        p.chunk("IDAT", PngBuilder::deflate(raw));
        p.iend();
        PngRaster r;
        ASSERT_TRUE(readMem(p.out, r));
        // The raster keeps the packed depth; indexes are unpacked and looked up in the palette
        // only during the conversion to pixels.
        EXPECT_EQ(r.bitsPerPixel, c.depth);
        auto px = toPixels(r);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x) {
                int i = c.index[x];
                uint32_t want =
                    0xff000000u | uint32_t(i * 10) << 16 | uint32_t(i * 20) << 8 | uint32_t(i * 30);
                EXPECT_EQ(px[size_t(y * 5 + x)], want) << x << "," << y;
            }
    }
}

TEST(PngReader, EarlyEndLeavesZeroRowsAndExtraDataIsIgnored)
{
    Bytes raw;
    for (int y = 0; y < 4; ++y) {
        raw.push_back(0);
        for (int x = 0; x < 3 * 4; ++x) raw.push_back(0x77);
    }
    // Only the first two rows, stream not finished: the missing rows stay black.
    Bytes half(raw.begin(), raw.begin() + 26);
    z_stream s{};
    deflateInit(&s, 6);
    Bytes z(200);
    s.next_in = half.data();
    s.avail_in = uInt(half.size());
    s.next_out = z.data();
    s.avail_out = uInt(z.size());
    // The sync flush pushes out all data given so far without a final block or checksum. The
    // reader therefore gets two complete rows and then simply runs out of input.
    deflate(&s, Z_SYNC_FLUSH);
    z.resize(size_t(s.total_out));
    deflateEnd(&s);
    PngBuilder a;
    a.ihdr(4, 4, 8, 2);
    a.chunk("IDAT", z);
    a.iend();
    PngRaster r;
    ASSERT_TRUE(readMem(a.out, r));
    auto px = toPixels(r);
    EXPECT_EQ(px[3 * 4], 0xff777777u);  // top row (last in memory)
    EXPECT_EQ(px[0], 0xff000000u);      // bottom row missing: black

    // Twice the data the image holds, then more IDAT chunks: read without overrun.
    Bytes doubled = raw;
    doubled.insert(doubled.end(), raw.begin(), raw.end());
    PngBuilder b;
    b.ihdr(4, 4, 8, 2);
    b.chunk("IDAT", PngBuilder::deflate(doubled));
    b.chunk("IDAT", PngBuilder::deflate(raw));
    b.iend();
    ASSERT_TRUE(readMem(b.out, r));
    // This is the bottom row, which the previous read into the same raster left black, so the grey
    // must come from the second file's fourth row.
    EXPECT_EQ(toPixels(r)[0], 0xff777777u);
}

TEST(PngReader, MalformedFilesFailCleanly)
{
    // Returns just the signature and the IHDR chunk, so that each case adds only what it needs to
    // reach its error.
    auto base = [](uint32_t w, uint32_t h, int depth, int type, int interlace = 0) {
        PngBuilder p;
        p.ihdr(w, h, depth, type, interlace);
        return p;
    };
    // Two rows of two RGB pixels, each row with its filter byte. Most cases use this valid stream
    // so that the reported error comes from the header or the palette and not from the data.
    Bytes pixels = PngBuilder::deflate(Bytes(2 * (1 + 2 * 3), 0));
    struct Case {
        const char* what;
        Bytes file;
        PictureError why;
    };
    std::vector<Case> cases;
    {
        PngBuilder p = base(2, 2, 16, 3);
        p.chunk("PLTE", Bytes(6, 0));
        p.chunk("IDAT", pixels);
        cases.push_back({"16-bit indexed", p.out, PictureError::BadHeader});
    }
    {
        PngBuilder p = base(2, 2, 4, 4);
        p.chunk("IDAT", pixels);
        cases.push_back({"grey with alpha at depth 4", p.out, PictureError::BadHeader});
    }
    {
        PngBuilder p = base(2, 2, 8, 2, 2);
        p.chunk("IDAT", pixels);
        cases.push_back({"interlace method 2", p.out, PictureError::UnknownMethod});
    }
    {
        PngBuilder p = base(2, 2, 8, 3);
        p.chunk("IDAT", pixels);
        p.iend();
        cases.push_back({"indexed without PLTE", p.out, PictureError::MissingPalette});
    }
    {
        PngBuilder p = base(2, 2, 4, 2);
        p.chunk("IDAT", pixels);
        cases.push_back({"RGB at depth 4", p.out, PictureError::BadHeader});
    }
    {
        PngBuilder p = base(2, 2, 8, 2);
        // The two zlib header bytes are valid, but the next byte announces block type 3, which
        // deflate does not define. Such data is an error, unlike data that merely stops early.
        p.chunk("IDAT", Bytes{0x78, 0x9c, 0xff, 0xff, 0xff, 0x00});
        cases.push_back({"corrupt zlib", p.out, PictureError::Damaged});
    }
    {
        PngBuilder p = base(0, 2, 8, 2);
        p.chunk("IDAT", pixels);
        cases.push_back({"width 0", p.out, PictureError::BadHeader});
    }
    {
        // There is no image data at all, so the size has to be refused from the header alone.
        PngBuilder p = base(0x7fffffff, 0x7fffffff, 8, 6);
        cases.push_back({"huge", p.out, PictureError::TooLarge});
    }
    {
        PngBuilder p;
        p.chunk("IDAT", pixels);
        cases.push_back({"no IHDR", p.out, PictureError::NotRecognised});
    }
    {
        PngBuilder p = base(2, 2, 8, 2);
        Bytes b = p.out;
        b[0] = 0x88;
        cases.push_back({"bad signature", b, PictureError::NotRecognised});
    }
    {
        PngBuilder p = base(2, 2, 8, 2);
        Bytes b = p.out;
        // The first chunk's type starts at byte 12, after the signature and the length, so this
        // changes the R.
        b[12 + 3] = 'x';  // IHDR renamed
        cases.push_back({"IHDR renamed", b, PictureError::NotRecognised});
    }
    {
        PngBuilder p;
        p.chunk("IHDR", Bytes(12, 0));
        cases.push_back({"short IHDR", p.out, PictureError::BadHeader});
    }
    for (const Case& c : cases) {
        PngRaster r;
        PictureError why = PictureError::None;
        MemorySource src(c.file.data(), c.file.size());
        EXPECT_FALSE(readPngRaster(src, r, &why)) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
        // A failed read must leave no pixel buffer behind, as a caller could take a partly filled
        // one for a picture.
        EXPECT_FALSE(r.pixels) << c.what;
    }
    // Truncated at every byte of the header part: fails, never crashes.
    PngBuilder good = base(3, 2, 8, 2);
    good.chunk("IDAT", PngBuilder::deflate(Bytes(2 * (1 + 9), 5)));
    good.iend();
    // The signature takes 8 bytes and the whole IHDR chunk 25, with its CRC, so 33 is the first
    // length with a complete header.
    for (size_t n = 0; n < 33; ++n) {
        PngRaster r;
        EXPECT_FALSE(readMem(Bytes(good.out.begin(), good.out.begin() + long(n)), r)) << n;
    }
    // Past the header a cut file still reads; the rows it lacks stay zero.
    for (size_t n = 33; n <= good.out.size(); ++n) {
        PngRaster r;
        EXPECT_TRUE(readMem(Bytes(good.out.begin(), good.out.begin() + long(n)), r)) << n;
    }
}

TEST_F(PngFiles, LargePicturesCompressedOnSeveralThreadsReadEverywhere)
{
    PngRaster r;
    ASSERT_TRUE(r.allocate(24, 1300, 1200));
    for (uint32_t y = 0; y < r.height; ++y)
        for (int i = 1; i < r.rowBytes; ++i) r.row(y)[i] = uint8_t((i % 97 < 30) ? i * y : 255);
    ASSERT_TRUE(writePngFile(path("big.png"), r, 1, 4));
    FileSource src;
    PngRaster back;
    ASSERT_TRUE(src.open(path("big.png")));
    ASSERT_TRUE(readPngRaster(src, back));
    for (uint32_t y = 0; y < r.height; ++y)
        ASSERT_EQ(0, std::memcmp(back.row(y) + 1, r.row(y) + 1, size_t(r.rowBytes) - 1)) << y;
    // Another decoder agrees (it checks the CRCs and the Adler-32 too).
    ASSERT_TRUE(convert(path("big.png") + " -depth 8 RGB:" + path("big.rgb")));
    Bytes rgb = readBytes(path("big.rgb"));
    ASSERT_EQ(rgb.size(), size_t(1300) * 1200 * 3);
    // The raw RGB file has no filter bytes, so row 777 starts at 777 * 3900, while the raster row
    // is compared from its second byte.
    EXPECT_EQ(0, std::memcmp(rgb.data() + size_t(1300) * 3 * 777, r.row(777) + 1, 1300 * 3));
    MemorySink cut;
    // The sink stops taking bytes partway through the output, and the failure must also come back
    // from the call that compresses in several pieces.
    cut.limit = 100000;
    EXPECT_FALSE(writePngRaster(cut, r, 1, 4));
}

TEST(PngWriter, WriteErrorsFail)
{
    PngRaster r;
    ASSERT_TRUE(r.allocate(24, 64, 64));
    for (uint32_t y = 0; y < 64; ++y)
        for (int i = 1; i < r.rowBytes; ++i) r.row(y)[i] = uint8_t(i * y);
    MemorySink whole;
    ASSERT_TRUE(writePngRaster(whole, r, 6));
    // The limits stop the output before the first byte, one byte short of the signature, just past
    // the header chunk, halfway, and one byte before the end. The last shows that even the final
    // write's result is checked.
    for (uint64_t limit :
         {uint64_t(0), uint64_t(7), uint64_t(40), whole.bytes.size() / 2, whole.bytes.size() - 1}) {
        MemorySink s;
        s.limit = limit;
        EXPECT_FALSE(writePngRaster(s, r, 6)) << limit;
    }
    // A raster that was never allocated is refused too, although this sink has no limit set.
    PngRaster empty;
    MemorySink s;
    EXPECT_FALSE(writePngRaster(s, empty, 6));
}

}  // namespace
