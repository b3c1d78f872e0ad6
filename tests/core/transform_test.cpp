/*
 * Tests geometry on two levels: turns, flips, canvas resizes, crops and Lanczos scaling of single
 * planes, then such commands on a whole Document with its undo history. Small numbered planes let
 * a pixel be recognised by its value, and the scaler is compared with a slow reference computed
 * here from the kernel's formula. The document tests compare snapshots, so a refused, undone or
 * no-op command has to leave the document equal to its earlier state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "core/document.h"
#include "core/lanczos.h"
#include "core/transform.h"
#include "core/transform_document.h"
#include "tests/core/history_snapshot.h"
#include "tests/core/test_util.h"

namespace {

// Pixel (x, y) gets 1 + x + y * w, so a 3 x 2 plane reads 1 2 3 over 4 5 6. Values are distinct
// and nonzero only up to 255 pixels; a 70 x 65 plane wraps modulo 256.
DensityPlane numbered(int32_t w, int32_t h)
{
    DensityPlane p;
    p.create(w, h);
    p.clear();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p.row(y)[x] = uint8_t(1 + x + y * w);
    return p;
}

TEST(PlaneTransform, QuarterTurnsMoveTheCornersAndTurnBack)
{
    DensityPlane p = numbered(3, 2);
    const uint8_t topLeft = p.at(0, 0);
    // True turns clockwise: old (x, y) goes to (old height - 1 - y, x).
    ASSERT_TRUE(quarterTurn(p, true));
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 3);
    // The row length follows the new width: 2 pixels are padded to 4 bytes.
    EXPECT_EQ(p.stride, 4);
    EXPECT_EQ(p.at(1, 0), topLeft);  // top-left lands at the top-right
    EXPECT_EQ(p.at(0, 0), 4);        // old (0, 1)
    EXPECT_EQ(p.at(0, 2), 6);        // old (2, 1)
    ASSERT_TRUE(quarterTurn(p, false));
    DensityPlane ref = numbered(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(p.at(x, y), ref.at(x, y));

    // Counter-clockwise: old (x, y) -> (y, old width - 1 - x).
    DensityPlane q = numbered(70, 65);
    ASSERT_TRUE(quarterTurn(q, false));
    // The turned plane is 65 x 70, so old (0, 64) lands at (64, 70 - 1 - 0), its bottom right
    // corner.
    EXPECT_EQ(q.at(64, 69), numbered(70, 65).at(0, 64));
    EXPECT_EQ(q.at(10, 0), numbered(70, 65).at(69, 10));
}

TEST(PlaneTransform, FlipsKeepThinPlanesAndReverseOthers)
{
    DensityPlane one = numbered(1, 5);
    flipHorizontal(one);
    // A single column has nothing to swap sideways, so row 3 keeps 1 + 0 + 3 * 1 = 4.
    EXPECT_EQ(one.at(0, 3), 4);
    DensityPlane flat = numbered(5, 1);
    flipVertical(flat);
    EXPECT_EQ(flat.at(4, 0), 5);
    DensityPlane p = numbered(5, 3);
    flipHorizontal(p);
    // Now (0, 1) holds old (4, 1), which is 1 + 4 + 5 = 10; after the second flip (0, 0) holds old
    // (4, 2), which is 1 + 4 + 10 = 15.
    EXPECT_EQ(p.at(0, 1), 10);
    flipVertical(p);
    EXPECT_EQ(p.at(0, 0), 15);
}

TEST(PlaneTransform, CanvasResizeAnchors)
{
    // The anchors ax and ay choose what stays in place on their axis: 0 the left or top edge, 1
    // the centre, 2 the right or bottom edge. Shrinking 100 to 50 therefore starts at old pixel 0,
    // 25 or 50, and growing to 200 puts the old origin at 0, 50 or 100.
    struct Case {
        int32_t w, h;
        int ax, ay;
        int32_t srcX, srcY;  // old pixel at new (0, 0) when shrinking
        int32_t dstX, dstY;  // where old (0, 0) lands when growing
    } cases[] = {
        {50, 50, 1, 1, 25, 25, 0, 0},   {50, 50, 0, 0, 0, 0, 0, 0},       {50, 50, 2, 2, 50, 50, 0, 0},
        {200, 200, 1, 1, 0, 0, 50, 50}, {200, 200, 2, 2, 0, 0, 100, 100}, {200, 200, 0, 2, 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        DensityPlane p;
        ASSERT_TRUE(p.create(100, 100));
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x) p.row(y)[x] = uint8_t(x ^ (y * 3));
        DensityPlane out;
        ASSERT_TRUE(resizedCanvas(p, c.w, c.h, c.ax, c.ay, out));
        ASSERT_EQ(out.width, c.w);
        if (c.w < 100) {
            EXPECT_EQ(out.at(0, 0), p.at(c.srcX, c.srcY));
            EXPECT_EQ(out.at(49, 49), p.at(c.srcX + 49, c.srcY + 49));
        } else {
            EXPECT_EQ(out.at(c.dstX, c.dstY), p.at(0, 0));
            EXPECT_EQ(out.at(c.dstX + 99, c.dstY + 99), p.at(99, 99));
            // Area the old plane does not cover is zero. With dstX 0 there is no pixel to the left
            // to look at.
            if (c.dstX > 0) {
                EXPECT_EQ(out.at(c.dstX - 1, c.dstY), 0);
            }
        }
    }
    // Growing by one with the centre anchor: offset (6 - 5) / 2 = 0.
    DensityPlane five = numbered(5, 1), six;
    ASSERT_TRUE(resizedCanvas(five, 6, 1, 1, 0, six));
    EXPECT_EQ(six.at(0, 0), 1);
    EXPECT_EQ(six.at(5, 0), 0);
}

TEST(PlaneTransform, CropTakesTheRectangleAndRefusesOutside)
{
    DensityPlane p = numbered(10, 10), out;
    ASSERT_TRUE(cropped(p, Rect{2, 3, 4, 5}, out));
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.at(0, 0), p.at(2, 3));
    EXPECT_EQ(out.at(3, 4), p.at(5, 7));
    // 8 + 4 = 12 passes the width of 10; the rectangle is refused, not clipped.
    EXPECT_FALSE(cropped(p, Rect{8, 0, 4, 4}, out));
    EXPECT_EQ(out.width, 4);  // unchanged by the refusal
}

TEST(Lanczos, TapCountsAndWeightSums)
{
    LanczosAxis down, up;
    ASSERT_TRUE(lanczosAxis(100, 50, down));
    // The kernel reaches 3 pixels to each side. Halving stretches it over the source, 6 * 100 / 50
    // = 12 taps, while enlarging keeps the plain 6.
    EXPECT_EQ(down.taps, 12);
    ASSERT_TRUE(lanczosAxis(50, 100, up));
    EXPECT_EQ(up.taps, 6);
    for (const LanczosAxis* a : {&down, &up})
        for (size_t i = 0; i < a->weight.size() / size_t(a->taps); ++i) {
            int64_t sum = 0;
            for (int k = 0; k < a->taps; ++k) sum += a->weight[i * size_t(a->taps) + size_t(k)];
            // Weights are 16.16 fixed point and 65536 stands for 1. Each one loses less than a
            // unit when its fraction is dropped, so the sum may be off by up to the number of
            // taps.
            EXPECT_NEAR(double(sum), 65536.0, double(a->taps));
        }
    EXPECT_EQ(lanczos3(0.0), 1.0);
    EXPECT_EQ(lanczos3(3.0), 0.0);
    // sin(pi / 2) * sin(pi / 6) / (0.25 * pi * pi / 3) = 0.5 / 0.8225.
    EXPECT_NEAR(lanczos3(0.5), 0.6079, 1e-4);
    EXPECT_FALSE(lanczosAxis(0, 10, up));
}

TEST(Lanczos, ConstantPlaneStaysConstant)
{
    // From 60 x 45 these sizes shrink both axes, grow one while shrinking the other, collapse to
    // one pixel and grow both.
    for (auto [w, h] : {std::pair{37, 23}, std::pair{80, 9}, std::pair{1, 1}, std::pair{200, 150}}) {
        DensityPlane p, out;
        ASSERT_TRUE(p.create(60, 45));
        for (int32_t y = 0; y < 45; ++y)
            for (int32_t x = 0; x < 60; ++x) p.row(y)[x] = 200;
        ASSERT_TRUE(scaled(p, w, h, out));
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, h);
        // Truncated weights and the rounding of each pass may move a value one step away from 200.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_NEAR(out.at(x, y), 200, 1) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST(Lanczos, ResultsAreClampedToBytes)
{
    // A hard edge rings; the lobes must clamp at 0 and 255 instead of wrapping.
    DensityPlane p, out;
    ASSERT_TRUE(p.create(8, 1));
    for (int32_t x = 0; x < 8; ++x) p.row(0)[x] = x < 4 ? 0 : 255;
    ASSERT_TRUE(scaled(p, 32, 1, out));
    EXPECT_EQ(out.at(0, 0), 0);
    EXPECT_EQ(out.at(31, 0), 255);
    // The source edge between pixels 3 and 4 lies at output 4 * 4 = 16, so these columns are on
    // the dark side and may show only faint ringing.
    for (int32_t x = 0; x < 14; ++x) EXPECT_LT(out.at(x, 0), 20) << x;
}

// The scale written out from its definition: kernel, taps, clamped indices, normalised 16.16
// weights, rounding of each pass.
std::vector<std::vector<std::pair<int, int32_t>>> referenceTaps(int o, int n)
{
    // At x = 0 the formula is 0 / 0, so the limit 1 is returned; from 3 outwards the kernel is
    // zero.
    auto L = [](double x) {
        x = std::fabs(x);
        if (x < std::ldexp(1.0, -52)) return 1.0;
        if (x >= 3.0) return 0.0;
        const double pi = 3.14159265358979323846;
        return std::sin(pi * x) * std::sin(pi * x / 3.0) / (x * x * pi * pi / 3.0);
    };
    std::vector<std::vector<std::pair<int, int32_t>>> out(static_cast<size_t>(n));
    // Shrinking takes 6 * o / n taps rounded up: 13 to 5 gives 82 / 5 = 16. Equal sizes use the
    // same branch and get 6.
    const int taps = o < n ? 6 : (n + 6 * o - 1) / n;
    for (int i = 0; i < n; ++i) {
        std::vector<double> raw;
        std::vector<int> index;
        double sum = 0;
        // c is the centre of output pixel i in source coordinates, and f is the first tap, which
        // may be negative. For 17 to 40 and i = 0, c is 0.2125 and f is floor(-2.2875) = -3. For
        // 13 to 5 and i = 0, f is floor(-6.5 + 0.5) = -6.
        const double c = double(o) * (i + 0.5) / n;
        const int64_t f =
            o < n ? int64_t(std::floor(c - 2.5)) : int64_t(std::floor(double(o) * (i - 2.5) / n + 0.5));
        // The weight comes from the unclamped position and only the index is clamped, so the edge
        // pixel is repeated for taps outside the plane. Taps -3 to 2 read pixels 0, 0, 0, 0, 1, 2.
        for (int k = 0; k < taps; ++k) {
            const double w =
                o < n ? L(double(f + k) + 0.5 - c) : L(double(n) * (double(f + k) + 0.5) / o - (i + 0.5));
            raw.push_back(w);
            sum += w;
            index.push_back(int(std::clamp<int64_t>(f + k, 0, o - 1)));
        }
        // Dividing by the sum has to wait until all raw weights are known. Truncation goes towards
        // zero, also for the negative lobes.
        for (int k = 0; k < taps; ++k)
            out[size_t(i)].emplace_back(index[size_t(k)],
                                        int32_t(std::trunc(raw[size_t(k)] / sum * 65536.0)));
    }
    return out;
}

// Adds half a unit before dropping the 16 fraction bits, so 32768 becomes 1 and 32767 becomes 0.
// Negative sums are caught first, because the cast to a byte would wrap them.
uint8_t referenceRound(int64_t acc)
{
    return acc + 32768 < 0 ? 0 : uint8_t(std::min<int64_t>((acc + 32768) >> 16, 255));
}

TEST(Lanczos, MatchesTheDefinitionByteForByte)
{
    struct Case {
        int32_t sw, sh, dw, dh;
    } cases[] = {{13, 7, 5, 20}, {30, 11, 30, 4}, {9, 9, 1, 1},
                 {1, 5, 7, 2},   {17, 3, 40, 3},  {64, 33, 21, 50}};
    // The fixed seed gives the same pixels on every run.
    std::mt19937 rng(21);
    for (const Case& c : cases) {
        DensityPlane src, out;
        ASSERT_TRUE(src.create(c.sw, c.sh));
        // About a third of the pixels are 0 or 255, whose hard edges drive the sums out of the
        // byte range and exercise the clamping.
        for (int32_t y = 0; y < c.sh; ++y)
            for (int32_t x = 0; x < c.sw; ++x)
                src.row(y)[x] = rng() % 3 ? uint8_t(rng()) : uint8_t(rng() % 2 * 255);
        ASSERT_TRUE(scaled(src, c.dw, c.dh, out));
        const auto hx = referenceTaps(c.sw, c.dw), vy = referenceTaps(c.sh, c.dh);
        // The horizontal pass runs first and is rounded to bytes before the vertical pass reads
        // it. Swapping the passes or keeping more precision between them would change single bytes
        // of the result.
        std::vector<uint8_t> mid(size_t(c.dw) * size_t(c.sh));
        for (int32_t y = 0; y < c.sh; ++y)
            for (int32_t j = 0; j < c.dw; ++j) {
                int64_t acc = 0;
                for (auto [idx, w] : hx[size_t(j)]) acc += int64_t(src.at(idx, y)) * w;
                mid[size_t(y) * size_t(c.dw) + size_t(j)] = referenceRound(acc);
            }
        for (int32_t i = 0; i < c.dh; ++i)
            for (int32_t j = 0; j < c.dw; ++j) {
                int64_t acc = 0;
                for (auto [idx, w] : vy[size_t(i)])
                    acc += int64_t(mid[size_t(idx) * size_t(c.dw) + size_t(j)]) * w;
                ASSERT_EQ(out.at(j, i), referenceRound(acc))
                    << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << j << "," << i;
            }
    }
}

// Gives each test a 31 x 17 document with two randomly filled layers. The history is cleared last,
// so record counts include only what the test itself does.
class TransformDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.create(31, 17, true));
        fillRandom(doc.current->plane, 1, 30);
        ASSERT_TRUE(doc.newLayer(false, true));
        fillRandom(doc.current->plane, 2, 60);
        doc.history.clear();
    }
    Document doc;
};

TEST_F(TransformDocumentTest, ScaleIsUndoneExactly)
{
    const DocumentSnapshot before = snapshot(doc);
    // One axis grows and the other shrinks. Scaling loses pixels, so undo cannot get them back by
    // scaling the other way.
    ASSERT_TRUE(documentScale(doc, 50, 9));
    EXPECT_EQ(doc.width, 50);
    EXPECT_EQ(doc.layers[0]->plane.width, 50);
    EXPECT_EQ(doc.composite.height, 9);
    const DocumentSnapshot after = snapshot(doc);
    ASSERT_TRUE(doc.history.undo(doc).applied);
    EXPECT_EQ(snapshot(doc), before);
    ASSERT_TRUE(doc.history.redo(doc).applied);
    EXPECT_EQ(snapshot(doc), after);
}

TEST_F(TransformDocumentTest, CropAndUnchangedSizes)
{
    const DocumentSnapshot before = snapshot(doc);
    // A command that would change nothing succeeds but adds no undo record.
    EXPECT_TRUE(documentScale(doc, 31, 17));
    EXPECT_TRUE(documentResizeCanvas(doc, 31, 17, 1, 1));
    EXPECT_TRUE(documentCrop(doc, Rect{0, 0, 31, 17}));
    EXPECT_EQ(doc.history.recordCount(), 0);
    // This crop would reach x = 40 in a document 31 wide. Like the two calls after it, it must
    // fail without touching the document.
    EXPECT_FALSE(documentCrop(doc, Rect{20, 0, 20, 5}));
    EXPECT_FALSE(documentScale(doc, 0, 5));
    EXPECT_FALSE(documentResizeCanvas(doc, 9001, 5, 0, 0));
    EXPECT_EQ(snapshot(doc), before);

    ASSERT_TRUE(documentCrop(doc, Rect{4, 5, 10, 6}));
    EXPECT_EQ(doc.width, 10);
    // Snapshot pixels are packed without row padding, so old (4, 5) is at 5 * 31 + 4 = 159.
    EXPECT_EQ(doc.layers[1]->plane.at(0, 0), before.layers[1].pixels[5 * 31 + 4]);
    ASSERT_TRUE(doc.history.undo(doc).applied);
    EXPECT_EQ(snapshot(doc), before);
}

// Without memory for every layer the command changes nothing and records nothing.
TEST_F(TransformDocumentTest, ShortMemoryChangesNothingAndLeavesNoRecord)
{
    const DocumentSnapshot before = snapshot(doc);
    // A larger allowance lets the failure strike at a later allocation. One layer of 60 x 40 takes
    // 2400 bytes, so 4000 has room for one layer but not for both, and the command must drop what
    // it already made.
    for (size_t extra : {size_t(0), size_t(600), size_t(2000), size_t(4000)}) {
        PixelBudgetScope limited(extra);
        EXPECT_FALSE(documentScale(doc, 60, 40)) << extra;
        EXPECT_FALSE(documentTurnAll(doc, true)) << extra;
        EXPECT_FALSE(documentResizeCanvas(doc, 70, 30, 2, 2)) << extra;
    }
    EXPECT_EQ(snapshot(doc), before);
    EXPECT_EQ(doc.composite.width, 31);
    EXPECT_EQ(doc.history.recordCount(), 0);
}

}  // namespace
