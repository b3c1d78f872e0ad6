/*
 * Checks the scaled and rotated image samplers in two ways: on small pictures with results worked
 * out by hand, and on seeded random views compared pixel by pixel with plain reference loops.
 * Positions are fixed point with 14 fractional bits, so 16384 is one source pixel, and sampler and
 * reference must truncate alike to agree. referenceRotated and referenceScaled write into the
 * destination without a bounds check, so a rectangle given to them has to lie inside it.
 * Destination fills and spare bytes help to tell copied, averaged, outside and untouched pixels
 * apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

#include "core/image32.h"
#include "core/sampler.h"

namespace {

// Differs from positionImage pixels (red 0x80, spare 0x11) and from the default fill of blank
// (spare 0xaa), so an outside pixel cannot be mistaken for a copied or an untouched one.
constexpr uint32_t kOutside = 0x00b4b4b4;

// Source whose pixel (x, y) encodes its position: blue = x, green = y, red = 0x80, spare 0x11.
Image32 positionImage(int32_t w, int32_t h)
{
    // Width and height must stay at 256 or less: a larger x would run into the green byte and a
    // larger y into the red one, and positions would no longer be unique.
    Image32 img;
    img.create(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) img.row(y)[x] = 0x11800000u | (uint32_t(y) << 8) | uint32_t(x);
    return img;
}

// The default fill has a nonzero spare byte, so a pixel the sampler never wrote remains visible as
// such.
Image32 blank(int32_t w, int32_t h, uint32_t v = 0xaa000000u)
{
    Image32 img;
    img.create(w, h);
    img.fill(v);
    return img;
}

TEST(NearestScaled, ThreeHundredPercentStepsEveryThreeOrFourPixels)
{
    Image32 src = positionImage(10, 10), dst = blank(30, 3);
    sampleNearestScaled(dst, src, Rect{0, 0, 30, 3}, SampleOrigin{0, 0, 0, 0}, 300, false, kOutside);
    // step 5461: window pixels 0..3 show column 0 (3 * 5461 = 16383), pixel 4 shows column 1.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.pixelAt(x, 0) & 0xff, 0u) << x;
    // An exact third of a pixel per step would reach column 1 at pixel 3 already; the truncated
    // step delays it to pixel 4, at 4 * 5461 = 21844.
    EXPECT_EQ(dst.pixelAt(4, 0) & 0xff, 1u);
    EXPECT_EQ(dst.pixelAt(0, 0), 0x11800000u);  // copied whole, spare byte included
    // Rows use the same step: row 2 lies at 2 * 5461 = 10922, below 16384, so it still shows
    // source row 0.
    EXPECT_EQ((dst.pixelAt(0, 2) >> 8) & 0xff, 0u);
}

TEST(NearestScaled, OutsidePixelsAndMirror)
{
    Image32 src = positionImage(4, 4), dst = blank(10, 6);
    // Image point (0, 0) at window (3, 1), 100 %.
    sampleNearestScaled(dst, src, Rect{0, 0, 10, 6}, SampleOrigin{0, 0, 3, 1}, 100, false, kOutside);
    // The 4 x 4 source covers window columns 3..6 and rows 1..4. The checks take its two opposite
    // corners and one neighbour beyond each of the four sides.
    EXPECT_EQ(dst.pixelAt(2, 1), kOutside);
    EXPECT_EQ(dst.pixelAt(3, 1), src.pixelAt(0, 0));
    EXPECT_EQ(dst.pixelAt(6, 4), src.pixelAt(3, 3));
    EXPECT_EQ(dst.pixelAt(7, 4), kOutside);
    EXPECT_EQ(dst.pixelAt(4, 0), kOutside);
    EXPECT_EQ(dst.pixelAt(4, 5), kOutside);

    // Mirror: X runs backwards from the origin, image point (3, 0) at window (0, 0).
    sampleNearestScaled(dst, src, Rect{0, 0, 10, 6}, SampleOrigin{3, 0, 0, 0}, 100, true, kOutside);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.pixelAt(x, 0) & 0xff, uint32_t(3 - x));
    // Four steps back from column 3 give column -1, which counts as outside although the source is
    // four pixels wide.
    EXPECT_EQ(dst.pixelAt(4, 0), kOutside);
}

TEST(NearestScaled, OnlyTheRectangleIsWrittenAndItIsClipped)
{
    Image32 src = positionImage(8, 8), dst = blank(8, 8);
    // The rectangle reaches far past the 8 x 8 destination. Clipping must shorten it without
    // moving the origin, so window pixel (7, 7) still shows source pixel (7, 7).
    sampleNearestScaled(dst, src, Rect{5, 5, 100, 100}, SampleOrigin{0, 0, 0, 0}, 100, false, kOutside);
    EXPECT_EQ(dst.pixelAt(4, 4), 0xaa000000u);
    EXPECT_EQ(dst.pixelAt(7, 7), src.pixelAt(7, 7));
}

TEST(AreaScaled, HalfZoomAveragesTwoByTwoWithSpareByteZero)
{
    Image32 src;
    // The odd width leaves the third block with a single column, so the divisor has to be the
    // number of pixels really covered, not a fixed 4.
    src.create(5, 2);
    // Columns hold blue 10, 20, 30, 40, 50; the lower row adds 1 to every value.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const uint32_t v = uint32_t(10 * (x + 1) + y);
            src.row(y)[x] = (v << 16) | (v << 8) | v;
        }
    // The fill has spare byte 0x77, so the full-word comparisons below also prove that the sampler
    // writes the spare byte as 0.
    Image32 dst = blank(4, 1, 0x77000000u);
    sampleAreaScaled(dst, src, Rect{0, 0, 4, 1}, SampleOrigin{0, 0, 0, 0}, 50, false, kOutside);
    // Means are truncated, not rounded: 62 / 4 = 15.5 gives 15, or 0x0f.
    EXPECT_EQ(dst.pixelAt(0, 0), 0x0f0f0fu);  // (10+20+11+21)/4 = 15
    EXPECT_EQ(dst.pixelAt(1, 0), 0x232323u);  // (30+40+31+41)/4 = 35
    EXPECT_EQ(dst.pixelAt(2, 0), 0x323232u);  // last block 1 wide: (50+51)/2 = 50
    // At 50 % the step is 32768, two source pixels. Window pixel 3 starts at 3 * 32768 >> 14 =
    // column 6, past the last column 4.
    EXPECT_EQ(dst.pixelAt(3, 0), kOutside);

    // Mirror: the block of a window pixel is the one left of and including X >> 14.
    dst.fill(0x77000000u);
    sampleAreaScaled(dst, src, Rect{0, 0, 4, 1}, SampleOrigin{4, 0, 0, 0}, 50, true, kOutside);
    EXPECT_EQ(dst.pixelAt(0, 0) & 0xff, uint32_t((40 + 50 + 41 + 51) / 4));  // columns 3..4
    EXPECT_EQ(dst.pixelAt(1, 0) & 0xff, uint32_t((20 + 30 + 21 + 31) / 4));  // columns 1..2
    EXPECT_EQ(dst.pixelAt(2, 0) & 0xff, uint32_t((10 + 11) / 2));            // column 0 only
    EXPECT_EQ(dst.pixelAt(3, 0), kOutside);
}

TEST(AreaScaled, TenPercentOfWhiteStaysWhite)
{
    // Each block is 10 x 10 pixels, so a channel sums to 25500 and its mean must be exactly 255; a
    // mean that loses one anywhere would turn white into 254.
    Image32 src = blank(100, 100, 0x00ffffffu), dst = blank(10, 10, 0);
    sampleAreaScaled(dst, src, Rect{0, 0, 10, 10}, SampleOrigin{0, 0, 0, 0}, 10, false, kOutside);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(dst.pixelAt(x, y), 0x00ffffffu);
}

TEST(Rotated, ZeroAngleAtFullSizeMatchesTheNearestScaler)
{
    Image32 src = positionImage(16, 12), a = blank(20, 15), b = blank(20, 15);
    // Mirrored, window column x shows source column 18 - x and row y shows row y - 1. The 20 x 15
    // window therefore has outside pixels on all four sides of the 16 x 12 source, and the edge
    // tests of both samplers are compared too.
    const SampleOrigin o{8, 6, 10, 7};
    sampleNearestScaled(a, src, Rect{0, 0, 20, 15}, o, 100, true, kOutside);
    sampleNearestRotated(b, src, Rect{0, 0, 20, 15}, o, SampleRotation{1.0, 0.0, 1.0}, true, kOutside);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(a.pixelAt(x, y), b.pixelAt(x, y)) << x << "," << y;
}

TEST(Rotated, QuarterTurnMapsRowsToColumns)
{
    Image32 src = positionImage(8, 8), dst = blank(8, 8);
    // -90 degrees: cos = 0, sin = -1 (rounded to exact values so the walk is exact).
    const SampleRotation rot{0.0, -1.0, 1.0};
    sampleNearestRotated(dst, src, Rect{0, 0, 8, 8}, SampleOrigin{0, 0, 0, 0}, rot, false, kOutside);
    // Per pixel X += 0, Y -= 1; per row X += 1. So window (x, y) shows source (y, -x): only x = 0
    // lies inside.
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(dst.pixelAt(0, y), src.pixelAt(y, 0)) << y;
        EXPECT_EQ(dst.pixelAt(1, y), kOutside);
    }
}

TEST(Rotated, BilinearWeightsSumTo255)
{
    Image32 src = blank(6, 6, 0xffffffffu), dst = blank(6, 6);
    const double a = 30.0 * 3.14159265358979323846 / 180.0;
    // The rotation takes the cosine and sine of the negated angle, because the walk goes from
    // window positions back to source positions.
    const SampleRotation rot{std::cos(-a), std::sin(-a), 1.0};
    sampleBilinearRotated(dst, src, Rect{0, 0, 6, 6}, SampleOrigin{3, 3, 3, 3}, rot, false, kOutside);
    // The result does not depend on the fractions. The weights of each direction sum to 255, so
    // the total is 255 * 255 * 255; dividing by 256 twice gives 64770 and then 253.
    EXPECT_EQ(dst.pixelAt(3, 3), 0x00fdfdfdu);  // flat 255 comes out as 253, spare byte 0
    // Three columns left of and two rows below the origin, the source row is 2 * 0.866 + 3 * 0.5 +
    // 3 = 6.23, beyond the last row 5.
    EXPECT_EQ(dst.pixelAt(0, 5), kOutside);

    // At an exact pixel position (fractions 0) the value is P00 * 255 * 255 / 65536.
    Image32 grad = positionImage(4, 4), out = blank(4, 4);
    sampleBilinearRotated(out, grad, Rect{0, 0, 4, 4}, SampleOrigin{0, 0, 0, 0},
                          SampleRotation{1.0, 0.0, 1.0}, false, kOutside);
    // The two divisions stay separate, as in the sampler's arithmetic: 195075 / 256 = 762, then
    // 762 / 256 = 2. Blue 3 thus comes out as 2 even without any blending.
    const uint32_t v = (3u * 255u * 255u / 256u) / 256u;  // blue 3 at (3, 2)
    EXPECT_EQ(out.pixelAt(3, 2) & 0xff, v);
}

}  // namespace

namespace {

// The rotated walk written out plainly: increments truncated once, added pixel by pixel and row by
// row; nearest copies, bilinear uses the weights that sum to 255.
void referenceRotated(Image32& dest, const Image32& src, const Rect& r, const SampleOrigin& o,
                      const SampleRotation& rot, bool mirror, uint32_t outside, bool bilinear)
{
    // Mirroring negates the scale in the X terms only; the Y terms below keep rot.invScale.
    const double m = mirror ? -rot.invScale : rot.invScale, c = rot.cosNegA, s = rot.sinNegA;
    const double dx = r.x - o.winX, dy = r.y - o.winY;
    // Only the top left corner of the rectangle is computed from the origin. The cast truncates
    // towards zero, so a start less than 1/16384 pixel below zero becomes 0 and counts as inside.
    int64_t rowX = int64_t(std::trunc((m * (dx * c - dy * s) + o.imgX) * 16384.0));
    int64_t rowY = int64_t(std::trunc((rot.invScale * (c * dy + dx * s) + o.imgY) * 16384.0));
    // The truncated increment must be added step by step, not recomputed per pixel. For cos 30
    // degrees at full size, 14188.96 becomes 14188, and after 100 pixels the walk lags the exact
    // position by about 96 units, which can select another source pixel.
    const int64_t pxX = int64_t(std::trunc(m * c * 16384.0)),
                  pxY = int64_t(std::trunc(rot.invScale * s * 16384.0));
    const int64_t ryX = int64_t(std::trunc(-m * s * 16384.0)),
                  ryY = int64_t(std::trunc(rot.invScale * c * 16384.0));
    for (int32_t y = r.y; y < r.bottom(); ++y, rowX += ryX, rowY += ryY) {
        int64_t X = rowX, Y = rowY;
        for (int32_t x = r.x; x < r.right(); ++x, X += pxX, Y += pxY) {
            // The sign is tested separately because a negative position shifts to a negative
            // index, which would pass the comparisons with width and height.
            if (X < 0 || Y < 0 || (X >> 14) >= src.width || (Y >> 14) >= src.height) {
                dest.row(y)[x] = outside;
                continue;
            }
            const int32_t sx = int32_t(X >> 14), sy = int32_t(Y >> 14);
            if (!bilinear) {
                dest.row(y)[x] = src.pixelAt(sx, sy);
                continue;
            }
            // Takes the top 8 of the 14 fractional bits. For X = 24576, which is 1.5 pixels, 24576
            // >> 6 = 384 and the mask leaves 128.
            const uint32_t fx = uint32_t(X >> 6) & 255, fy = uint32_t(Y >> 6) & 255;
            // In the last column or row the missing neighbour is replaced by the pixel's own
            // column or row, so nothing is read beyond the source.
            const int32_t rx = sx + 1 < src.width ? sx + 1 : sx, ly = sy + 1 < src.height ? sy + 1 : sy;
            uint32_t v = 0;
            // Stopping at bit 24 leaves the spare byte of v at 0, unlike the nearest branch, which
            // copies it.
            for (int k = 0; k < 24; k += 8) {
                const uint32_t p00 = (src.pixelAt(sx, sy) >> k) & 255, p10 = (src.pixelAt(rx, sy) >> k) & 255;
                const uint32_t p01 = (src.pixelAt(sx, ly) >> k) & 255, p11 = (src.pixelAt(rx, ly) >> k) & 255;
                // Each half is divided before the halves are added. Two truncations can lose one
                // more than a single division of the sum, so merging them would change some bytes.
                const uint32_t lower = ((p01 * (255 - fx) + p11 * fx) * fy) / 256;
                const uint32_t upper = ((p10 * fx + p00 * (255 - fx)) * (255 - fy)) / 256;
                v |= ((lower + upper) / 256) << k;
            }
            dest.row(y)[x] = v;
        }
    }
}

TEST(Rotated, BothSamplersMatchThePlainWalkAtAnyAngle)
{
    Image32 src;
    ASSERT_TRUE(src.create(37, 29));
    // The fixed seed gives the same sequence of draws on every run, so the round number in a
    // failure message is enough to find the view again.
    std::mt19937 rng(5);
    // The random value fills the spare byte as well, so nearest sampling is also checked for
    // copying it.
    for (size_t i = 0; i < src.pixelCount(); ++i) src.pixels[i] = rng();
    for (int round = 0; round < 24; ++round) {
        const double a = double(rng() % 360) * 3.14159265358979323846 / 180.0;
        const int zoom = 10 + int(rng() % 400);
        const SampleRotation rot{std::cos(-a), std::sin(-a), 100.0 / zoom};
        const bool mirror = rng() % 2;
        const SampleOrigin o{int32_t(rng() % 37), int32_t(rng() % 29), 50, 40};
        // The right edge is at most 19 + 129 = 148 and the bottom at most 19 + 99 = 118, inside
        // the 150 x 130 pictures. That is why the reference can take r unclipped.
        const Rect r{int32_t(rng() % 20), int32_t(rng() % 20), 70 + int32_t(rng() % 60),
                     60 + int32_t(rng() % 40)};
        for (bool bilinear : {false, true}) {
            Image32 got = blank(150, 130), want = blank(150, 130);
            if (bilinear)
                sampleBilinearRotated(got, src, r, o, rot, mirror, kOutside);
            else
                sampleNearestRotated(got, src, r, o, rot, mirror, kOutside);
            referenceRotated(want, src, r, o, rot, mirror, kOutside, bilinear);
            // The whole picture is compared, not just the rectangle, so a write outside it shows
            // up as well.
            for (int32_t y = 0; y < 130; ++y)
                for (int32_t x = 0; x < 150; ++x)
                    ASSERT_EQ(got.pixelAt(x, y), want.pixelAt(x, y))
                        << (bilinear ? "bilinear" : "nearest") << " round " << round << " at " << x << ","
                        << y;
        }
    }
}

}  // namespace

namespace {

// The scaled walks written out plainly: one position per window pixel, no column tables.
void referenceScaled(Image32& dest, const Image32& src, const Rect& r, const SampleOrigin& o, int zoom,
                     bool mirror, uint32_t outside, bool area)
{
    // The whole-number division drops the remainder: 300 % gives 5461, 66 % gives 24824. Since the
    // step is an integer, adding it repeatedly equals multiplying it, and X does not drift.
    const int64_t step = 1638400 / zoom, xstep = mirror ? -step : step;
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        const int64_t Y = step * (y - o.winY) + int64_t(o.imgY) * 16384;
        const bool rowInside = Y >= 0 && (Y >> 14) < src.height;
        int64_t X = xstep * (r.x - o.winX) + int64_t(o.imgX) * 16384;
        for (int32_t x = r.x; x < r.right(); ++x, X += xstep) {
            uint32_t& out = dest.row(y)[x];
            if (!rowInside || X < 0 || (X >> 14) >= src.width) {
                out = outside;
                continue;
            }
            if (!area) {
                out = src.pixelAt(int32_t(X >> 14), int32_t(Y >> 14));
                continue;
            }
            // A block ends where the next one starts, so blocks neither overlap nor leave gaps. At
            // 66 % the first covers row 0 (24824 >> 14 = 1) and the second rows 1 and 2 (49648 >>
            // 14 = 3). The last is cut at the source height.
            const int64_t r0 = Y >> 14, r1 = std::min<int64_t>((Y + step) >> 14, src.height);
            int64_t c0, c1;
            if (xstep > 0) {
                c0 = X >> 14;
                c1 = std::min<int64_t>((X + xstep) >> 14, src.width);
            } else {
                // Walking backwards, the block starts one column after the next position's column.
                // The limit of -1 keeps c0 at 0 or more when the next position is left of the
                // source.
                c0 = std::max<int64_t>((X + xstep) >> 14, -1) + 1;
                c1 = (X >> 14) + 1;
            }
            uint32_t sum[3] = {0, 0, 0}, n = 0;
            for (int64_t sy = r0; sy < r1; ++sy)
                for (int64_t sx = c0; sx < c1; ++sx, ++n)
                    for (int k = 0; k < 3; ++k)
                        sum[k] += (src.pixelAt(int32_t(sx), int32_t(sy)) >> (8 * k)) & 255;
            if (n == 0) continue;  // above 100 % a block may cover no source pixel: left as it was
            out = ((sum[2] / n) << 16) | ((sum[1] / n) << 8) | (sum[0] / n);
        }
    }
}

// Zooms, origins (also far outside), mirror and clipped rectangles: both scale samplers give the
// bytes of the plain walk, spare byte rules included.
TEST(Scaled, BothSamplersMatchThePlainWalk)
{
    Image32 src;
    ASSERT_TRUE(src.create(41, 27));
    std::mt19937 rng(9);
    for (size_t i = 0; i < src.pixelCount(); ++i) src.pixels[i] = rng();
    const int zooms[] = {10, 11, 13, 25, 33, 50, 66, 99, 100, 150, 300, 999, 1000};
    for (int round = 0; round < 120; ++round) {
        const bool area = round % 2;
        // Halving the round gives both samplers the same run through the zoom list, since they
        // take turns.
        int zoom = zooms[size_t(round / 2) % std::size(zooms)];
        // Maps the larger entries into 10..99, for example 150 to 70 and 999 to 19.
        if (area && zoom > 100) zoom = 10 + zoom % 90;  // the averaging sampler serves reduced views
        const bool mirror = rng() % 2;
        const SampleOrigin o{int32_t(rng() % 61) - 10, int32_t(rng() % 47) - 10, int32_t(rng() % 90) - 20,
                             int32_t(rng() % 70) - 20};
        const Rect r{int32_t(rng() % 30) - 5, int32_t(rng() % 30) - 5, 40 + int32_t(rng() % 80),
                     30 + int32_t(rng() % 60)};
        Image32 got = blank(100, 80, 0x5a123456u), want = blank(100, 80, 0x5a123456u);
        if (area)
            sampleAreaScaled(got, src, r, o, zoom, mirror, kOutside);
        else
            sampleNearestScaled(got, src, r, o, zoom, mirror, kOutside);
        // The sampler gets the raw rectangle, which may start at -5 or end past the picture, and
        // has to clip it itself; the reference gets it already clipped.
        referenceScaled(want, src, rectClip(r, 100, 80), o, zoom, mirror, kOutside, area);
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 100; ++x)
                ASSERT_EQ(got.pixelAt(x, y), want.pixelAt(x, y))
                    << (area ? "area" : "nearest") << " zoom " << zoom << " mirror " << mirror << " at " << x
                    << "," << y;
    }
}

}  // namespace

namespace {

// The averaging sampler at every reduced zoom (and a few enlarged ones, where blocks may be empty)
// over rectangles wide enough for the four-pixel path, against the plain walk.
TEST(Scaled, AreaSamplerMatchesThePlainWalkAtEveryZoom)
{
    Image32 src;
    ASSERT_TRUE(src.create(203, 61));
    std::mt19937 rng(21);
    for (size_t i = 0; i < src.pixelCount(); ++i) src.pixels[i] = rng();
    for (int zoom = 10; zoom <= 130; ++zoom) {
        const bool mirror = zoom % 3 == 0;
        const SampleOrigin o{int32_t(rng() % 240) - 20, int32_t(rng() % 80) - 10, int32_t(rng() % 40),
                             int32_t(rng() % 20)};
        const Rect r{int32_t(rng() % 9), int32_t(rng() % 5), 30 + int32_t(rng() % 90),
                     8 + int32_t(rng() % 12)};
        // Both pictures need the same fill because an empty block leaves its pixel alone. At 130 %
        // the step is 12603, so the first window pixel spans columns 0 to 12603 >> 14 = 0 and
        // covers nothing.
        Image32 got = blank(128, 24, 0x5a123456u), want = blank(128, 24, 0x5a123456u);
        sampleAreaScaled(got, src, r, o, zoom, mirror, kOutside);
        referenceScaled(want, src, rectClip(r, 128, 24), o, zoom, mirror, kOutside, true);
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 128; ++x)
                ASSERT_EQ(got.pixelAt(x, y), want.pixelAt(x, y))
                    << "zoom " << zoom << " mirror " << mirror << " at " << x << "," << y;
    }
}

// Flat areas: every block sum is an exact multiple of the block size, where a mean computed through
// a reciprocal is most likely to come out one too low.
TEST(Scaled, AreaSamplerKeepsFlatValuesAtEveryZoom)
{
    Image32 src, dst = blank(40, 12, 0x33000000u);
    // Large enough for the smallest zoom: at 10 % the window needs 40 * 10 = 400 columns and 12 *
    // 10 = 120 rows, so no pixel falls outside in either direction.
    ASSERT_TRUE(src.create(401, 130));
    for (uint32_t v = 0; v < 256; v += 3) {
        // Green runs against red and blue, so a mix-up between them changes the result unless the
        // values are equal, which 255 - v and v never are.
        const uint32_t colour = 0xc0000000u | (v << 16) | ((255 - v) << 8) | v;
        src.fill(colour);
        // The stride of 1 to 7 varies with the value to limit the work; values divisible by 7
        // still visit every zoom from 10 to 99.
        for (int zoom = 10; zoom < 100; zoom += 1 + int(v % 7)) {
            const bool mirror = v % 2;
            sampleAreaScaled(dst, src, Rect{0, 0, 40, 12}, SampleOrigin{mirror ? 400 : 0, 0, 0, 0}, zoom,
                             mirror, kOutside);
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = 0; x < 40; ++x)
                    ASSERT_EQ(dst.pixelAt(x, y) & 0xffffffu, colour & 0xffffffu)
                        << "value " << v << " zoom " << zoom << " at " << x << "," << y;
        }
    }
}

}  // namespace

namespace {

// Views around full size, where most window pixels have all four bilinear neighbours inside and go
// two at a time, over rectangles of odd widths crossing the picture's right and bottom edges.
TEST(Rotated, BilinearPairsMatchThePlainWalkNearTheEdges)
{
    Image32 src;
    ASSERT_TRUE(src.create(90, 70));
    std::mt19937 rng(17);
    for (size_t i = 0; i < src.pixelCount(); ++i) src.pixels[i] = rng();
    for (int round = 0; round < 16; ++round) {
        const double a = double(rng() % 3600) / 10.0 * 3.14159265358979323846 / 180.0;
        const int zoom = 50 + int(rng() % 151);
        const SampleRotation rot{std::cos(-a), std::sin(-a), 100.0 / zoom};
        const bool mirror = round % 2;
        const SampleOrigin o{int32_t(rng() % 90), int32_t(rng() % 70), int32_t(rng() % 100),
                             int32_t(rng() % 80)};
        // The width is always odd, 33 to 131, so pairs alone cannot fill a row and a single pixel
        // has to be handled too.
        const Rect r{int32_t(rng() % 7), int32_t(rng() % 7), 33 + 2 * int32_t(rng() % 50),
                     20 + int32_t(rng() % 60)};
        Image32 got = blank(140, 90), want = blank(140, 90);
        sampleBilinearRotated(got, src, r, o, rot, mirror, kOutside);
        referenceRotated(want, src, rectClip(r, 140, 90), o, rot, mirror, kOutside, true);
        for (int32_t y = 0; y < 90; ++y)
            for (int32_t x = 0; x < 140; ++x)
                ASSERT_EQ(got.pixelAt(x, y), want.pixelAt(x, y))
                    << "round " << round << " at " << x << "," << y;
    }
}

}  // namespace
