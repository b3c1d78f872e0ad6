#include <gtest/gtest.h>

#include <random>

#include "paint/builtin_brushes.h"
#include "paint/fill.h"
#include "paint/segment.h"
#include "paint/span_queue.h"
#include "paint/stroke_params.h"
#include "paint/tip_generators.h"
#include "paint/transpose.h"
#include "paint_test_util.h"

namespace {
// The three equally sized planes an ink fill needs. Only L is cleared here; K is overwritten by
// ink() before each fill, and V is handed over with whatever it holds.
struct FillPlanes {
    DensityPlane L, V, K;
    explicit FillPlanes(int w, int h)
    {
        EXPECT_TRUE(L.create(w, h));
        EXPECT_TRUE(V.create(w, h));
        EXPECT_TRUE(K.create(w, h));
        L.clear();
    }
    std::optional<Rect> ink(int x, int y, int v)
    {
        // K must equal the layer as it is just before the fill, so it is copied again on every
        // call; a second fill would otherwise work from the state before the first.
        K.copyFrom(L);
        return fillInk(L, x, y, v, V, K);
    }
};
}  // namespace

TEST(Transpose, MatchesDefinition)
{
    std::mt19937 rng(3);
    // The sizes cover a single pixel, tall, square and wide planes, and dimensions such as 17, 33
    // and 47 that are not multiples of 8.
    for (auto [w, h] : {std::pair{1, 1}, {17, 33}, {64, 64}, {130, 47}}) {
        DensityPlane a, t, back;
        ASSERT_TRUE(a.create(w, h));
        ASSERT_TRUE(t.create(h, w));
        ASSERT_TRUE(back.create(w, h));
        for (size_t i = 0; i < a.byteSize(); ++i) a.data[i] = uint8_t(rng());
        transposePlane(a, t);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(a.at(x, y), t.at(y, x)) << w << "x" << h;
        back.clear();
        // The rectangle is given in the coordinates of the source t, which is h wide and w high.
        // Transposing twice must give back the original.
        transposeRect(t, back, 0, 0, h, w);
        EXPECT_TRUE(planesEqual(a, back));
    }
}

TEST(InkFill, EdgeProfileClimbsToBeforeThePeak)
{
    // Region of zeros, then 40, 90, 60, 0 to the right of it.
    FillPlanes f(12, 1);
    const uint8_t row[12] = {0, 0, 0, 0, 0, 40, 90, 60, 0, 0, 0, 0};
    std::memcpy(f.L.row(0), row, 12);
    auto r = f.ink(1, 0, 255);
    ASSERT_TRUE(r);
    // The 40 is taken because its outer neighbour 90 is denser. The 90 is followed by 60, so it is
    // the peak and stays, which ends the changed area at width 6.
    const uint8_t expect[12] = {255, 255, 255, 255, 255, 255, 90, 60, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expect, f.L.row(0), 12));
    EXPECT_EQ((Rect{0, 0, 6, 1}), *r);
}

TEST(InkFill, StopsWhereTheEdgeReachesTheFillDensity)
{
    FillPlanes f(10, 1);
    const uint8_t row[10] = {0, 0, 0, 30, 60, 100, 150, 0, 0, 0};
    std::memcpy(f.L.row(0), row, 10);
    ASSERT_TRUE(f.ink(0, 0, 100));
    // With density 100 the rising edge 30, 60, 100 ends up at 100, and the 150 beyond it is
    // neither lowered nor crossed.
    const uint8_t expect[10] = {100, 100, 100, 100, 100, 100, 150, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expect, f.L.row(0), 10));
}

