/*
 * Checks the 32-bit image against small cases whose results can be worked out by hand: memory
 * layout, lines and frames, copying and scaling, and the exchange with density planes. Tests probe
 * single pixels by coordinates counted from the top left, and several also count the pixels of one
 * value, which catches stray writes elsewhere. Pixels are blue, green, red and a spare byte;
 * drawing calls differ in whether they keep that last byte, so many expected values spell it out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/density_plane.h"
#include "core/image32.h"
#include "core/union_table.h"
#include "tests/core/test_util.h"

namespace {

// Compares all 32 bits, so a pixel with the right colour but another spare byte is not counted.
// Goes through memory order, where the bottom-up rows make no difference.
int countPixels(const Image32& img, uint32_t v)
{
    int n = 0;
    for (size_t i = 0; i < img.pixelCount(); ++i) n += img.pixels[i] == v;
    return n;
}

}  // namespace

TEST(Image32, BottomUpLayoutAndColourBytes)
{
    Image32 img = makeImage(3, 2, 0);
    img.putPixel(1, 0, 0x00112233);  // top row is the last row in memory
    // In a 3 x 2 image row 0 starts at index 3, so x = 1 lands at index 4, the same pixel the byte
    // pointer below looks at.
    EXPECT_EQ(img.pixels[3 + 1], 0x00112233u);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(img.pixels + 4);
    EXPECT_EQ(bytes[0], 0x33);  // blue first
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(img.pixelAt(1, 0), 0x00112233u);
    // Reads outside the image give 0 and do not wrap into the neighbouring row.
    EXPECT_EQ(img.pixelAt(-1, 0), 0u);
    EXPECT_EQ(img.pixelAt(3, 0), 0u);
}

TEST(Image32, CreateFailureKeepsContents)
{
    Image32 img = makeImage(4, 4, 5);
    // An empty size is refused like a failed allocation, and in both cases the old size and pixels
    // must survive.
    EXPECT_FALSE(img.create(0, 3));
    {
        PixelBudgetScope budget(16);
        EXPECT_FALSE(img.create(100, 100));
    }
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.pixelAt(3, 3), 5u);
}

TEST(Image32, PutPixelInvertTwiceRestores)
{
    Image32 img = makeImage(2, 2, 0xAA123456);
    // The value 0xffffffff inverts the pixel and is not stored: 0x123456 becomes 0xEDCBA9 and the
    // spare byte 0xAA stays. Plain white is written as 0x00ffffff.
    img.putPixel(0, 0, 0xffffffffu);
    EXPECT_EQ(img.pixelAt(0, 0), 0xAAEDCBA9u);
    img.putPixel(0, 0, 0xffffffffu);
    EXPECT_EQ(img.pixelAt(0, 0), 0xAA123456u);
    img.putPixel(5, 5, 0);  // outside: nothing
    img.putPixel(-1, 0, 0);
    EXPECT_EQ(countPixels(img, 0xAA123456u), 4);
}

TEST(Image32, DigitalLine)
{
    Image32 img = makeImage(10, 10, 0);
    img.line(0, 0, 9, 4, 1);
    // Shallow line: x from 0 to 8 stepped, y = floor(0.5 + x * 4/9), end point last.
    for (int x = 0; x < 9; ++x) {
        // Fixed point with 18 fraction bits, where 1 << 17 is one half. The step is 1048576 / 9 =
        // 116508, so x = 1 gives 247580, still row 0, and x = 2 gives 364088, row 1.
        int64_t fixed = (int64_t{1} << 17) + x * ((4 * (int64_t{1} << 18)) / 9);
        EXPECT_EQ(img.pixelAt(x, static_cast<int>(fixed >> 18)), 1u) << x;
    }
    EXPECT_EQ(img.pixelAt(9, 4), 1u);
    // One pixel per column, so the end point is neither missing nor drawn beside another one.
    EXPECT_EQ(countPixels(img, 1), 10);

    Image32 back = makeImage(10, 10, 0);
    back.line(9, 4, 0, 0, 1);  // reverse direction, steps from x = 9 down
    EXPECT_EQ(back.pixelAt(0, 0), 1u);
    EXPECT_EQ(back.pixelAt(9, 4), 1u);
    EXPECT_EQ(countPixels(back, 1), 10);

    Image32 dot = makeImage(3, 3, 0);
    dot.line(1, 1, 1, 1, 7);
    EXPECT_EQ(countPixels(dot, 7), 1);
    dot.line(1, 0, 1, 2, 8);  // steep: y stepped
    EXPECT_EQ(dot.pixelAt(1, 0), 8u);
    EXPECT_EQ(dot.pixelAt(1, 1), 8u);
    EXPECT_EQ(dot.pixelAt(1, 2), 8u);
}

TEST(Image32, FramesAndReplacement)
{
    Image32 img = makeImage(8, 8, 0);
    img.frameRect(1, 1, 4, 3, 5);
    // A 4 x 3 outline has 2 * 4 + 2 * 1 = 10 pixels.
    EXPECT_EQ(countPixels(img, 5), 10);
    EXPECT_EQ(img.pixelAt(2, 2), 0u);
    img.frameRectPut(1, 1, 4, 3, 0xffffffffu);
    // A corner drawn by both its edges would be inverted back to 5 and lower this count.
    EXPECT_EQ(countPixels(img, 5 ^ 0xffffff), 10);  // every outline pixel inverted exactly once
    img.frameRectPut(1, 1, 4, 3, 0xffffffffu);
    EXPECT_EQ(countPixels(img, 5), 10);
    img.frameRectPut(6, 6, 5, 5, 9);  // cut at the image's edges
    EXPECT_EQ(img.pixelAt(7, 6), 9u);

    Image32 r = makeImage(4, 1, 0x00ffffff);
    r.putPixel(1, 0, 0xFF000000);  // spare byte differs, low 24 bits are the key 0
    // The key is compared on 24 bits but the new value replaces all 32, so the 0xFF in the spare
    // byte is gone afterwards.
    r.replaceWhere(0, 0, 4, 1, 0x00000000, 0x00000077);
    EXPECT_EQ(r.pixelAt(1, 0), 0x77u);
    // The reverse test: columns 0 and 2 hold the key and stay, while column 1 holds 0x77 and
    // becomes 1.
    r.replaceUnless(0, 0, 3, 1, 0x00ffffff, 0x00000001);
    EXPECT_EQ(r.pixelAt(0, 0), 0x00ffffffu);
    EXPECT_EQ(r.pixelAt(1, 0), 0x1u);
    EXPECT_EQ(r.pixelAt(3, 0), 0x00ffffffu);
}

TEST(Image32, DrawMask)
{
    Image32 img = makeImage(8, 3, 0);
    const uint8_t rows[] = {0b101, 0b010};
    // One byte per row with the low three bits in use: 0b101 sets columns 2 and 4 of row 1, 0b010
    // sets column 3 of row 2. Clear bits leave the image alone.
    img.drawMask(2, 1, 6, rows, 3, 2);
    EXPECT_EQ(img.pixelAt(2, 1), 6u);
    EXPECT_EQ(img.pixelAt(3, 1), 0u);
    EXPECT_EQ(img.pixelAt(4, 1), 6u);
    EXPECT_EQ(img.pixelAt(3, 2), 6u);
    EXPECT_EQ(countPixels(img, 6), 3);
}

TEST(Image32, CopyRectAndStretch)
{
    Image32 src = makeImage(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.putPixel(x, y, static_cast<uint32_t>(y * 4 + x));
    Image32 dst = makeImage(5, 5, 99);
    // Each source pixel holds y * 4 + x, so a value names its origin: 6 is (2, 1), the first one
    // copied, and 15 is (3, 3), the last.
    dst.copyRect(1, 2, src, 2, 1, 2, 3);
    EXPECT_EQ(dst.pixelAt(1, 2), 6u);
    EXPECT_EQ(dst.pixelAt(2, 4), 15u);
    EXPECT_EQ(dst.pixelAt(0, 2), 99u);
    EXPECT_EQ(countPixels(dst, 99), 25 - 6);

    // Overlapping rectangles of one image, shifted down and up.
    for (int shift : {1, -1}) {
        Image32 same = makeImage(4, 4, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) same.putPixel(x, y, static_cast<uint32_t>(y * 4 + x));
        // Rows 1 and 2 move to 2 and 3, or to 0 and 1. Copying straight across in one fixed row
        // order would overwrite a source row before it is read in one of the two directions.
        same.copyRect(0, 1 + shift, same, 0, 1, 4, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(same.pixelAt(x, 1 + shift + y), static_cast<uint32_t>((1 + y) * 4 + x)) << shift;
    }

    Image32 big = makeImage(4, 2, 0);
    big.putPixel(0, 0, 0x00FF0000);
    big.putPixel(1, 0, 0x00FF0000);
    Image32 small = makeImage(2, 1, 0);
    small.stretchFrom(big);
    // Two of the four pixels have red 255, and 510 / 4 is cut to 127.
    EXPECT_EQ(small.pixelAt(0, 0), 0x007F0000u);  // mean of a 2 x 2 block
    EXPECT_EQ(small.pixelAt(1, 0), 0u);
}

TEST(Image32, PlaneToImageWithAlphaAndBack)
{
    DensityPlane p = makePlane(3, 2);
    p.row(0)[1] = 200;
    Image32 img;
    ASSERT_TRUE(img.planeToImageWithAlpha(p, 0x00123456));
    // The image starts empty and takes the plane's size. Density becomes the top byte, 200 = 0xC8,
    // over the given colour; density 0 gives white with a zero top byte.
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.pixelAt(0, 0), 0x00ffffffu);
    EXPECT_EQ(img.pixelAt(1, 0), 0xC8123456u);

    DensityPlane q = makePlane(3, 2, 77);
    // With true the density is read back from the top byte alone, so the round trip is exact and
    // the 77 is overwritten even where the density is 0.
    img.imageToPlane(q, true);
    EXPECT_EQ(q.at(1, 0), 200);
    EXPECT_EQ(q.at(0, 0), 0);
}

TEST(Image32, ImageToPlaneLuminanceAndSizes)
{
    Image32 img = makeImage(2, 2, 0x00ff0000);
    img.putPixel(1, 0, 0x00000000);
    img.putPixel(0, 1, 0x00ffffff);
    DensityPlane p = makePlane(3, 3, 9);
    img.imageToPlane(p, false);
    // Density is the inverse of brightness. Red weighs 77 of 256: 19635 >> 8 = 76, and 255 - 76 =
    // 179.
    EXPECT_EQ(p.at(0, 0), 255 - ((77 * 255) >> 8));  // 179
    EXPECT_EQ(p.at(0, 0), 179);
    EXPECT_EQ(p.at(1, 0), 255);
    EXPECT_EQ(p.at(0, 1), 0);
    EXPECT_EQ(p.at(2, 2), 0);                                                // outside the image: cleared
    for (size_t i = 0; i < p.byteSize(); ++i) EXPECT_NE(p.data[i], 9) << i;  // cleared first, padding too
}

TEST(Image32, ShapePreview)
{
    std::vector<uint8_t> texels(100 * 100, 0);
    texels[0] = 255;
    texels[99 * 100 + 99] = 55;
    Image32 img = makeImage(120, 100, 0x01020304);
    img.shapePreview(texels.data());
    // The preview shows 255 minus the texel, so 255 gives black and 55 gives 200 = 0xC8. Column
    // 100 lies beyond the 100 x 100 shape and keeps its value.
    EXPECT_EQ(img.pixelAt(0, 0), 0u);
    EXPECT_EQ(img.pixelAt(1, 0), 0x00ffffffu);
    EXPECT_EQ(img.pixelAt(99, 99), 0x00C8C8C8u);
    EXPECT_EQ(img.pixelAt(100, 0), 0x01020304u);
    Image32 tiny = makeImage(10, 10, 0);
    tiny.shapePreview(texels.data());  // cut at the image
    EXPECT_EQ(tiny.pixelAt(9, 9), 0x00ffffffu);
}

TEST(Image32, PlaneThumbnail)
{
    // Full ink everywhere: q = ((255*255*255 >> 8) + 0) >> 8 = 253 at fy = 0.
    DensityPlane p = makePlane(40, 20, 255);
    Image32 img = makeImage(30, 20, 0);
    img.planeThumbnail(5, 5, 20, 10, p, 0x00000000, 0x00ffffff);
    unsigned top = 255 * 255;
    int q = static_cast<int>(((top * 255u) >> 8) >> 8);
    // Works out to 255 - 252 = 3: the shifts lose a little, so full ink ends just short of the ink
    // colour 0.
    uint8_t expect = static_cast<uint8_t>(255 + ((0 - 255) * q) / 256);
    EXPECT_EQ(img.pixelAt(5, 5), expect * 0x010101u);
    EXPECT_EQ(img.pixelAt(24, 14), expect * 0x010101u);
    EXPECT_EQ(img.pixelAt(4, 5), 0u);
    EXPECT_EQ(img.pixelAt(25, 5), 0u);

    // Empty plane gives the background; a rectangle partly outside the image is cut.
    DensityPlane e = makePlane(40, 20, 0);
    // The rectangle would reach column 39 and row 24 of a 30 x 20 image, so (29, 19) is the last
    // pixel drawn.
    img.planeThumbnail(20, 15, 20, 10, e, 0x000000ff, 0x00102030);
    EXPECT_EQ(img.pixelAt(29, 19), 0x00102030u);
}

TEST(Image32, GreyUnionAndHalf)
{
    DensityPlane back = makePlane(2, 2, 128), frame = makePlane(2, 2, 128);
    Image32 img = makeImage(2, 2, 0xAB000000);
    img.greyUnion(back, frame);
    // Two densities of 128 combine to 128 + 128 - 64 = 192 and not to their sum. The grey is 63,
    // and the spare byte 0xAB is kept.
    EXPECT_EQ(img.pixelAt(0, 0), 0xAB000000u | (255u - 192u) * 0x010101u);

    DensityPlane big = makePlane(4, 4, 0);
    big.row(0)[0] = 255;
    big.row(0)[1] = 255;
    big.row(1)[0] = 255;
    big.row(1)[1] = 1;
    DensityPlane none = makePlane(2, 2, 0);
    Image32 half = makeImage(2, 2, 0);
    half.greyUnionHalf(none, big);
    // The larger plane is averaged over 2 x 2 blocks: 766 >> 2 = 191, which gives grey 64. The
    // other plane is empty and adds nothing.
    EXPECT_EQ(half.pixelAt(0, 0), (255u - ((255u * 3 + 1) >> 2)) * 0x010101u);
    EXPECT_EQ(half.pixelAt(1, 1), 0x00ffffffu);
}

TEST(Image32, XorPlaneTwiceRestores)
{
    DensityPlane p = makePlane(4, 4);
    fillRandom(p, 3);
    Image32 img = makeImage(4, 4, 0x80123456);
    img.xorPlane(p, 1, 1, 2, 2);
    uint8_t v = p.at(1, 1);
    // The density goes into all three colour bytes but not the spare one, so 0x80 stays and a
    // second pass cancels the first.
    EXPECT_EQ(img.pixelAt(1, 1), 0x80123456u ^ (v * 0x010101u));
    EXPECT_EQ(img.pixelAt(0, 0), 0x80123456u);
    img.xorPlane(p, 1, 1, 2, 2);
    EXPECT_EQ(countPixels(img, 0x80123456u), 16);
}

TEST(Image32, PlaneThumbnailInterpolatesBetweenSamples)
{
    // Plane 4 x 2 into 3 x 2: step s = 4 * 16384 / 3 = 21845, so column 1 samples at column 1 with
    // fx = 85, column 2 at column 2 with fx = 170, and row 1 at the last row with fy = 85.
    DensityPlane p = makePlane(4, 2);
    const uint8_t top[4] = {0, 100, 200, 255};
    for (int x = 0; x < 4; ++x) {
        p.row(0)[x] = top[x];
        p.row(1)[x] = 50;
    }
    Image32 img = makeImage(3, 2, 0x11111111);
    img.planeThumbnail(0, 0, 3, 2, p, 0x00000000, 0x00ffffff);
    EXPECT_EQ(img.pixelAt(0, 0), 0x00ffffffu);  // density 0: background
    // The row blend is 170 * 100 + 85 * 200 = 34000; times 255 and shifted down by 8 twice, that
    // is 132. The grey is then 255 - 131 = 124 = 0x7c.
    EXPECT_EQ(img.pixelAt(1, 0), 0x007c7c7cu);  // q = 132: 255 - 255 * 132 / 256
    // No row follows the last one, so it is blended with itself. A row of zeros in its place would
    // bring q down to 33.
    EXPECT_EQ(img.pixelAt(2, 1), 0x00cfcfcfu);  // q = 49 on the last row
    // Rising and falling channels: blue from 0x10 up towards 0xff, red from 0xff down to 0x00.
    Image32 mix = makeImage(3, 2, 0);
    mix.planeThumbnail(0, 0, 3, 2, p, 0x000000ff, 0x00ff0010);
    // Red falls by 255 * 132 / 256 = 131.48. Shifting the negative product would round it to -132
    // and give 0x7b, so the division matters here.
    EXPECT_EQ(mix.pixelAt(1, 0), 0x007c008bu);  // red 255 - 131 (toward zero), blue 16 + 123
}
