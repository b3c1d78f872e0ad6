/*
 * Checks erasing, trimming, whole-layer moves and the floating selection, mostly against a picture
 * worked out pixel by pixel from a snapshot taken beforehand. The fixture gives its tests a 20 x
 * 16 document without empty pixels, so a 0 in the layer shows that something was cleared. A
 * selection goes through choose, lift and one or more moveTo calls, then ends in commit or cancel.
 * Nearly every test also counts undo records, because an operation that changes nothing must leave
 * the history alone and a whole drag must cost one undo step.
 */
#include "paint/area_ops.h"

#include <gtest/gtest.h>

#include "core/document.h"
#include "core/union_table.h"
#include "paint_test_util.h"

namespace {

struct AreaFixture : ::testing::Test {
    Document doc;
    void SetUp() override
    {
        // The values set below run from 1 to 250: (0, 0) holds 1 and (3, 2) holds 1 + 21 + 26 =
        // 48.
        ASSERT_TRUE(doc.create(20, 16, true));
        // A recognisable pattern: every pixel a different non-zero value.
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x) layer().setPixel(x, y, uint8_t(1 + (x * 7 + y * 13) % 250));
    }
    // Looked up through doc.current on each call, so it follows the current layer if an operation
    // or an undo replaces it.
    DensityPlane& layer() { return doc.current->plane; }
    // Uses EXPECT_TRUE because gtest's fatal ASSERT macros return without a value and do not
    // compile in a function that returns one.
    DensityPlane snapshot()
    {
        DensityPlane p;
        EXPECT_TRUE(p.create(doc.width, doc.height));
        p.copyFrom(layer());
        return p;
    }
    // Undoing the last record gives the layer back as it was.
    void undoRestores(const DensityPlane& before)
    {
        EXPECT_TRUE(doc.history.undo(doc).applied);
        EXPECT_TRUE(planesEqual(before, layer()));
    }
};

TEST_F(AreaFixture, EraseClipsRecordsAndUndoes)
{
    struct Case {
        Rect in;
        std::optional<Rect> cleared;
    };
    // Worked example: {-5, -5, 8, 7} ends before x = 3 and y = 2, so 3 x 2 pixels from (0, 0) are
    // cleared. A rectangle starting at x = 20 misses, since the last column is 19.
    const Case cases[] = {
        {{2, 3, 4, 5}, Rect{2, 3, 4, 5}},
        {{-5, -5, 8, 7}, Rect{0, 0, 3, 2}},      // partly outside, top-left
        {{18, 14, 10, 10}, Rect{18, 14, 2, 2}},  // partly outside, bottom-right
        {{20, 0, 3, 3}, std::nullopt},           // wholly outside
        {{5, 5, 0, 4}, std::nullopt},            // empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << " " << c.in.w << "x" << c.in.h);
        const DensityPlane before = snapshot();
        const int records = doc.history.undoCount();
        const std::optional<Rect> r = eraseArea(doc, c.in);
        // Fatal on purpose: the code below dereferences both optionals, which is only valid once
        // they are known to agree.
        ASSERT_EQ(r.has_value(), c.cleared.has_value());
        if (!r) {
            EXPECT_TRUE(planesEqual(before, layer()));
            // A refused erase must not leave an undo step that would appear to do nothing.
            EXPECT_EQ(doc.history.undoCount(), records);
            continue;
        }
        EXPECT_EQ(*r, *c.cleared);
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x)
                ASSERT_EQ(layer().at(x, y), rectContains(*r, x, y) ? 0 : before.at(x, y)) << x << "," << y;
        EXPECT_EQ(doc.history.undoCount(), records + 1);
        // Also puts the full pattern back, so the next case starts from the same picture.
        undoRestores(before);
    }
}

TEST(AreaTrim, CropsEveryLayerAndUndoRestoresSizeAndLayers)
{
    Document doc;
    ASSERT_TRUE(doc.create(400, 300, true));
    ASSERT_TRUE(doc.newLayer(false, false));
    doc.layers[0]->plane.setPixel(10, 20, 200);   // bottom layer: the trim's top-left corner
    doc.layers[1]->plane.setPixel(109, 69, 100);  // top layer: its bottom-right corner
    doc.layers[1]->plane.setPixel(110, 69, 50);   // just outside
    // Drops whatever the setup recorded, so the count of 1 below belongs to the trim alone.
    doc.history.clear();

    // Corners (10, 20)-(109, 69) inclusive.
    ASSERT_TRUE(trimDocument(doc, Rect{10, 20, 100, 50}));
    EXPECT_EQ(doc.width, 100);
    EXPECT_EQ(doc.height, 50);
    // The working planes have to shrink along with the document, not just the layers.
    EXPECT_EQ(doc.strokePlane.width, 100);
    EXPECT_EQ(doc.composite.width, 100);
    EXPECT_EQ(doc.layers[0]->plane.at(0, 0), 200);
    // (109, 69) moves to (109 - 10, 69 - 20) = (99, 49), the last pixel kept. (110, 69) would land
    // on x = 100, one past the edge, so exactly one non-zero pixel remains.
    EXPECT_EQ(doc.layers[1]->plane.at(99, 49), 100);
    EXPECT_EQ(countNonZero(doc.layers[1]->plane), 1);
    EXPECT_EQ(doc.history.undoCount(), 1);

    const UndoResult u = doc.history.undo(doc);
    EXPECT_TRUE(u.applied);
    EXPECT_EQ(doc.width, 400);
    EXPECT_EQ(doc.height, 300);
    EXPECT_EQ(doc.layers[0]->plane.at(10, 20), 200);
    // This pixel was cut away by the trim, so its return shows that undo brings back what lay
    // outside the rectangle as well as the size.
    EXPECT_EQ(doc.layers[1]->plane.at(110, 69), 50);
}

