/*
 * Runs short strokes through one StrokeSession on a 64 x 48 document and checks the layer, the
 * areas told to the observer and the undo history. A stroke is begun with a context, continued
 * sample by sample and ended; the end returns an undo record that commitUndo stores in the
 * document's history. Brush settings are taken when the context is built, so the tests change
 * slots or list entries first. The session and observer live for a whole test, so records of
 * earlier strokes stay in the observer unless cleared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/union_table.h"
#include "paint/builtin_brushes.h"
#include "paint/brush_slots.h"
#include "paint/stroke.h"
#include "paint/tip_generators.h"
#include "paint_test_util.h"

namespace {

struct StrokeFixture : ::testing::Test {
    Document doc;
    BrushList list;
    BrushSlots slots;
    TipSet tips;
    RecordingObserver observer;
    StrokeSession engine;

    void SetUp() override
    {
        ASSERT_TRUE(doc.create(64, 48, true));
        installBuiltinBrushList(list);
        installBuiltinTipSet(tips);
        initBrushSlots(slots, list, 0, 1);
        doc.history.clear();
    }
    // Resolves the entry at the time of the call, with a default smoothing level of 0. The context
    // points to the fixture's document and observer.
    StrokeContext ctx(bool eraser)
    {
        StrokeContext c;
        c.doc = &doc;
        c.params = paramsForStroke(entryForStroke(slots, list, eraser), tips, 0);
        c.observer = &observer;
        return c;
    }
    DensityPlane& layer() { return doc.current->plane; }
    // A stroke of straight samples, one every 4 ms.
    void stroke(std::initializer_list<StrokePoint> pts, bool eraser = false)
    {
        // Needs at least two points: the first begins the stroke and the last one ends and commits
        // it, so a single point would leave the session active.
        auto it = pts.begin();
        uint32_t t = 1000;
        ASSERT_TRUE(engine.beginStroke(ctx(eraser), *it, eraser, t));
        for (++it; it != pts.end(); ++it) {
            t += 4;
            if (it + 1 == pts.end())
                commitUndo(doc, engine.endStroke(*it, t));
            else
                engine.continueStroke(*it, t);
        }
    }
};

}  // namespace

TEST_F(StrokeFixture, ClickWithoutMovementRecordsTheWidenedPoint)
{
    slots.working.size = 80;  // 8 px: margin trunc(4 + 1.5) = 5
    uint32_t t = 50;
    ASSERT_TRUE(engine.beginStroke(ctx(false), StrokePoint{20.5, 20.5, 1.0f}, false, t));
    EXPECT_TRUE(observer.changed.empty());  // nothing drawn yet
    commitUndo(doc, engine.endStroke(StrokePoint{20.5, 20.5, 1.0f}, t + 10));
    EXPECT_EQ(0, countNonZero(layer()));  // no dab between identical points
    ASSERT_EQ(1u, observer.finished.size());
    // The point truncates to 20 and the margin is 5, so columns and rows 15..25 are reported, 11
    // of each.
    EXPECT_EQ((Rect{15, 15, 11, 11}), observer.finished[0]);
    EXPECT_TRUE(doc.history.modified());  // one undo step that changes nothing
    EXPECT_EQ(1, doc.history.undoCount());

    // Farther outside than the margin: nothing is shown or recorded.
    doc.history.clear();
    observer.finished.clear();
    // Even widened, the point reaches just -7 + 5 = -2, left of and above pixel 0, so the clipped
    // area is empty.
    ASSERT_TRUE(engine.beginStroke(ctx(false), StrokePoint{-7, -7, 1.0f}, false, t));
    commitUndo(doc, engine.endStroke(StrokePoint{-7, -7, 1.0f}, t + 10));
    EXPECT_TRUE(observer.finished.empty());
    EXPECT_FALSE(doc.history.modified());
    EXPECT_EQ(0, doc.history.undoCount());
}

TEST_F(StrokeFixture, LayerEqualsBackupUnitedWithStroke)
{
    // Existing ink under the stroke is united with it, outside it stays as it was.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x) layer().row(y)[x] = 100;
    // The stroke runs across x = 32, where the existing ink ends, so both cases are covered.
    stroke({{5, 24, 1}, {20, 24, 1}, {40, 24, 1}, {58, 24, 1}});
    const DensityPlane& s = doc.strokePlane;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int before = x < 32 ? 100 : 0;
            // This holds only if a pixel is united with the stroke once, from the ink before the
            // stroke, although areas of successive samples overlap.
            ASSERT_EQ(UnionTable::at(s.at(x, y), uint8_t(before)), layer().at(x, y)) << x << "," << y;
        }
    EXPECT_GT(countNonZero(s), 100);
    EXPECT_EQ(0, s.at(30, 5));
}

TEST_F(StrokeFixture, StrokeKeepsMaximumUnlessOverpaint)
{
    // Crossing a stroke over itself without overpaint never exceeds the brush density.
    slots.working.density = 128;
    slots.working.flags = 0;  // no antialias: every covered pixel gets exactly 128
    slots.working.smoothing = 1;
    // The first and third segments cross at (30, 25), the pixel tested below for overpainting.
    stroke({{10, 10, 1}, {50, 40, 1}, {50, 10, 1}, {10, 40, 1}});
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_TRUE(layer().at(x, y) == 0 || layer().at(x, y) == 128);
    // Ink left from the first stroke would unite with the second and darken the crossing even
    // without overpainting.
    layer().clear();
    slots.working.flags = kBrushOverpaint;
    stroke({{10, 10, 1}, {50, 40, 1}, {50, 10, 1}, {10, 40, 1}});
    EXPECT_EQ(255, layer().at(30, 25) > 128 ? 255 : 0);  // the crossing got darker
}

TEST_F(StrokeFixture, EraserSubtractsDensityAndStopsAtZero)
{
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) layer().row(y)[x] = x < 32 ? 255 : 60;
    list.entries[1].density = 128;
    list.entries[1].flags = 0;  // no antialias: exactly 128 wherever the stroke covers
    stroke({{5, 24, 1}, {30, 24, 1}, {58, 24, 1}}, true);
    // 255 - 128 = 127, while 60 - 128 stops at 0. The two pixels in row 5 lie outside the stroke
    // and keep their values.
    EXPECT_EQ(127, layer().at(10, 24));
    EXPECT_EQ(0, layer().at(50, 24));
    EXPECT_EQ(255, layer().at(10, 5));
    EXPECT_EQ(60, layer().at(50, 5));
}

TEST_F(StrokeFixture, WorkingCopyOrSlotEntry)
{
    // Pen mode: a pen stroke uses the working copy, an eraser stroke the eraser slot's entry.
    slots.working.size = 300;
    // Size 300 is 30 pixels. The eraser must report its own entry's 20 instead, although the
    // working copy was changed.
    engine.beginStroke(ctx(false), {10, 10, 1}, false, 0);
    EXPECT_DOUBLE_EQ(30.0, engine.params().maxDiameter);
    commitUndo(doc, engine.endStroke({10, 10, 1}, 1));
    engine.beginStroke(ctx(true), {10, 10, 1}, true, 0);
    EXPECT_DOUBLE_EQ(20.0, engine.params().maxDiameter);
    commitUndo(doc, engine.endStroke({10, 10, 1}, 1));
}

TEST_F(StrokeFixture, CurveModeFirstPoint)
{
    slots.working.flags = kBrushAntialias | kBrushCurve;
    slots.working.smoothing = 1;
    ASSERT_TRUE(engine.beginStroke(ctx(false), {12, 6, 1}, false, 0));
    engine.continueStroke({48, 30, 1}, 5);
    // The control points start as four copies of the first point and the new sample replaces the
    // last. The segment therefore ends at (1 + 4) / 6 of the start plus 1/6 of the sample: x = (60
    // + 48) / 6 = 18, y = (30 + 30) / 6 = 10.
    EXPECT_NEAR((5 * 12 + 48) / 6.0, engine.lastPoint().x, 1e-9);
    EXPECT_NEAR((5 * 6 + 30) / 6.0, engine.lastPoint().y, 1e-9);
    commitUndo(doc, engine.endStroke({48, 30, 1}, 9));
}

TEST_F(StrokeFixture, SmoothingLevelZeroDrawsToEachRawSample)
{
    slots.working.smoothing = 1;
    ASSERT_TRUE(engine.beginStroke(ctx(false), {12, 6, 1}, false, 0));
    // Smoothing 1 is level 0, so the window is the newest sample alone and the fractional position
    // must arrive unchanged.
    engine.continueStroke({30.25, 17.5, 1}, 5);
    EXPECT_EQ(30.25, engine.lastPoint().x);
    EXPECT_EQ(17.5, engine.lastPoint().y);
    commitUndo(doc, engine.endStroke({30.25, 17.5, 1}, 9));
    // With smoothing the target lags behind, and the end flushes the window to the last sample.
    slots.working.smoothing = 5;  // n = 8
    ASSERT_TRUE(engine.beginStroke(ctx(false), {12, 6, 1}, false, 0));
    engine.continueStroke({30, 6, 1}, 5);
    // Eight of the nine window entries still hold x = 12. The new sample has weight 9 of 1 + 2 +
    // ... + 9 = 45, so the line ends at 12 + 18 / 5 = 15.6.
    EXPECT_NEAR(12 + 18 * 9.0 / 45.0, engine.lastPoint().x, 1e-9);
    // The end repeats the last position, so no new movement arrives; flushing the window alone
    // must carry the line from 15.6 to 30.
    commitUndo(doc, engine.endStroke({30, 6, 1}, 9));
    EXPECT_NEAR(30.0, engine.lastPoint().x, 1e-9);
}

TEST_F(StrokeFixture, ChangedAreasStayInsideAndUnite)
{
    // Both ends lie outside the layer, so the reported areas have to be clipped on all sides.
    stroke({{-20, -20, 1}, {30, 30, 1}, {90, 70, 1}});
    ASSERT_FALSE(observer.changed.empty());
    Rect all{};
    for (const Rect& r : observer.changed) {
        EXPECT_TRUE(rectInside(r, 64, 48));
        all = rectUnion(all, r);
    }
    // The union the session keeps, the areas reported along the way and the single finished area
    // must agree, since the undo rectangle is checked against the same union.
    EXPECT_EQ(all, engine.unionRect());
    ASSERT_EQ(1u, observer.finished.size());
    EXPECT_EQ(all, observer.finished[0]);
}

TEST_F(StrokeFixture, RejectsNonFiniteSamples)
{
    EXPECT_FALSE(engine.beginStroke(ctx(false), {std::nan(""), 3, 1}, false, 0));
    // The refused start must leave the session idle, so that a proper stroke can begin right after
    // it.
    ASSERT_TRUE(engine.beginStroke(ctx(false), {3, 3, 1}, false, 0));
    engine.continueStroke({std::nan(""), 5, 1}, 4);
    // 1e300 is finite but far beyond the range of int, so it could not be converted to a pixel
    // position.
    engine.continueStroke({1e300, 5, 1}, 6);
    commitUndo(doc, engine.endStroke({20, 20, 1}, 8));
    EXPECT_FALSE(engine.active());
}

TEST_F(StrokeFixture, PixelLineMode)
{
    // Coordinates are truncated, giving pixel (3, 4), and the start pixel is inked at once. It
    // gets full density although the pressure is 0.1.
    ASSERT_TRUE(engine.beginPixelLine(ctx(false), {3.9, 4.2, 0.1f}, 0));
    EXPECT_EQ(255, layer().at(3, 4));
    EXPECT_TRUE(engine.continueStroke({3.1, 4.9, 1}, 1).isEmpty());  // same integer point: nothing
    EXPECT_EQ(1u, observer.changed.size());
    // The area includes both end pixels: columns 3..10 are 8 wide, and the line stays in row 4.
    EXPECT_EQ((Rect{3, 4, 8, 1}), engine.continueStroke({10.5, 4.5, 1}, 2));
    const PixelUndo undo = engine.endStroke({10.5, 8.5, 1}, 3);
    EXPECT_EQ((Rect{3, 4, 8, 5}), undo.rect);
    // The record refers to the document's backup plane, so it has to be committed while that plane
    // still holds the pixels from before the stroke.
    EXPECT_EQ(&doc.backupPlane, undo.before);
    EXPECT_TRUE(commitUndo(doc, undo));
    for (int x = 3; x <= 10; ++x) EXPECT_EQ(255, layer().at(x, 4)) << x;
    for (int y = 4; y <= 8; ++y) EXPECT_EQ(255, layer().at(10, y)) << y;
    // Eight pixels across and five down share the corner (10, 4): 8 + 5 - 1 = 12.
    EXPECT_EQ(12, countNonZero(layer()));
    ASSERT_EQ(1u, observer.finished.size());
    EXPECT_EQ((Rect{3, 4, 8, 5}), observer.finished[0]);
    EXPECT_TRUE(doc.history.modified());
}

TEST_F(StrokeFixture, UndoRestoresTheLayer)
{
    for (int x = 0; x < 64; ++x) layer().row(10)[x] = 77;
    DensityPlane before;
    ASSERT_TRUE(before.create(64, 48));
    // Taken before the stroke, since the layer is drawn on directly.
    before.copyFrom(layer());
    stroke({{5, 5, 1}, {30, 20, 1}, {60, 40, 1}});
    ASSERT_FALSE(planesEqual(before, layer()));
    EXPECT_EQ(1, doc.history.undoCount());
    DensityPlane after;
    ASSERT_TRUE(after.create(64, 48));
    after.copyFrom(layer());
    UndoResult r = doc.history.undo(doc);
    ASSERT_TRUE(r.applied);
    EXPECT_TRUE(planesEqual(before, layer()));
    EXPECT_TRUE(r.hasRect);
    // Undo reports the area to repaint, which is the stroke's whole union rather than its last
    // part.
    EXPECT_EQ(engine.unionRect(), r.rect);
    // Redo brings the stroke back.
    ASSERT_TRUE(doc.history.redo(doc).applied);
    EXPECT_TRUE(planesEqual(after, layer()));
}

TEST_F(StrokeFixture, DocumentReplacedDuringAStrokeEndsIt)
{
    ASSERT_TRUE(engine.beginStroke(ctx(false), {10, 10, 1}, false, 0));
    engine.continueStroke({20, 20, 1}, 4);
    // Creating the document anew replaces the planes and their size in the middle of the stroke.
    // The next sample must notice this and end the session without drawing.
    ASSERT_TRUE(doc.create(16, 8, true));
    engine.continueStroke({30, 30, 1}, 8);
    EXPECT_FALSE(engine.active());
    // Ending after the session has already stopped must be harmless, and the new layer must stay
    // empty.
    commitUndo(doc, engine.endStroke({40, 40, 1}, 12));
    EXPECT_EQ(0, countNonZero(layer()));
}
