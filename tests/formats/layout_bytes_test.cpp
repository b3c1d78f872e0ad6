// Exact bytes of the fixed fields that round trips cannot see: the native layer record head, the
// sibling format's record and layer image, and both BMP headers.
#include <cstring>
#include <zlib.h>

#include "core/density_plane.h"
#include "core/image32.h"
#include "format_test_util.h"
#include "formats/bmp_writer.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/lnt_format.h"
#include "formats/tnr_format.h"

namespace {

// A 3 × 2 document with one layer: colour 0x123456, opacity 100, flags 0x05 (visible, a role),
// densities 0 200 0 / 0 7 255.
void makeSmallDocument(Document& doc)
{
    ASSERT_TRUE(doc.create(3, 2, false));
    Layer* l = doc.appendLayer(false);
    ASSERT_NE(l, nullptr);
    l->setName("ab");
    l->colour = 0x123456u;
    l->opacity = 100;
    l->flags = 0x05;
    const uint8_t d[2][3] = {{0, 200, 0}, {0, 7, 255}};
    for (int y = 0; y < 2; ++y) std::memcpy(l->plane.row(y), d[y], 3);
    doc.nextLayerNumber = 0x0203;
    doc.select(0);
}

TEST(LayoutBytes, NativeLayerRecordHead)
{
    Document doc;
    makeSmallDocument(doc);
    LntWriteOptions o;
    o.zeroRun = true;
    MemorySink sink;
    ASSERT_TRUE(writeLnt(sink, doc, o));
    const Bytes& b = sink.bytes;
    ASSERT_EQ(b.size(), 23u + 42 + 7);
    EXPECT_EQ(loadU16le(&b[8]), 3);
    EXPECT_EQ(loadU16le(&b[10]), 2);
    EXPECT_EQ(loadU16le(&b[12]), 1);
    EXPECT_EQ(loadU16le(&b[14]), 0x0203);
    EXPECT_EQ(loadU16le(&b[16]), 0);
    const uint8_t* r = &b[23];
    EXPECT_EQ(std::memcmp(r, "ab", 3), 0);
    EXPECT_EQ(r[32], 100);
    EXPECT_EQ(r[33], 0x05);
    const uint8_t colour[4] = {0x56, 0x34, 0x12, 0};
    EXPECT_EQ(std::memcmp(r + 34, colour, 4), 0);
    // Zero-run over the 3 × 2 values only (no row padding); the zeros at the end of the first row
    // and the start of the second are one run.
    EXPECT_EQ(loadU32le(r + 38), 7u);
    const uint8_t expect[7] = {0, 1, 200, 0, 2, 7, 255};
    EXPECT_EQ(std::memcmp(r + 42, expect, 7), 0);
}

TEST(LayoutBytes, SiblingRecordAndLayerImage)
{
    Document doc;
    makeSmallDocument(doc);
    MemorySink sink;
    ASSERT_TRUE(writeTnr(sink, doc, 0x00ffffff, nullptr));
    const Bytes& b = sink.bytes;
    EXPECT_EQ(loadU16le(&b[12]), 3);
    EXPECT_EQ(loadU16le(&b[14]), 2);
    EXPECT_EQ(loadU16le(&b[16]), 1);
    EXPECT_EQ(loadU16le(&b[18]), 0x0203);
    EXPECT_EQ(loadU16le(&b[20]), 0);
    // Thumbnail of a canvas within 90 × 90: the canvas size.
    EXPECT_EQ(loadU16le(&b[22]), 3);
    EXPECT_EQ(loadU16le(&b[24]), 2);
    EXPECT_EQ(loadU32le(&b[26]), 3u * 2 * 4);
    size_t p = 30 + 24;
    EXPECT_EQ(loadU32le(&b[p]), 35u);
    const uint8_t* r = &b[p + 4];
    EXPECT_EQ(std::memcmp(r, "ab", 3), 0);
    EXPECT_EQ(r[32], 0);     // reserved
    EXPECT_EQ(r[33], 100);   // opacity
    EXPECT_EQ(r[34], 0x05);  // the whole flag byte
    uint32_t d = loadU32le(r + 35);
    ASSERT_EQ(p + 4 + 39 + d, b.size());
    Bytes px(3 * 2 * 4 + 1);
    uLongf n = uLongf(px.size());
    ASSERT_EQ(uncompress(px.data(), &n, r + 39, d), Z_OK);
    ASSERT_EQ(n, 24u);
    // Rows bottom-up; ink pixels blue, green, red, density; empty ones white with 0.
    const uint8_t expect[24] = {
        0xff, 0xff, 0xff, 0, 0x56, 0x34, 0x12, 7,   0x56, 0x34, 0x12, 255,  // bottom row
        0xff, 0xff, 0xff, 0, 0x56, 0x34, 0x12, 200, 0xff, 0xff, 0xff, 0,    // top row
    };
    EXPECT_EQ(std::memcmp(px.data(), expect, 24), 0);
}

Bytes bmpHeader(uint32_t fileSize, uint32_t offset, uint32_t w, uint32_t h, uint16_t bits, uint32_t ppm)
{
    Bytes e(54, 0);
    e[0] = 'B';
    e[1] = 'M';
    storeU32le(&e[2], fileSize);
    storeU32le(&e[10], offset);
    storeU32le(&e[14], 40);
    storeU32le(&e[18], w);
    storeU32le(&e[22], h);
    storeU16le(&e[26], 1);
    storeU16le(&e[28], bits);
    storeU32le(&e[38], ppm);
    storeU32le(&e[42], ppm);
    return e;
}

TEST(LayoutBytes, BothBmpHeadersWhole)
{
    Image32 img;
    ASSERT_TRUE(img.create(5, 3));
    img.fill(0xff102030u);
    MemorySink a;
    ASSERT_TRUE(writeCompositeBmp(a, img));
    ASSERT_EQ(a.bytes.size(), 54u + 16 * 3);
    EXPECT_EQ(Bytes(a.bytes.begin(), a.bytes.begin() + 54), bmpHeader(54 + 48, 54, 5, 3, 24, 96));

    DensityPlane plane;
    ASSERT_TRUE(plane.create(5, 3));
    plane.clear();
    MemorySink l;
    ASSERT_TRUE(writeLayerBmp(l, plane, 0x000000u, 0xffffffu));
    ASSERT_EQ(l.bytes.size(), 1078u + 8 * 3);
    EXPECT_EQ(Bytes(l.bytes.begin(), l.bytes.begin() + 54), bmpHeader(1078 + 24, 1078, 5, 3, 8, 3780));
    // Palette entries are blue, green, red, 0.
    EXPECT_EQ(loadU32le(&l.bytes[54 + 255 * 4]), 0u);
    EXPECT_EQ(loadU32le(&l.bytes[54 + 1 * 4]), 0x00fefefeu);
}

}  // namespace