TEST(AreaTrim, RefusesWholeImageOutsideAndEmpty)
{
    Document doc;
    ASSERT_TRUE(doc.create(40, 30, true));
    // The first two cover the whole image, the second only after clipping, so there is nothing to
    // cut off. The third starts one column past the last and the fourth has no area.
    for (const Rect r : {Rect{0, 0, 40, 30}, Rect{-10, -10, 100, 100}, Rect{40, 0, 5, 5}, Rect{3, 3, 0, 0}}) {
        EXPECT_FALSE(trimDocument(doc, r));
        EXPECT_EQ(doc.width, 40);
        EXPECT_EQ(doc.height, 30);
        EXPECT_EQ(doc.history.undoCount(), 0);
    }
    // Partly outside: clipped to what lies inside.
    ASSERT_TRUE(trimDocument(doc, Rect{30, -5, 20, 15}));
    // x runs from 30 to 50 and is cut at 40; y runs from -5 to 10 and is cut at 0. That leaves 10
    // x 10.
    EXPECT_EQ(doc.width, 10);
    EXPECT_EQ(doc.height, 10);
}

TEST_F(AreaFixture, ImageMoveShiftsTheLayerAndRecordsOnce)
{
    const DensityPlane before = snapshot();
    ImageMove move;
    ASSERT_TRUE(move.begin(doc));
    move.moveTo(doc, 3, 0);
    // Offsets count from where the drag began, not from the previous call: the result is a shift
    // by (5, -2), not (8, -2).
    move.moveTo(doc, 5, -2);
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x) {
            // Looks backwards from the target to the source pixel. Where the source falls outside
            // the layer, the strip left bare must be empty.
            const int sx = x - 5, sy = y + 2;
            const uint8_t want = before.contains(sx, sy) ? before.at(sx, sy) : 0;
            ASSERT_EQ(layer().at(x, y), want) << x << "," << y;
        }
    EXPECT_TRUE(move.finish(doc));
    EXPECT_EQ(doc.history.undoCount(), 1);
    undoRestores(before);

    // A press and release without movement records nothing.
    ASSERT_TRUE(move.begin(doc));
    EXPECT_FALSE(move.finish(doc));
    // The earlier record was already undone, so a count of 0 means that this press added none.
    EXPECT_EQ(doc.history.undoCount(), 0);
}

TEST_F(AreaFixture, ChooseClipsAndDiscardsSinglePixelsAndMisses)
{
    AreaSelection sel;
    EXPECT_FALSE(sel.choose(doc, Rect{5, 5, 1, 1}));
    EXPECT_FALSE(sel.exists());
    // Covers x from -4 up to but not including 0, so it misses the document completely.
    EXPECT_FALSE(sel.choose(doc, Rect{-4, 2, 4, 3}));
    EXPECT_FALSE(sel.choose(doc, Rect{19, 15, 5, 5}));  // clips to one pixel
    EXPECT_FALSE(sel.exists());
    ASSERT_TRUE(sel.choose(doc, Rect{-3, 10, 6, 10}));
    // x from -3 to 3 is cut to 0 to 3, and y from 10 to 20 is cut to 10 to 16. Right and bottom
    // edges are exclusive, so x = 2 is the last column inside.
    EXPECT_EQ(sel.chosen(), (Rect{0, 10, 3, 6}));
    EXPECT_EQ(sel.state(), SelectionState::chosen);
    EXPECT_TRUE(sel.contains(2, 15));
    EXPECT_FALSE(sel.contains(3, 15));
    // Committing a selection that never moved records nothing.
    EXPECT_TRUE(sel.commit(doc).isEmpty());
    EXPECT_EQ(doc.history.undoCount(), 0);
}

