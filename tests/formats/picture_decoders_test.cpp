// JPEG and GIF pictures made by common tools, and files the libraries refuse.
#include "core/image32.h"
#include "format_test_util.h"
#include "formats/gif_decoder.h"
#include "formats/jpeg_decoder.h"
#include "formats/picture_header.h"
#include "formats/picture_loader.h"
#include "formats/document_io.h"
#include "tests/support/hostile_files.h"

namespace {

// Runs small pictures through the JPEG, GIF and PNG entry points and checks sizes, a few pixels
// and refusals. The fixture tests mostly let convert write files into the scratch directory and
// load them back through loadPicture, while damaged or limit-breaking data goes from memory
// straight to decodeJpeg and decodeGif. The header tests feed hand-written bytes to
// readPictureSize, which has to find a size without decoding. A refused decode must return false
// and also leave the image empty.
class PictureFiles : public ScratchDir {};

TEST_F(PictureFiles, JpegVariantsDecode)
{
    const char* variants[] = {"-quality 95", "-quality 90 -interlace Plane", "-colorspace gray -quality 95",
                              "-sampling-factor 1x1 -quality 95", "-colorspace CMYK -quality 95"};
    ASSERT_TRUE(
        convert("-size 40x24 xc:'#ff0000' -fill '#0000ff' -draw 'rectangle 20,0 39,23' " + path("src.png")));
    for (const char* v : variants) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(convert(path("src.png") + " " + v + " " + path("p.jpg")));
        int64_t w, h;
        ASSERT_TRUE(readPictureSizeFile(path("p.jpg"), w, h));
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 24);
        Image32 img;
        // Starts as true so that the check below shows the loader has written it.
        bool alpha = true;
        ASSERT_TRUE(loadPicture(path("p.jpg"), img, alpha));
        EXPECT_FALSE(alpha);
        ASSERT_EQ(img.width, 40);
        ASSERT_EQ(img.height, 24);
        // Row 12 is mid-height, and columns 4 and 34 lie well inside the red (0 to 19) and blue
        // (20 to 39) halves, away from the edge where JPEG blurs colour. Pixels hold red in bits
        // 16 to 23 and blue in bits 0 to 7.
        uint32_t left = img.row(12)[4], right = img.row(12)[34];
        bool grey = std::string(v).find("gray") != std::string::npos;
        if (grey) {
            // Grey levels: equal channels, red lighter than blue.
            EXPECT_EQ(left & 255, (left >> 16) & 255);
            EXPECT_EQ(right & 255, (right >> 8) & 255);
            // With the common luma weights red becomes about 76 and blue about 29, so a margin of
            // 10 leaves room for other weights and for coding loss.
            EXPECT_GT(int(left & 255), int(right & 255) + 10);
        } else {
            // JPEG is lossy and the CMYK variant adds a conversion, so the channels are held to
            // ranges and not to exact values.
            EXPECT_GT(int((left >> 16) & 255), 200);
            EXPECT_LT(int(left & 255), 60);
            EXPECT_GT(int(right & 255), 200);
            EXPECT_LT(int((right >> 16) & 255), 60);
        }
    }
}

TEST_F(PictureFiles, GifFirstFrameAndTransparencyStaysBlack)
{
    ASSERT_TRUE(
        convert("-size 10x6 xc:'#00ff00' -fill '#ff0000' -draw 'rectangle 0,0 4,5' -transparent '#00ff00' " +
                path("t.gif")));
    Image32 img;
    bool alpha = true;
    ASSERT_TRUE(loadPicture(path("t.gif"), img, alpha));
    EXPECT_FALSE(alpha);
    ASSERT_EQ(img.width, 10);
    EXPECT_EQ(img.row(2)[1] & 0xffffffu, 0xff0000u);
    // Compares all 32 bits, unlike the masked check above, so the alpha byte of a transparent
    // pixel has to be 0 too.
    EXPECT_EQ(img.row(2)[8], 0u);
    // Animated: only the first frame; interlaced frames come out the same.
    ASSERT_TRUE(convert("-size 8x8 xc:'#0000ff' xc:'#ffff00' -loop 0 " + path("a.gif")));
    // Loads into the image that still holds the 10 × 6 picture, so the loader has to replace its
    // size as well as its pixels.
    ASSERT_TRUE(loadPicture(path("a.gif"), img, alpha));
    EXPECT_EQ(img.row(7)[7] & 0xffffffu, 0x0000ffu);
    // Twenty rows give each of the four GIF interlace passes something to do: rows 0, 8, 16, then
    // 4, 12, then 2, 6 and so on, then the odd rows.
    ASSERT_TRUE(convert("-size 9x20 gradient:black-white -colors 8 -interlace GIF " + path("i.gif")));
    ASSERT_TRUE(convert(path("i.gif") + " -interlace none " + path("n.gif")));
    Image32 a, b;
    ASSERT_TRUE(loadPicture(path("i.gif"), a, alpha));
    ASSERT_TRUE(loadPicture(path("n.gif"), b, alpha));
    ASSERT_EQ(a.pixelCount(), b.pixelCount());
    EXPECT_EQ(0, std::memcmp(a.pixels, b.pixels, a.pixelCount() * 4));
}

