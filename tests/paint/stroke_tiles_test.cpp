#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/union_table.h"
#include "paint/brush_slots.h"
#include "paint/builtin_brushes.h"
#include "paint/stroke.h"
#include "paint/stroke_tiles.h"
#include "paint/tip_generators.h"
#include "paint_test_util.h"

namespace {

std::vector<uint8_t> bytesOf(const DensityPlane& p)
{
    const uint8_t* bytes = p.row(0);
    return std::vector<uint8_t>(bytes, bytes + p.byteSize());  // padding included
}

void fillPattern(DensityPlane& p, uint8_t seed)
{
    for (size_t i = 0; i < p.byteSize(); ++i) p.data[i] = uint8_t(seed + i * 37 + (i >> 7));
}

TEST(StrokeTiles, PrepareTouchesOnlyTheTilesUnderTheAlignedRectangle)
{
    DensityPlane layer, stroke, backup;
    ASSERT_TRUE(layer.create(150, 130) && stroke.create(150, 130) && backup.create(150, 130));
    fillPattern(layer, 1);
    fillPattern(stroke, 2);
    fillPattern(backup, 3);
    const std::vector<uint8_t> strokeBefore = bytesOf(stroke), backupBefore = bytesOf(backup);
    StrokeTiles tiles;
    tiles.reset(layer, &stroke, backup);
    EXPECT_EQ(bytesOf(stroke), strokeBefore);  // starting touches nothing
    EXPECT_EQ(bytesOf(backup), backupBefore);
    // x 62 widens to 60..63, still the first column; y 128 is in the last row of tiles, which
    // is cut short by the plane's height. x 150 ends in the padding (stride 152).
    tiles.prepare(Rect{62, 128, 1, 1});
    tiles.prepare(Rect{149, 10, 1, 1});
    tiles.prepare(Rect{-50, -50, 10, 10});  // wholly outside: nothing
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < stroke.stride; ++x) {
            const bool ready = (x < 64 && y >= 64 * 2) || (x >= 128 && y < 64);
            EXPECT_EQ(tiles.ready(x, y), ready) << x << "," << y;
            const size_t i = size_t(y) * stroke.stride + x;
            EXPECT_EQ(stroke.data[i], ready ? 0 : strokeBefore[i]) << x << "," << y;
            EXPECT_EQ(backup.data[i], ready ? layer.data[i] : backupBefore[i]) << x << "," << y;
        }
}

// The same stroke on two documents: one whose work planes hold stale bytes (the lazy tiles must
// never let them through) and one cleared and copied up front as a stroke used to begin.
struct LazyFixture : ::testing::Test {
    Document stale, eager;
    BrushList list;
    BrushSlots slots;
    TipSet tips;

    void SetUp() override
    {
        UnionTable::build();
        installBuiltinBrushList(list);
        installBuiltinTipSet(tips);
        initBrushSlots(slots, list, 0, 1);
        for (Document* d : {&stale, &eager}) {
            ASSERT_TRUE(d->create(150, 130, true));
            fillPattern(d->current->plane, 7);
            for (size_t i = 0; i < d->current->plane.byteSize(); ++i)
                if (i % 5 < 3) d->current->plane.data[i] = 0;  // ink with gaps
        }
        fillPattern(stale.strokePlane, 91);
        fillPattern(stale.backupPlane, 45);
        eager.strokePlane.clear();
        eager.backupPlane.copyFrom(eager.current->plane);
    }
    // Runs the points as one stroke on doc and records its undo step.
    PixelUndo run(Document& doc, const std::vector<StrokePoint>& pts, bool eraser, bool pixelLine)
    {
        StrokeContext ctx;
        ctx.doc = &doc;
        ctx.params = paramsForStroke(entryForStroke(slots, list, eraser), tips, 0);
        StrokeSession s;
        uint32_t t = 10;
        EXPECT_TRUE(pixelLine ? s.beginPixelLine(ctx, pts[0], t) : s.beginStroke(ctx, pts[0], eraser, t));
        for (size_t i = 1; i + 1 < pts.size(); ++i) s.continueStroke(pts[i], t += 4);
        const PixelUndo undo = s.endStroke(pts.back(), t += 4);
        EXPECT_TRUE(commitUndo(doc, undo));
        return undo;
    }
};

TEST_F(LazyFixture, StrokesOverTileBordersAndPlaneEdgesMatchTheEagerPlanesByteForByte)
{
    // Off the left edge, across the tile borders at 64 and 128, out over the bottom-right corner.
    const std::vector<StrokePoint> path = {{-8, 30, 0.3f},  {40, 62, 0.8f},  {70, 66, 1.0f},
                                           {126, 60, 0.6f}, {131, 70, 1.0f}, {100, 126, 0.9f},
                                           {155, 135, 0.5f}};
    struct Case {
        const char* what;
        bool eraser, pixelLine;
        uint8_t flags;  // brush flags of the pen entry
        uint16_t size;
        uint8_t smoothing;
    } const cases[] = {
        {"pen", false, false, kBrushAntialias, 140, 3},
        {"pen curve overpaint", false, false, kBrushAntialias | kBrushOverpaint | kBrushCurve, 60, 6},
        {"tiny pen", false, false, 0, 5, 1},
        {"eraser", true, false, kBrushAntialias, 200, 1},
        {"one-pixel line", false, true, kBrushAntialias, 80, 1},
    };
    const std::vector<uint8_t> original = bytesOf(eager.current->plane);
    for (const Case& c : cases) {
        slots.working.flags = c.flags;
        slots.working.size = c.size;
        slots.working.smoothing = c.smoothing;
        const PixelUndo a = run(stale, path, c.eraser, c.pixelLine);
        const PixelUndo b = run(eager, path, c.eraser, c.pixelLine);
        EXPECT_EQ(a.rect, b.rect) << c.what;
        const std::vector<uint8_t> drawn = bytesOf(eager.current->plane);
        EXPECT_NE(drawn, original) << c.what;
        EXPECT_EQ(bytesOf(stale.current->plane), drawn) << c.what;
        // Undo and redo give the same bytes on both documents.
        stale.history.undo(stale);
        eager.history.undo(eager);
        EXPECT_EQ(bytesOf(stale.current->plane), original) << c.what;
        EXPECT_EQ(bytesOf(eager.current->plane), original) << c.what;
        stale.history.redo(stale);
        eager.history.redo(eager);
        EXPECT_EQ(bytesOf(stale.current->plane), drawn) << c.what;
        EXPECT_EQ(bytesOf(eager.current->plane), drawn) << c.what;
        stale.history.undo(stale);
        eager.history.undo(eager);
        // The next stroke begins on stale planes again, as after any other tool.
        fillPattern(stale.strokePlane, 13);
        fillPattern(stale.backupPlane, 99);
        eager.strokePlane.clear();
        eager.backupPlane.copyFrom(eager.current->plane);
    }
}

}  // namespace