TEST_F(AreaFixture, MoveBlendsCopyKeepsSourceAndOpaqueHidesBeneath)
{
    struct Case {
        const char* name;
        bool blend, copy;
    };
    for (const Case c :
         {Case{"move", true, false}, Case{"copy", true, true}, Case{"opaque move", false, false}}) {
        SCOPED_TRACE(c.name);
        const DensityPlane before = snapshot();
        // An empty pixel inside the moved rectangle shows whether it hides what lies beneath.
        layer().setPixel(3, 3, 0);
        // Taken after the hole is made. The hole is written directly, without a record, so undo
        // returns to this picture and not to the one in before.
        const DensityPlane source = snapshot();
        AreaSelection sel;
        ASSERT_TRUE(sel.choose(doc, Rect{2, 2, 4, 3}));
        sel.lift(doc, c.blend, c.copy);
        EXPECT_TRUE(sel.floating());
        const Rect redraw = sel.moveTo(doc, 6, 5);
        // The area to redraw joins the old and new places: {2, 2, 4, 3} and {8, 7, 4, 3} together
        // span x 2 to 12 and y 2 to 10.
        EXPECT_EQ(redraw, (Rect{2, 2, 10, 8}));
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x) {
                const bool inSource = x >= 2 && x < 6 && y >= 2 && y < 5;
                const bool inDest = x >= 8 && x < 12 && y >= 7 && y < 10;
                // A move empties the source before the pixels are put down, while a copy leaves it
                // as it was.
                const uint8_t beneath = (inSource && !c.copy) ? 0 : source.at(x, y);
                uint8_t want = beneath;
                if (inDest) {
                    const uint8_t moved = source.at(x - 6, y - 5);
                    // The hole at (3, 3) lands on (9, 8), which held 1 + (63 + 104) = 168. The
                    // opaque move must leave 0 there.
                    want = c.blend ? UnionTable::at(moved, beneath) : moved;
                }
                ASSERT_EQ(layer().at(x, y), want) << x << "," << y;
            }
        const Rect changed = sel.commit(doc);
        EXPECT_EQ(changed, (Rect{2, 2, 10, 8}));
        EXPECT_FALSE(sel.exists());
        undoRestores(source);
        // Fills the hole again, and the history is cleared with it, so that no case depends on the
        // one before.
        layer().copyFrom(before);
        doc.history.clear();
    }
}

TEST_F(AreaFixture, SecondDragContinuesAndOneUndoRestores)
{
    const DensityPlane before = snapshot();
    AreaSelection sel;
    ASSERT_TRUE(sel.choose(doc, Rect{1, 1, 5, 5}));
    sel.lift(doc, false, false);
    sel.moveTo(doc, 4, 0);
    sel.moveTo(doc, 8, 1);  // end of the first drag
    // The second drag starts where the first ended; lift does nothing on a floating selection.
    sel.lift(doc, true, true);
    // Had lift started afresh, the offset would be back at 0 and the blend and copy flags just
    // passed would apply.
    EXPECT_EQ(sel.offsetX(), 8);
    sel.moveTo(doc, 10, 6);
    // The offset is measured from the chosen rectangle even in the second drag: 1 + 10 = 11 and 1
    // + 6 = 7.
    EXPECT_EQ(sel.current(), (Rect{11, 7, 5, 5}));
    // Opaque move: the destination is exactly the source pixels, the source is empty.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            ASSERT_EQ(layer().at(11 + x, 7 + y), before.at(1 + x, 1 + y));
            ASSERT_EQ(layer().at(1 + x, 1 + y), 0);
        }
    // Positions passed over in between were restored.
    EXPECT_EQ(layer().at(9, 1), before.at(9, 1));
    sel.commit(doc);
    // Both drags share one record, written by commit.
    EXPECT_EQ(doc.history.undoCount(), 1);
    undoRestores(before);
}

TEST_F(AreaFixture, MovingPartlyOutsideKeepsThePixelsThatComeBack)
{
    const DensityPlane before = snapshot();
    AreaSelection sel;
    ASSERT_TRUE(sel.choose(doc, Rect{14, 10, 6, 6}));
    sel.lift(doc, false, false);
    // The rectangle now starts at (114, 110), so the layer holds none of its pixels. They must
    // survive in the selection itself to come back.
    sel.moveTo(doc, 100, 100);  // wholly outside
    sel.moveTo(doc, -10, -6);   // back inside at (4, 4)
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(layer().at(4 + x, 4 + y), before.at(14 + x, 10 + y));
    sel.commit(doc);
    undoRestores(before);
}

TEST_F(AreaFixture, CancelRestoresWithoutARecord)
{
    const DensityPlane before = snapshot();
    AreaSelection sel;
    ASSERT_TRUE(sel.choose(doc, Rect{2, 2, 6, 6}));
    sel.lift(doc, true, true);
    sel.moveTo(doc, 5, 5);
    // Makes sure the move really changed the layer; otherwise the comparison after cancel would
    // prove nothing.
    EXPECT_FALSE(planesEqual(before, layer()));
    // Joins {2, 2, 6, 6} and {7, 7, 6, 6}, which reach from 2 to 13 both ways.
    EXPECT_EQ(sel.cancel(doc), (Rect{2, 2, 11, 11}));
    EXPECT_FALSE(sel.exists());
    EXPECT_TRUE(planesEqual(before, layer()));
    EXPECT_EQ(doc.history.undoCount(), 0);
}

}  // namespace