// A soft frame: solid walls with a grey ramp on their inner side. The horizontal pass climbs the side
// ramps, the vertical pass the top and bottom ones; each inner corner pixel lies in both ramps, so
// neither pass starts a span through it and it keeps its grey, as the two-pass flood defines.
TEST(InkFill, InnerCornersOfASoftFrameKeepTheirGrey)
{
    constexpr int kSide = 12, kWall = 255, kRamp = 120, kCorner = 60;
    FillPlanes f(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool wall = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
            const bool rampX = x == 1 || x == kSide - 2, rampY = y == 1 || y == kSide - 2;
            f.L.setPixel(x, y, uint8_t(wall ? kWall : rampX && rampY ? kCorner : rampX || rampY ? kRamp : 0));
        }
    ASSERT_TRUE(f.ink(5, 5, 255));
    for (int y = 1; y < kSide - 1; ++y)
        for (int x = 1; x < kSide - 1; ++x) {
            const bool corner = (x == 1 || x == kSide - 2) && (y == 1 || y == kSide - 2);
            EXPECT_EQ(f.L.at(x, y), corner ? kCorner : 255) << x << "," << y;
        }
}

TEST(InkFill, ClosedAntialiasedCircle)
{
    TipSet tips;
    installBuiltinTipSet(tips);
    BrushEntry e = builtinBrushEntry(0);
    // Size is in tenths of a pixel, so the ring is 4 pixels thick and covers radii of about 18 to
    // 22. The limits 17 and 23 below leave a pixel of slack on each side.
    e.size = 40;
    FillPlanes f(64, 64);
    StrokeParams p = paramsForShape(e, tips);
    drawEllipse(f.L, 32, 32, 20, 20, 1, 0, false, p);
    DensityPlane before;
    ASSERT_TRUE(before.create(64, 64));
    before.copyFrom(f.L);
    auto r = f.ink(32, 32, 255);
    ASSERT_TRUE(r);
    EXPECT_TRUE(rectInside(*r, 64, 64));
    EXPECT_GT(r->x, 10);
    EXPECT_LT(r->right(), 54);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32;
            if (dx * dx + dy * dy > 23 * 23) {
                ASSERT_EQ(before.at(x, y), f.L.at(x, y)) << x << "," << y;  // outside unchanged
            }
            if (before.at(x, y) == 255) {
                ASSERT_EQ(255, f.L.at(x, y));
            }
            if (before.at(x, y) == 0 && dx * dx + dy * dy < 17 * 17) {
                ASSERT_EQ(255, f.L.at(x, y));  // inside filled
            }
            ASSERT_GE(f.L.at(x, y), before.at(x, y));
        }
    // The inner soft edge was climbed: pixels with 0 < density < their outer neighbour got 255.
    int climbed = 0;
    for (int x = 0; x < 32; ++x)
        climbed += before.at(x, 32) != 0 && before.at(x, 32) < 255 && f.L.at(x, 32) == 255;
    EXPECT_GE(climbed, 1);
}

TEST(InkFill, WholeEmptyLayerAndRefusals)
{
    FillPlanes f(37, 21);
    auto r = f.ink(5, 7, 200);
    ASSERT_TRUE(r);
    EXPECT_EQ((Rect{0, 0, 37, 21}), *r);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(200, f.L.at(x, y));
    // The first fill left 200 at this pixel, and an ink fill only starts on density 0. The next
    // two seeds lie just outside the columns 0 to 36.
    EXPECT_FALSE(f.ink(5, 7, 255));  // on ink
    EXPECT_FALSE(f.ink(-1, 3, 255));
    EXPECT_FALSE(f.ink(37, 3, 255));
}

TEST(InkFill, VerticalPassGivesTheSameBytesInPlaceAndTransposed)
{
    std::mt19937 rng(99);
    for (int iter = 0; iter < 20; ++iter) {
        FillPlanes a(53, 41), b(53, 41);
        // Random soft blobs and lines.
        for (int k = 0; k < 40; ++k) {
            int x = rng() % 53, y = rng() % 41, len = 3 + rng() % 15;
            bool vertical = rng() & 1;
            for (int i = 0; i < len; ++i) {
                int px = vertical ? x : std::min(52, x + i), py = vertical ? std::min(40, y + i) : y;
                a.L.row(py)[px] = uint8_t(1 + rng() % 255);
            }
        }
        b.L.copyFrom(a.L);
        int sx = 0, sy = 0;
        // A seed on ink would be refused, so draw until an empty pixel comes up. The 40 lines
        // cover at most 40 * 17 = 680 of the 2173 pixels, so one always exists.
        do {
            sx = rng() % 53;
            sy = rng() % 41;
        } while (a.L.at(sx, sy) != 0);
        setFillVerticalMode(FillVerticalMode::InPlace);
        auto ra = a.ink(sx, sy, 1 + rng() % 255);
        setFillVerticalMode(FillVerticalMode::Transposed);
        b.K.copyFrom(b.L);
        // The seed pixel of a now holds the random density that was used, so reading it back gives
        // b the same fill value.
        auto rb = fillInk(b.L, sx, sy, a.L.at(sx, sy), b.V, b.K);
        // Restored before the assertions, so that a failure does not leave a forced mode for later
        // tests.
        setFillVerticalMode(FillVerticalMode::Automatic);
        ASSERT_TRUE(ra && rb);
        EXPECT_EQ(*ra, *rb);
        ASSERT_TRUE(planesEqual(a.L, b.L)) << iter;
    }
}

