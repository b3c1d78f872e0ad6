/*
 * Pins down the plane of 8-bit densities: padded rows, rectangle operations, clipped pastes, line
 * drawing and zero-run coding. Results are compared with hand-worked bytes or with a plain
 * per-pixel rule applied to an unchanged copy of the input. Exact operations stop at the given
 * columns, while aligned ones widen to groups of four columns and may reach the padding, but not
 * the next row. For coding, the size call gives the buffer length, the encoder fills exactly that
 * much, and the decoder returns where it stopped so that blocks can follow one another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/density_plane.h"
#include "core/digital_line.h"
#include "core/union_table.h"
#include "tests/core/test_util.h"

namespace {

// Sizes the buffer first and then encodes, so each use also checks that zeroRunSize and
// zeroRunEncode agree to the byte. EXPECT is used because a fatal ASSERT cannot stand in a
// function that returns a value.
std::vector<uint8_t> encode(const DensityPlane& p, const Rect& r)
{
    std::vector<uint8_t> out(p.zeroRunSize(r));
    uint8_t* end = p.zeroRunEncode(r, out.data());
    EXPECT_EQ(static_cast<size_t>(end - out.data()), out.size());
    return out;
}

// A clipped paste of src's w x h block at (sx, sy) to (dx, dy).
struct PasteCase {
    // Same order as the paste arguments. Both corners may be negative and the block may reach past
    // either plane.
    int dx, dy, w, h, sx, sy;
};

// The paste as the plane does it, copying or uniting.
void pasteBoth(DensityPlane& dst, const PasteCase& c, const DensityPlane& src, bool unite)
{
    if (unite)
        dst.unionPasteClipped(c.dx, c.dy, c.w, c.h, src, c.sx, c.sy);
    else
        dst.pasteClipped(c.dx, c.dy, c.w, c.h, src, c.sx, c.sy);
}

// Reference: pixel by pixel with full bounds checks on both planes.
void referencePaste(DensityPlane& ref, const PasteCase& c, const DensityPlane& src, bool unite)
{
    // Must not be used with src and ref as the same plane: it writes as it reads, so an overlap
    // would feed on its own output.
    for (int j = 0; j < c.h; ++j)
        for (int i = 0; i < c.w; ++i) {
            int sx = c.sx + i, sy = c.sy + j, dx = c.dx + i, dy = c.dy + j;
            // A pixel counts when both its source and its target exist. Skipping one does not move
            // the others, so the offset between the planes stays fixed however much is cut.
            if (!src.contains(sx, sy) || !ref.contains(dx, dy)) continue;
            uint8_t v = src.at(sx, sy);
            ref.row(dy)[dx] = unite ? UnionTable::at(v, ref.at(dx, dy)) : v;
        }
}

}  // namespace

TEST(DensityPlane, StrideAndLayout)
{
    // The stride is the width rounded up to a multiple of four: 5 becomes 8 and 9 becomes 12. Rows
    // are stored top first, so row 2 starts two strides in.
    struct Case {
        int w, stride;
    } cases[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}};
    for (auto c : cases) {
        DensityPlane p;
        ASSERT_TRUE(p.create(c.w, 3));
        EXPECT_EQ(p.stride, c.stride);
        EXPECT_EQ(p.byteSize(), static_cast<size_t>(c.stride) * 3);
        EXPECT_EQ(p.row(2), p.data + 2 * c.stride);
    }
}

TEST(DensityPlane, CreateFailureLeavesPlaneAsItWas)
{
    DensityPlane p = makePlane(10, 10, 7);
    uint8_t* before = p.data;
    EXPECT_FALSE(p.create(0, 5));
    EXPECT_FALSE(p.create(5, -1));
    // The product of these sides does not fit in 32 bits, so the size must be refused and not
    // wrapped to a small allocation.
    EXPECT_FALSE(p.create(0x7fffffff, 0x7fffffff));
    {
        // 20 x 20 needs 400 bytes against a budget of 100. The braces end the budget before the
        // checks below.
        PixelBudgetScope budget(100);
        EXPECT_FALSE(p.create(20, 20));
    }
    EXPECT_EQ(p.data, before);
    EXPECT_EQ(p.width, 10);
    // With a stride of 12, byte 99 is row 8, column 3, so the old contents are intact deep into
    // the buffer and not just at its start.
    EXPECT_EQ(p.data[99], 7);
    p.destroy();
    EXPECT_EQ(p.data, nullptr);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
}

TEST(DensityPlane, PixelMemoryIsReturned)
{
    size_t before = pixelBytesInUse();
    {
        DensityPlane p = makePlane(100, 100);
        // Width 100 is already a multiple of four, so the count rises by exactly 100 * 100.
        EXPECT_EQ(pixelBytesInUse(), before + 10000);
        // The move hands over the buffer without a second allocation and leaves p empty, so the
        // memory is given back once, by q.
        DensityPlane q(std::move(p));
        EXPECT_EQ(p.data, nullptr);
        EXPECT_EQ(pixelBytesInUse(), before + 10000);
    }
    EXPECT_EQ(pixelBytesInUse(), before);
}

TEST(DensityPlane, ClearRectIsExactAlignedIsWidened)
{
    DensityPlane p = makePlane(16, 4, 9);
    // Columns 5 to 7 of rows 1 and 2, with no widening.
    p.clearRect(5, 1, 3, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(p.at(x, y), (y >= 1 && y < 3 && x >= 5 && x < 8) ? 0 : 9);

    DensityPlane q = makePlane(16, 4, 9);
    q.clearRectAligned(5, 1, 3, 2);  // columns 4..7
    for (int x = 0; x < 16; ++x) EXPECT_EQ(q.at(x, 1), (x >= 4 && x < 8) ? 0 : 9) << x;
    // Columns 7 and 8 lie in two groups of four, so both groups are cleared: a rectangle two wide
    // empties eight columns.
    q.clearRectAligned(7, 2, 2, 1);  // columns 4..11
    for (int x = 0; x < 16; ++x) EXPECT_EQ(q.at(x, 2), (x >= 4 && x < 12) ? 0 : 9) << x;
}

TEST(DensityPlane, AlignedOperationsReachPaddingButStayInRow)
{
    // Width 5, stride 8: a rectangle at column 4 widens to columns 4..7, padding included.
    DensityPlane dst = makePlane(5, 2, 10), src = makePlane(5, 2, 200);
    // 10 - 200 stops at 0 instead of wrapping. The padding columns 5 to 7 change as well, since
    // makePlane fills them along with the visible ones.
    dst.subtractRectAligned(src, 4, 0, 1, 1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.row(0)[x], x >= 4 ? 0 : 10);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.row(1)[x], 10);  // next row untouched
    dst.copyRectAligned(src, 1, 1, 1, 1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.row(1)[x], x < 4 ? 200 : 10);
}

TEST(DensityPlane, UnionAndSubtractMatchReferenceOnRandomPlanes)
{
    DensityPlane a = makePlane(37, 21), b = makePlane(37, 21);
    fillRandom(a, 1);
    fillRandom(b, 2, 30);
    DensityPlane u = makePlane(37, 21), s = makePlane(37, 21);
    u.copyFrom(a);
    s.copyFrom(a);
    u.unionRectAligned(b, 3, 2, 29, 17);
    s.subtractRectAligned(b, 3, 2, 29, 17);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < u.stride; ++x) {
            // Columns 3 to 31 widen to 0 to 31, and rows 2 to 18 stay exact because widening
            // concerns columns alone.
            bool in = y >= 2 && y < 19 && x >= 0 && x < 32;
            // The expected values come from a and b, which the operations leave alone. Reading up
            // to the stride takes in the padding.
            uint8_t av = a.row(y)[x], bv = b.row(y)[x];
            ASSERT_EQ(u.row(y)[x], in ? UnionTable::at(bv, av) : av);
            ASSERT_EQ(s.row(y)[x], in ? (av > bv ? av - bv : 0) : av);
        }
}

TEST(DensityPlane, MergeScaled)
{
    DensityPlane dst = makePlane(6, 3, 0), src = makePlane(6, 3, 255);
    // 255 * 64 >> 7 = 127, and uniting with an empty plane leaves that value as it is. At 128 the
    // source goes in unscaled, and at 0 it has no effect.
    dst.mergeScaled(src, 64);
    EXPECT_EQ(dst.at(0, 0), 127);
    DensityPlane d2 = makePlane(6, 3, 100), s2 = makePlane(6, 3, 200);
    d2.mergeScaled(s2, 128);
    EXPECT_EQ(d2.at(5, 2), UnionTable::at(200, 100));
    DensityPlane d3 = makePlane(6, 3, 50);
    d3.mergeScaled(s2, 0);
    EXPECT_EQ(d3.at(3, 1), 50);
    // d3 still holds 50 here because the merge with opacity 0 changed nothing.
    d3.mergeScaled(s2, 1000);  // clamped to 128
    EXPECT_EQ(d3.at(3, 1), UnionTable::at(200, 50));
}

TEST(DensityPlane, PasteClippedCases)
{
    // Source pixel value = 10 * row + column + 1, so every copied pixel shows where it came from.
    DensityPlane src = makePlane(8, 8);
    // The largest value is 10 * 7 + 7 + 1 = 78, so nothing wraps, no two pixels are equal and none
    // is 0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) src.row(y)[x] = static_cast<uint8_t>(10 * y + x + 1);

    const PasteCase cases[] = {
        {2, 1, 3, 3, 1, 1},    // inside
        {-3, 0, 5, 2, 1, 0},   // left edge: three narrower, from source column sx + 3
        {0, -2, 2, 4, 0, 0},   // top edge
        {4, 4, 8, 8, 0, 0},    // cut at the right and bottom of the destination
        {0, 0, 8, 8, 5, 6},    // cut at the source's edges
        {-10, 0, 5, 5, 0, 0},  // entirely left: nothing
        {6, 6, 5, 5, 0, 0},    // destination edge
        {0, 0, 3, 3, -2, -1},  // negative source origin: the missing columns are skipped
        {2, 2, 0, 3, 0, 0},    // empty
    };
    for (const PasteCase& c : cases) {
        for (bool unite : {false, true}) {
            DensityPlane dst = makePlane(6, 6, 0);
            // A union into an empty plane would look just like a copy, so the target starts at 3.
            // For the plain copy it starts at 0, a value the source does not contain, so untouched
            // pixels stand out.
            if (unite) std::memset(dst.data, 3, dst.byteSize());
            DensityPlane ref = makePlane(6, 6, 0);
            ref.copyFrom(dst);
            referencePaste(ref, c, src, unite);
            pasteBoth(dst, c, src, unite);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x)
                    ASSERT_EQ(dst.at(x, y), ref.at(x, y))
                        << "case dx=" << c.dx << " dy=" << c.dy << " sx=" << c.sx << " at " << x << "," << y;
        }
    }
    // Within one plane, shifted down and right, and up and left: the source as it was before.
    for (int shift : {2, -2}) {
        // The block at 3 to 5 overlaps its target in one pixel. With shift 2, copying from the top
        // would put 34 from (3, 3) over the 56 at (5, 5) before that pixel is read for (7, 7).
        // With shift -2, copying from the bottom does the like harm at (3, 3), so no single fixed
        // row order serves both.
        DensityPlane same = makePlane(8, 8);
        same.copyFrom(src);
        same.pasteClipped(3 + shift, 3 + shift, 3, 3, same, 3, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(same.at(3 + shift + x, 3 + shift + y), src.at(3 + x, 3 + y)) << shift;
    }

    // Checked by hand, without the reference: target columns -3 to 1 leave 0 and 1, and the source
    // start moves from 1 to 4 by the same three columns.
    DensityPlane dst = makePlane(6, 6, 0);
    dst.pasteClipped(-3, 0, 5, 1, src, 1, 0);
    EXPECT_EQ(dst.at(0, 0), src.at(4, 0));
    EXPECT_EQ(dst.at(1, 0), src.at(5, 0));
    EXPECT_EQ(dst.at(2, 0), 0);
}

TEST(DensityPlane, DownsampleSetPixelUnionPixelInvert)
{
    DensityPlane big = makePlane(4, 4);
    const uint8_t vals[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 255, 255, 255, 254};
    for (int i = 0; i < 16; ++i) big.row(i / 4)[i % 4] = vals[i];
    DensityPlane small = makePlane(2, 2);
    // Each pixel is the sum of a 2 x 2 block shifted right by two, so it rounds down: 14 >> 2 = 3.
    // The last block sums to 532, more than a byte holds, and gives 133.
    small.downsampleFrom(big);
    EXPECT_EQ(small.at(0, 0), (1 + 2 + 5 + 6) >> 2);
    EXPECT_EQ(small.at(1, 1), (11 + 12 + 255 + 254) >> 2);

    DensityPlane p = makePlane(3, 3);
    p.setPixel(-1, 0, 9);
    // Column 3 exists in memory as padding, yet it is outside the picture and must be refused. The
    // loop below therefore looks at all 12 bytes.
    p.setPixel(3, 0, 9);
    p.setPixel(0, 3, 9);
    for (int i = 0; i < 3 * 4; ++i) EXPECT_EQ(p.data[i], 0);
    p.setPixel(1, 1, 128);
    // Two densities of 128 unite to 192, where their plain sum of 256 would not fit in a byte.
    p.unionPixel(1, 1, 128);
    EXPECT_EQ(p.at(1, 1), 192);
    p.unionPixel(5, 5, 128);
    p.invert();
    // 255 - 192 = 63. The union at (5, 5) was outside and had no effect.
    EXPECT_EQ(p.at(1, 1), 63);
    EXPECT_EQ(p.row(0)[3], 255);  // padding inverted too
}

TEST(DensityPlane, LinesAndFrames)
{
    DensityPlane p = makePlane(10, 10);
    p.lineBresenham(0, 0, 9, 3);
    int count = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) count += p.at(x, y) == 255;
    // The line is wider than it is tall, so it takes one step per column from 0 to 9, both ends
    // included.
    EXPECT_EQ(count, 10);  // one pixel per column
    EXPECT_EQ(p.at(0, 0), 255);
    EXPECT_EQ(p.at(9, 3), 255);

    p.clear();
    p.lineBresenham(4, 4, 4, 4);
    EXPECT_EQ(p.at(4, 4), 255);

    p.clear();
    p.lineDDA(1, 1, 1, 8, 7);  // vertical: x stays in column 1
    for (int y = 1; y <= 8; ++y) EXPECT_EQ(p.at(1, y), 7);

    p.clear();
    // The ends lie far outside, but the line is still walked from its true start, so the visible
    // part keeps to the diagonal.
    p.lineDDA(-5, -5, 20, 20, 1);  // clipped by setPixel
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p.at(i, i), 1);

    p.clear();
    p.frameSquare(2, 2, 5, 5, 9);
    int frame = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) frame += p.at(x, y) == 9;
    // The border of a 5 x 5 square has 4 * 5 - 4 = 16 pixels. It runs from 2 to 6, so (6, 6) is
    // its last corner and (4, 4) its empty middle.
    EXPECT_EQ(frame, 16);
    EXPECT_EQ(p.at(4, 4), 0);
    EXPECT_EQ(p.at(6, 6), 9);
}

TEST(ZeroRun, KnownEncodings)
{
    DensityPlane p = makePlane(3, 2);
    p.row(1)[1] = 5;
    // A zero byte is followed by the length of its run, and other values stand for themselves.
    // Three zeros of the first row and one of the second make a run of 4, then comes 5, then a run
    // of 1.
    EXPECT_EQ(encode(p, {0, 0, 3, 2}), (std::vector<uint8_t>{0, 4, 5, 0, 1}));

    DensityPlane q = makePlane(256, 2);
    q.row(0)[255] = 7;  // 255 zeros, then 7
    EXPECT_EQ(encode(q, {0, 0, 256, 1}), (std::vector<uint8_t>{0, 255, 7}));
    // The length is one byte, so a run ends at 255 and the 256th zero opens a new one.
    EXPECT_EQ(encode(q, {0, 1, 256, 1}), (std::vector<uint8_t>{0, 255, 0, 1}));  // 256 zeros
    q.row(1)[253] = 9;                                                           // 253 zeros, value
    EXPECT_EQ(encode(q, {0, 1, 254, 1}), (std::vector<uint8_t>{0, 253, 9}));
    DensityPlane r = makePlane(255, 1);
    // Exactly 255 zeros give one full run, with no empty run after it.
    EXPECT_EQ(encode(r, {0, 0, 255, 1}), (std::vector<uint8_t>{0, 255}));
    EXPECT_EQ(encode(r, {0, 0, 254, 1}), (std::vector<uint8_t>{0, 254}));
    // An empty rectangle takes no bytes at all.
    EXPECT_TRUE(encode(r, {0, 0, 0, 1}).empty());
}

TEST(ZeroRun, RunsContinueAcrossRowEnds)
{
    // 100 x 3 of zeros = 300 zeros: one run of 255 and one of 45, irrespective of rows.
    DensityPlane p = makePlane(120, 3);
    // Columns 110 to 119 and 0 to 9 lie between the rectangle's rows in memory and are not
    // counted.
    EXPECT_EQ(encode(p, {10, 0, 100, 3}), (std::vector<uint8_t>{0, 255, 0, 45}));
    // Column 10 is the rectangle's left edge, so two whole rows of 100 zeros come before the value
    // and 99 zeros after it.
    p.row(2)[10] = 1;  // first value of the last row
    EXPECT_EQ(encode(p, {10, 0, 100, 3}), (std::vector<uint8_t>{0, 200, 1, 0, 99}));
}

TEST(ZeroRun, RoundTripAndConcatenation)
{
    std::mt19937 rng(11);
    for (int zeros : {0, 50, 97, 100}) {
        DensityPlane p = makePlane(53, 29);
        fillRandom(p, 100 + zeros, zeros);
        // Two overlapping rectangles share one buffer. The second block starts where the encoder
        // stopped, so no length is stored between them, and a decoder that returned a wrong end
        // would read the second block from the wrong place.
        const Rect a{3, 2, 41, 20}, b{0, 0, 53, 29};
        std::vector<uint8_t> buf(p.zeroRunSize(a) + p.zeroRunSize(b));
        uint8_t* mid = p.zeroRunEncode(a, buf.data());
        uint8_t* end = p.zeroRunEncode(b, mid);
        ASSERT_EQ(end, buf.data() + buf.size());

        // The filler shows two things at once: zeros inside the rectangle really are written, and
        // pixels outside it are left alone.
        DensityPlane q = makePlane(53, 29, 0xAA);
        const uint8_t* next = q.zeroRunDecode(a, buf.data());
        EXPECT_EQ(next, mid);
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 53; ++x) ASSERT_EQ(q.at(x, y), rectContains(a, x, y) ? p.at(x, y) : 0xAA);
        // The second block overwrites the whole plane, including the filler. The end of the input
        // is passed as the limit, and reading right up to it is allowed.
        EXPECT_EQ(q.zeroRunDecodeBounded(b, mid, buf.data() + buf.size()), buf.data() + buf.size());
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 53; ++x) ASSERT_EQ(q.at(x, y), p.at(x, y));
    }
}

TEST(ZeroRun, EmptyPlaneCostsTwoBytesPer255Pixels)
{
    DensityPlane p = makePlane(255, 40);
    // 255 * 40 = 10200 zeros make 40 full runs of two bytes each.
    EXPECT_EQ(p.zeroRunSize({0, 0, 255, 40}), 80u);
}

TEST(ZeroRun, BoundedDecodeRefusesShortInput)
{
    DensityPlane p = makePlane(10, 10);
    fillRandom(p, 5, 60);
    std::vector<uint8_t> data = encode(p, {0, 0, 10, 10});
    DensityPlane q = makePlane(10, 10);
    // Every proper prefix must be refused, from no bytes at all to all but the last. This includes
    // cuts that fall between a zero and its run length. The contents of q after a refusal are not
    // checked, so callers cannot count on them.
    for (size_t cut = 0; cut < data.size(); ++cut) {
        // Exactly `cut` readable bytes: a copy so that ASan sees any read past them.
        std::vector<uint8_t> shortData(data.begin(), data.begin() + static_cast<long>(cut));
        const uint8_t* begin = shortData.data();
        EXPECT_EQ(q.zeroRunDecodeBounded({0, 0, 10, 10}, begin, begin + cut), nullptr) << cut;
    }
    // A run longer than the rectangle just ends with it.
    const uint8_t longRun[] = {0, 255, 0, 255};
    // The first run of 255 already covers the 100 pixels, so the decoder stops after two bytes and
    // the second pair stays unread.
    EXPECT_EQ(q.zeroRunDecodeBounded({0, 0, 10, 10}, longRun, longRun + 4), longRun + 2);
}

TEST(ZeroRun, BoundedDecodeOfGarbageStaysInside)
{
    std::mt19937 rng(99);
    DensityPlane q = makePlane(17, 9);
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> junk(rng() % 64);
        // Extra zeros make runs frequent, so random lengths often reach past the rectangle's end.
        for (auto& b : junk) b = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
        junk.shrink_to_fit();
        // The rectangle reaches at most column 16 and row 8, the last ones of the plane. It is
        // always valid, so the input bytes are the one thing that can go wrong.
        const Rect r{static_cast<int32_t>(rng() % 5), static_cast<int32_t>(rng() % 3), 12, 6};
        // Both outcomes are accepted, refusal or success, since random bytes may well fill the
        // rectangle. A returned end must lie within the input.
        const uint8_t* end = q.zeroRunDecodeBounded(r, junk.data(), junk.data() + junk.size());
        if (end) {
            ASSERT_LE(end, junk.data() + junk.size());
        }
    }
}

// The aligned rectangle operations on planes wide enough for every kernel form, at every alignment:
// each byte inside the widened rectangle follows the per-byte rule, every other byte (padding and
// neighbouring rows included) is left alone.
TEST(DensityPlane, AlignedOperationsOnOddRectanglesMatchPerByteRule)
{
    const int w = 203, h = 7;  // stride 204
    struct Case {
        int x, y, w, h;
    } cases[] = {
        {0, 0, 203, 7}, {1, 1, 130, 3}, {3, 2, 64, 1},  {61, 0, 77, 7}, {199, 3, 4, 2},
        {5, 5, 1, 1},   {2, 0, 97, 4},  {6, 1, 190, 5}, {0, 6, 33, 1},  {129, 2, 66, 3},
    };
    DensityPlane a = makePlane(w, h), b = makePlane(w, h);
    fillRandom(a, 21, 20);
    fillRandom(b, 22, 20);
    enum Op { Union, Subtract, Copy, Clear };
    for (const Case& c : cases) {
        // The left edge rounds down to a multiple of four, and the width, with the columns gained
        // on the left, rounds up. For x = 61 and w = 77, left is 60 and 1 + 77 + 3 = 81 rounds
        // down to 80, so right is 140. For x = 199 and w = 4, right is 204, which takes in the
        // padding column.
        const int left = c.x & ~3, right = left + (((c.x & 3) + c.w + 3) & ~3);
        for (Op op : {Union, Subtract, Copy, Clear}) {
            // A new copy for each operation, so that none builds on the result of the one before.
            DensityPlane d = makePlane(w, h);
            d.copyFrom(a);
            switch (op) {
                case Union:
                    d.unionRectAligned(b, c.x, c.y, c.w, c.h);
                    break;
                case Subtract:
                    d.subtractRectAligned(b, c.x, c.y, c.w, c.h);
                    break;
                case Copy:
                    d.copyRectAligned(b, c.x, c.y, c.w, c.h);
                    break;
                case Clear:
                    d.clearRectAligned(c.x, c.y, c.w, c.h);
                    break;
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < d.stride; ++x) {
                    const uint8_t av = a.row(y)[x], bv = b.row(y)[x];
                    uint8_t want = av;
                    if (y >= c.y && y < c.y + c.h && x >= left && x < right) {
                        switch (op) {
                            case Union:
                                // The source comes first and the old target value second, the same
                                // order as in the paste reference.
                                want = UnionTable::at(bv, av);
                                break;
                            case Subtract:
                                want = av > bv ? static_cast<uint8_t>(av - bv) : 0;
                                break;
                            case Copy:
                                want = bv;
                                break;
                            case Clear:
                                want = 0;
                                break;
                        }
                    }
                    ASSERT_EQ(d.row(y)[x], want) << "op " << op << " rect " << c.x << "," << c.y << "," << c.w
                                                 << "," << c.h << " at " << x << "," << y;
                }
        }
    }
}

TEST(DensityPlane, MergeScaledOnOddPlaneMatchesPerByteRule)
{
    // The widths lie on both sides of multiples of 16 and 64, and width 1 leaves three padding
    // bytes to one visible byte.
    for (int w : {1, 13, 63, 64, 97, 203}) {
        DensityPlane a = makePlane(w, 5), b = makePlane(w, 5);
        fillRandom(a, 30 + w, 25);
        fillRandom(b, 60 + w, 25);
        // The extremes and both neighbours of simple powers show rounding slips. At opacity 1 a
        // source byte below 128 scales to 0 and a higher one to 1. At 100 a byte of 200 becomes
        // 20000 >> 7 = 156, a product that needs more than eight bits.
        for (int opacity : {0, 1, 63, 64, 100, 127, 128}) {
            DensityPlane d = makePlane(w, 5);
            d.copyFrom(a);
            d.mergeScaled(b, opacity);
            // Runs over all bytes including padding, because merging works on the whole buffer.
            for (size_t i = 0; i < d.byteSize(); ++i)
                ASSERT_EQ(d.data[i],
                          UnionTable::at(static_cast<uint8_t>((opacity * b.data[i]) >> 7), a.data[i]))
                    << "width " << w << " opacity " << opacity << " byte " << i;
        }
    }
}

namespace {

using Points = std::vector<std::pair<int, int>>;

}  // namespace

TEST(Lines, DigitalAndBresenhamPointSequences)
{
    struct Case {
        const char* what;
        // Chooses between the two line functions, which take the same arguments.
        bool bresenham;
        int x1, y1, x2, y2;
        Points points;  // in plotting order
    };
    // Both functions step along the longer side and round the other coordinate to the nearest
    // pixel. In the first case x falls by 5/9 per row: row 1 gives 4.44, so 4, and row 2 gives
    // 3.89, so 4 again. Start and end points are both plotted, a single point once, and a reversed
    // line visits the same pixels from the other end.
    const Case cases[] = {
        {"dda steep, x falling",
         false,
         5,
         0,
         0,
         9,
         {{5, 0}, {4, 1}, {4, 2}, {3, 3}, {3, 4}, {2, 5}, {2, 6}, {1, 7}, {1, 8}, {0, 9}}},
        // Negative minor coordinates floor (an arithmetic shift), they do not truncate toward zero.
        {"dda shallow, both falling",
         false,
         0,
         0,
         -9,
         -4,
         {{0, 0}, {-1, 0}, {-2, -1}, {-3, -1}, {-4, -2}, {-5, -2}, {-6, -3}, {-7, -3}, {-8, -4}, {-9, -4}}},
        {"dda diagonal", false, 2, 2, 4, 4, {{2, 2}, {3, 3}, {4, 4}}},
        {"dda single point", false, 3, 3, 3, 3, {{3, 3}}},
        {"bresenham steep", true, 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {"bresenham steep reversed", true, 2, 5, 0, 0, {{2, 5}, {2, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
        {"bresenham shallow", true, 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {"bresenham single point", true, -2, 7, -2, 7, {{-2, 7}}},
    };
    for (const Case& c : cases) {
        Points got;
        // The points are recorded as they come, with no bounds check, so negative coordinates
        // appear here. Clipping is left to whoever supplies the plot function.
        auto plot = [&](int32_t x, int32_t y) { got.emplace_back(x, y); };
        if (c.bresenham)
            bresenhamLine(c.x1, c.y1, c.x2, c.y2, plot);
        else
            digitalLine(c.x1, c.y1, c.x2, c.y2, plot);
        EXPECT_EQ(got, c.points) << c.what;
    }
}

// Clipped pastes wide enough for the vector forms of the union, at unaligned columns.
TEST(DensityPlane, WideClippedPastesMatchPerPixelReference)
{
    DensityPlane src = makePlane(150, 6);
    fillRandom(src, 41, 30);
    // In the first case target columns -7 to 137 lose seven, so columns 0 to 137 are read from
    // source column 10 onward. In the third the source ends first: 150 - 77 = 73 columns fit,
    // although 200 were asked for.
    const PasteCase cases[] = {
        {-7, 0, 145, 6, 3, 0},
        {1, -2, 149, 8, 1, 1},
        {5, 1, 200, 3, 77, 2},
        {-70, 2, 140, 9, 0, 0},
    };
    for (const PasteCase& c : cases) {
        for (bool unite : {false, true}) {
            DensityPlane dst = makePlane(141, 5);
            // The same seed each time gives copy and union the same starting plane.
            fillRandom(dst, 42, 30);
            DensityPlane ref = makePlane(141, 5);
            ref.copyFrom(dst);
            referencePaste(ref, c, src, unite);
            pasteBoth(dst, c, src, unite);
            // Compares the padding too, so a wide kernel that runs past the last visible column is
            // caught, which a check through at(x, y) would not show.
            ASSERT_EQ(std::memcmp(dst.data, ref.data, dst.byteSize()), 0)
                << "dx=" << c.dx << " dy=" << c.dy << " sx=" << c.sx << " unite " << unite;
        }
    }
}