TEST_F(PictureFiles, DamagedJpegAndGifAreRefused)
{
    ASSERT_TRUE(convert("-size 16x16 gradient:red-blue " + path("g.jpg")));
    ASSERT_TRUE(convert("-size 16x16 gradient:red-blue " + path("g.gif")));
    Bytes jpg = readBytes(path("g.jpg"));
    Bytes gif = readBytes(path("g.gif"));
    struct Case {
        const char* what;
        Bytes data;
        bool jpeg;
    } cases[] = {
        {"jpeg magic only", Bytes{0xff, 0xd8, 0xff, 0xd9}, true},
        {"jpeg header cut", Bytes(jpg.begin(), jpg.begin() + 100), true},
        {"jpeg garbage", Bytes(300, 0x41), true},
        {"gif magic only", Bytes{'G', 'I', 'F', '8', '9', 'a'}, false},
        {"gif cut in the frame", Bytes(gif.begin(), gif.begin() + long(gif.size() / 2)), false},
        {"gif without frames",
         [&] {
             // Keeps the 13 bytes of signature and screen descriptor plus the global colour table,
             // whose entry count is 2 << the low three bits of byte 10: a value of 7 gives 256
             // entries, or 768 bytes. The trailer 0x3b then follows with no frame in between.
             Bytes b(gif.begin(), gif.begin() + 13 + 3 * (2 << (gif[10] & 7)));
             b.push_back(0x3b);
             return b;
         }(),
         false},
        {"gif garbage", Bytes(100, 0x47), false},
    };
    for (const Case& c : cases) {
        Image32 img;
        bool ok = c.jpeg ? decodeJpeg(c.data.data(), c.data.size(), img)
                         : decodeGif(c.data.data(), c.data.size(), img);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(img.isEmpty()) << c.what;
    }
}

TEST(PictureLimits, ProgressiveJpegWithTooManyScansIsRefused)
{
    // A handful of scans is normal; past 100 passes over a component the file is refused as the
    // scans arrive, a scan over three components counting three times.
    const struct {
        // 33 scans over three components make 99 passes and decode, while 34 make 102 and are
        // refused. Exactly 100 is still accepted.
        int scans, components;
        bool decodes;
    } cases[] = {{1, 1, true},     {100, 1, true}, {101, 1, false},
                 {5000, 1, false}, {33, 3, true},  {34, 3, false}};
    for (auto [scans, components, decodes] : cases) {
        SCOPED_TRACE(testing::Message() << scans << " scans of " << components);
        const hostile::Bytes file = hostile::emptyScanJpeg(64, 48, scans, components);
        Image32 img;
        EXPECT_EQ(decodeJpeg(file.data(), file.size(), img), decodes);
        EXPECT_EQ(img.width, decodes ? 64 : 0);
    }
}

TEST_F(PictureFiles, PngSizeCheckedIsTheSizeDecoded)
{
    // A chunk in front of IHDR that looks like one: the size check must not read 1 × 1 while the
    // decoder goes on to the real header.
    writeBytes(path("p.png"), hostile::blankGreyPng(300, 200, 1, 1));
    int64_t w = 0, h = 0;
    EXPECT_FALSE(readPictureSizeFile(path("p.png"), w, h));
    Image32 img;
    bool alpha = false;
    EXPECT_FALSE(loadPicture(path("p.png"), img, alpha));
    Document doc;
    // An open document of another size, so that a failed open which touched it would show in the
    // width below.
    ASSERT_TRUE(doc.create(23, 9, true));
    OpenResult r = openDocumentFile(path("p.png"), doc);
    EXPECT_EQ(r.status, OpenStatus::ReadFailed);
    EXPECT_FALSE(r.documentReplaced);
    EXPECT_EQ(doc.width, 23);

    // The same picture with IHDR first opens at its size.
    writeBytes(path("q.png"), hostile::blankGreyPng(300, 200));
    ASSERT_TRUE(readPictureSizeFile(path("q.png"), w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(openDocumentFile(path("q.png"), doc).status, OpenStatus::Ok);
    EXPECT_EQ(doc.width, 300);
    EXPECT_EQ(doc.height, 200);
}

TEST(PictureHeader, SizesFromEachKindAndJpegMarkersWithoutLength)
{
    // JPEG with fill bytes and a stand-alone marker before an SOF2 segment.
    Bytes j{0xff, 0xd8, 0xff, 0xe0, 0, 4,    1,    2,    0xff, 0xff, 0xd0,
            0xff, 0xc2, 0,    11,   8, 0x01, 0x2c, 0x02, 0x58, 3};
    MemorySource s(j.data(), j.size());
    int64_t w, h;
    ASSERT_TRUE(readPictureSize(s, w, h));
    // The frame header stores height before width, both big-endian: 01 2c is 300 and 02 58 is 600.
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 300);
    Bytes bad{0xff, 0xd8, 0xff, 0xe0, 0, 1};  // length below 2 would loop
    MemorySource s2(bad.data(), bad.size());
    EXPECT_FALSE(readPictureSize(s2, w, h));
    // The image ends before any frame header, so there is no size to report.
    Bytes eoi{0xff, 0xd8, 0xff, 0xd9, 0, 0};
    MemorySource s3(eoi.data(), eoi.size());
    EXPECT_FALSE(readPictureSize(s3, w, h));
    Bytes gif{'G', 'I', 'F', '8', '9', 'a', 0x29, 0x23, 0x10, 0};
    MemorySource s4(gif.data(), gif.size());
    ASSERT_TRUE(readPictureSize(s4, w, h));
    // GIF sizes are little-endian: 29 23 reads as 0x2329, which is 9001.
    EXPECT_EQ(w, 9001);
    EXPECT_EQ(h, 16);
    Bytes other{'P', 'K', 3, 4, 0, 0, 0, 0};
    MemorySource s5(other.data(), other.size());
    EXPECT_FALSE(readPictureSize(s5, w, h));
}

}  // namespace