TEST(InkFill, LongestRowsAndColumns)
{
    // 9000 pixels in either direction: the span coordinates and both passes stay in range.
    for (auto [w, h] : {std::pair{9000, 24}, {24, 9000}}) {
        FillPlanes f(w, h);
        // Lone dots every 7 pixels along the middle line leave gaps of 6, so the fill has to pass
        // between them to reach the corners on the far side.
        for (int i = 0; i < std::max(w, h); i += 7) (w > h ? f.L.row(h / 2)[i] : f.L.row(i)[w / 2]) = 90;
        auto r = f.ink(w - 1, h - 1, 255);
        ASSERT_TRUE(r);
        EXPECT_EQ((Rect{0, 0, w, h}), *r);
        EXPECT_EQ(255, f.L.at(0, 0));
        EXPECT_EQ(255, f.L.at(w - 1, 0));
    }
}

TEST(InkFill, ManyPendingSpansAreNotLost)
{
    // A comb: one open row on top and 1-pixel teeth gaps below, so that a single span pushes a
    // few thousand spans at once, more than a ring of 4096 holds.
    const int w = 9000, h = 6;
    FillPlanes f(w, h);
    // Ink in the even columns leaves 4500 open gaps below the top row.
    for (int y = 1; y < h; ++y)
        for (int x = 0; x < w; x += 2) f.L.row(y)[x] = 255;
    ASSERT_TRUE(f.ink(1, 0, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(255, f.L.at(x, y)) << x << "," << y;
}

TEST(InkFill, QueueThatCannotGrowLeavesTheLayerAsItWas)
{
    const int w = 600, h = 6;
    FillPlanes f(w, h);
    for (int y = 1; y < h; ++y)
        for (int x = 0; x < w; x += 2) f.L.row(y)[x] = 255;
    DensityPlane before;
    ASSERT_TRUE(before.create(w, h));
    before.copyFrom(f.L);
    // The top row opens onto 300 gaps, far more than 64 pending spans, so the fill has to give up
    // and leave no partial result.
    setFillQueueLimit(64);
    EXPECT_FALSE(f.ink(1, 0, 255));
    EXPECT_TRUE(planesEqual(before, f.L));
    // A comb of ink joined at the top row: one erase span pushes hundreds of teeth.
    for (int x = 0; x < w; ++x) f.L.row(0)[x] = 9;
    before.copyFrom(f.L);
    EXPECT_FALSE(fillErase(f.L, 0, 0));
    EXPECT_TRUE(planesEqual(before, f.L));
    // Zero lifts the limit: the same erase now succeeds. It also keeps the small limit from
    // reaching later tests.
    setFillQueueLimit(0);
    EXPECT_TRUE(fillErase(f.L, 0, 0));
    EXPECT_EQ(0, countNonZero(f.L));
}

TEST(SpanQueue, GrowsInOrderAndReportsALimit)
{
    SpanQueue q;
    ASSERT_TRUE(q.init(4));
    for (int i = 0; i < 3; ++i) q.push(FillSpan{int16_t(i), 0, 0, 0});
    FillSpan s;
    // Taking one span out first moves the read position off the start, so growth has to keep the
    // order of spans that no longer begin at the first slot.
    q.pop(s);
    for (int i = 3; i < 100; ++i) ASSERT_TRUE(q.push(FillSpan{int16_t(i), 0, 0, 0}));
    // Spans 1 to 99 are all waiting at this point.
    EXPECT_GE(q.capacity(), 99u);
    for (int i = 1; i < 100; ++i) {
        ASSERT_TRUE(q.pop(s));
        ASSERT_EQ(i, s.left);
    }
    EXPECT_TRUE(q.empty());
    SpanQueue small;
    ASSERT_TRUE(small.init(4));
    small.setCapacityLimit(4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(small.push(FillSpan{}));
    EXPECT_FALSE(small.push(FillSpan{}));
    EXPECT_TRUE(small.failed());
}

TEST(EraseFill, ClearsTheFourConnectedShape)
{
    DensityPlane L;
    ASSERT_TRUE(L.create(8, 6));
    L.clear();
    // An L-shaped shape with one density-1 pixel, and a diagonal neighbour that stays.
    const char* pic[6] = {"#.......", "##......", ".#####..", ".....#..", "......#.", "........"};
    // Column 3 holds a single mark, at row 2, which becomes the density-1 pixel. The erase must
    // treat it as ink like any other.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) L.row(y)[x] = pic[y][x] == '#' ? uint8_t(x == 3 ? 1 : 255) : 0;
    auto r = fillErase(L, 3, 2);  // the density-1 pixel
    ASSERT_TRUE(r);
    EXPECT_EQ((Rect{0, 0, 6, 4}), *r);
    // The pixel at (6, 4) touches the shape only through the corner of (5, 3), so a four-connected
    // erase leaves it.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(x == 6 && y == 4 ? 255 : 0, L.at(x, y)) << x << "," << y;
    EXPECT_FALSE(fillErase(L, 0, 0));  // empty pixel
    EXPECT_FALSE(fillErase(L, 9, 0));
}

TEST(FillTool, RecordsAndShows)
{
    Document doc;
    ASSERT_TRUE(doc.create(30, 20, true));
    RecordingObserver obs;
    // A full-density wall in column 15 splits the page, so the fill covers the columns 0 to 14
    // only.
    for (int y = 0; y < 20; ++y) doc.current->plane.row(y)[15] = 255;
    auto r = fillTool(doc, 3.7, 4.2, false, 180, &obs);
    ASSERT_TRUE(r);
    EXPECT_EQ((Rect{0, 0, 15, 20}), *r);
    EXPECT_EQ(180, doc.current->plane.at(0, 0));
    EXPECT_EQ(0, doc.current->plane.at(16, 0));
    ASSERT_EQ(1u, obs.changed.size());
    ASSERT_EQ(1u, obs.finished.size());
    EXPECT_TRUE(doc.history.modified());
    EXPECT_EQ(0, doc.strokePlane.at(0, 0));  // the undo source holds the layer before the fill

    // With the history emptied, modified() staying false shows that the refused calls recorded
    // nothing.
    doc.history.clear();
    EXPECT_FALSE(fillTool(doc, 3, 4, false, 180, &obs));   // on ink now
    EXPECT_FALSE(fillTool(doc, -2, 4, false, 180, &obs));  // outside
    EXPECT_FALSE(fillTool(doc, 20, 4, true, 0, &obs));     // eraser on an empty pixel
    EXPECT_FALSE(doc.history.modified());
    // x = 15.5 falls on the wall in column 15. The erase follows any non-zero density, so it takes
    // the wall and the 180 area together, and one undo brings both back.
    r = fillTool(doc, 15.5, 3, true, 0, &obs);
    ASSERT_TRUE(r);
    EXPECT_EQ((Rect{0, 0, 16, 20}), *r);  // the line touches the filled region
    EXPECT_EQ(0, countNonZero(doc.current->plane));
    UndoResult u = doc.history.undo(doc);
    ASSERT_TRUE(u.applied);
    EXPECT_EQ(180, doc.current->plane.at(0, 0));
    EXPECT_EQ(255, doc.current->plane.at(15, 7));
}
