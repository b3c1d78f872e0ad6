/*
 * Checks the undo history one behaviour at a time on a 40 x 30 document: limits and counters,
 * reported rectangles, layer operations, size changes, the modified mark and short memory. The
 * usual path is a snapshot, a recorded change, a second snapshot, then undo and redo compared with
 * the two. Snapshots do not hold which layer is current or the sizes of the working planes, so
 * tests that care check those separately. The history belongs to the document and is still handed
 * that document on each undo and redo.
 */
#include <gtest/gtest.h>

#include "core/document.h"
#include "core/history.h"
#include "core/transform_document.h"
#include "tests/core/history_snapshot.h"
#include "tests/core/test_util.h"

namespace {

// GoogleTest builds a new fixture for each test, so no record or limit carries over from one to
// the next.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use doc.current without checking it.
        ASSERT_TRUE(doc.create(40, 30, true));
        doc.history.setLimit(30);
    }
    History& h() { return doc.history; }
    Document doc;
};

TEST_F(HistoryTest, LimitOfTwoKeepsTwoStepsAndTheFirstStroke)
{
    // The third stroke pushes out the record of the first, whose pixels then stay for good. The
    // strokes cover columns 0 to 4, 10 to 14 and 20 to 24, so the probes at 2, 12 and 22 each see
    // just one of them.
    h().setLimit(2);
    paintRect(doc, Rect{0, 0, 5, 5}, 10);
    paintRect(doc, Rect{10, 0, 5, 5}, 20);
    paintRect(doc, Rect{20, 0, 5, 5}, 30);
    EXPECT_EQ(h().recordCount(), 2);
    EXPECT_EQ(h().undoCount(), 2);
    // The first undo also has to store the state it leaves, or redo could not return to it. That
    // record comes on top of the limit.
    EXPECT_TRUE(h().undo(doc).applied);
    EXPECT_EQ(h().recordCount(), 3);  // the extra slot
    EXPECT_TRUE(h().undo(doc).applied);
    EXPECT_FALSE(h().undo(doc).applied);
    EXPECT_EQ(doc.current->plane.at(2, 2), 10);
    EXPECT_EQ(doc.current->plane.at(12, 2), 0);
    EXPECT_EQ(doc.current->plane.at(22, 2), 0);
    EXPECT_EQ(h().redoCount(), 2);
    EXPECT_TRUE(h().redo(doc).applied);
    EXPECT_TRUE(h().redo(doc).applied);
    EXPECT_FALSE(h().redo(doc).applied);
    EXPECT_EQ(doc.current->plane.at(22, 2), 30);
}

TEST_F(HistoryTest, LimitIsKeptInsideItsRange)
{
    // Values outside 2 to 400 are moved to the nearer end and not refused.
    h().setLimit(1);
    EXPECT_EQ(h().limit(), 2);
    h().setLimit(1000);
    EXPECT_EQ(h().limit(), 400);
}

TEST_F(HistoryTest, PixelUndoReportsItsRectangleAndRedoRestores)
{
    const DocumentSnapshot before = snapshot(doc);
    paintRect(doc, Rect{3, 4, 7, 2}, 99);
    const DocumentSnapshot after = snapshot(doc);
    UndoResult r = h().undo(doc);
    EXPECT_TRUE(r.applied);
    EXPECT_TRUE(r.hasRect);
    // The rectangle comes back exactly as recorded, and layer holds the index of the changed
    // layer.
    EXPECT_EQ(r.rect, (Rect{3, 4, 7, 2}));
    EXPECT_EQ(r.layer, 0);
    EXPECT_EQ(snapshot(doc), before);
    r = h().redo(doc);
    EXPECT_TRUE(r.applied && r.hasRect);
    EXPECT_EQ(snapshot(doc), after);
}

TEST_F(HistoryTest, NewRecordAfterUndoDropsTheRedoStep)
{
    paintRect(doc, Rect{0, 0, 4, 4}, 1);
    paintRect(doc, Rect{0, 0, 4, 4}, 2);
    h().undo(doc);
    EXPECT_EQ(h().redoCount(), 1);
    // Painted away from the first strokes, so the pixel at (0, 0) still tells them apart: 1 means
    // the refused redo wrote nothing, 2 would mean the dropped step was applied.
    paintRect(doc, Rect{8, 8, 4, 4}, 3);
    EXPECT_EQ(h().redoCount(), 0);
    EXPECT_FALSE(h().redo(doc).applied);
    EXPECT_EQ(doc.current->plane.at(0, 0), 1);
}

TEST_F(HistoryTest, DeletedLayerComesBackWithEverythingAndRedoDeletesAgain)
{
    ASSERT_TRUE(doc.newLayer(false, true));
    ASSERT_TRUE(doc.newLayer(false, true));
    doc.select(1);
    // None of these settings is recorded when written, so the deletion has to store the name,
    // colour, opacity and flags along with the pixels.
    doc.current->setName("middle");
    doc.current->colour = 0x123456;
    doc.current->opacity = 77;
    doc.current->flags = 0x04;
    fillRandom(doc.current->plane, 5, 50);
    const DocumentSnapshot before = snapshot(doc);
    ASSERT_TRUE(doc.deleteLayer(true));
    const DocumentSnapshot after = snapshot(doc);
    EXPECT_TRUE(h().undo(doc).applied);
    EXPECT_EQ(snapshot(doc), before);
    EXPECT_EQ(doc.currentIndex, 1);
    EXPECT_TRUE(h().redo(doc).applied);
    EXPECT_EQ(snapshot(doc), after);
}

TEST_F(HistoryTest, UndoOfDeletingTheBottomLayerPutsItBackAtTheBottom)
{
    ASSERT_TRUE(doc.newLayer(false, true));
    // Index 0 is the top layer while doc.layers holds the bottom one first, so of two layers index
    // 1 is layers.front().
    doc.select(1);
    fillRandom(doc.current->plane, 6, 30);
    const DocumentSnapshot before = snapshot(doc);
    ASSERT_TRUE(doc.deleteLayer(true));
    ASSERT_TRUE(h().undo(doc).applied);
    EXPECT_EQ(snapshot(doc), before);
    EXPECT_EQ(doc.current, doc.layers.front().get());
}

TEST_F(HistoryTest, CreatedLayerIsDeletedByUndoAndRecreatedByRedo)
{
    const DocumentSnapshot before = snapshot(doc);
    ASSERT_TRUE(doc.newLayer(true, true));
    const DocumentSnapshot after = snapshot(doc);
    // Undo removes the layer, so it must first keep what redo needs to build an equal one.
    ASSERT_TRUE(h().undo(doc).applied);
    EXPECT_EQ(snapshot(doc), before);
    ASSERT_TRUE(h().redo(doc).applied);
    EXPECT_EQ(snapshot(doc), after);
}

TEST_F(HistoryTest, MergeDownAndDeleteIsUndoneWithBothLayersSettings)
{
    fillRandom(doc.current->plane, 1, 40);
    doc.current->colour = 0x000000;
    ASSERT_TRUE(doc.newLayer(false, true));
    fillRandom(doc.current->plane, 2, 40);
    doc.current->colour = 0xff0000;
    doc.current->opacity = 90;
    doc.current->setName("upper");
    ASSERT_TRUE(doc.newLayer(false, true));  // a third layer on top, so positions are not trivial
    // Selects the layer named upper, which now lies between the new top layer and the one it is
    // merged into.
    doc.select(1);
    const DocumentSnapshot before = snapshot(doc);
    ASSERT_TRUE(doc.mergeDownDelete(true));
    const DocumentSnapshot after = snapshot(doc);
    ASSERT_EQ(doc.layerCount(), 2);
    ASSERT_TRUE(h().undo(doc).applied);
    EXPECT_EQ(snapshot(doc), before);
    EXPECT_EQ(doc.currentIndex, 1);
    ASSERT_TRUE(h().redo(doc).applied);
    EXPECT_EQ(snapshot(doc), after);
    ASSERT_TRUE(h().undo(doc).applied);  // and once more through the regenerated record
    EXPECT_EQ(snapshot(doc), before);
}

TEST_F(HistoryTest, MergeDownAndClearRestoresBothPlanes)
{
    fillRandom(doc.current->plane, 3, 40);
    ASSERT_TRUE(doc.newLayer(false, true));
    fillRandom(doc.current->plane, 4, 40);
    const DocumentSnapshot before = snapshot(doc);
    ASSERT_TRUE(doc.mergeDownClear(true));
    const DocumentSnapshot after = snapshot(doc);
    // Both layers survive this merge but both planes change, and a single undo has to bring back
    // the two together.
    ASSERT_TRUE(h().undo(doc).applied);
    EXPECT_EQ(snapshot(doc), before);
    ASSERT_TRUE(h().redo(doc).applied);
    EXPECT_EQ(snapshot(doc), after);
}

TEST_F(HistoryTest, MovesReturnTheLayerToItsIndex)
{
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(doc.newLayer(false, true));
    // Gives each layer its own colour, so a wrong order shows up in the snapshot although the
    // planes are all blank.
    for (int i = 0; i < doc.layerCount(); ++i) doc.layerAt(i)->colour = uint32_t(i + 1);
    const DocumentSnapshot start = snapshot(doc);
    // One move: the layer to select, the kind of move, and a target read only when op is 2. The
    // targets include 0 and 5, the layer count itself.
    struct Step {
        int select;
        int op;  // 0 up, 1 down, 2 moveTo
        int target;
    } steps[] = {{2, 0, 0}, {1, 1, 0}, {0, 2, 3}, {4, 2, 1}, {3, 2, 0}, {1, 2, 5}};
    std::vector<DocumentSnapshot> states{start};
    for (const Step& s : steps) {
        doc.select(s.select);
        // A move must keep the same Layer object and leave it current, which the pointer
        // comparison below checks.
        const Layer* moved = doc.current;
        bool ok = s.op == 0 ? doc.moveUp(true) : s.op == 1 ? doc.moveDown(true) : doc.moveTo(s.target, true);
        ASSERT_TRUE(ok);
        ASSERT_EQ(doc.current, moved);
        states.push_back(snapshot(doc));
    }
    // The six moves give seven states and the document is in the last, so the first undo must
    // reach index 5. The four newLayer records lie further back and are not touched.
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        ASSERT_TRUE(h().undo(doc).applied);
        ASSERT_EQ(snapshot(doc), states[size_t(i)]) << "undo to state " << i;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(h().redo(doc).applied);
        ASSERT_EQ(snapshot(doc), states[i]) << "redo to state " << i;
    }
}

TEST_F(HistoryTest, CanvasResizeAndTurnReportTheSizeChange)
{
    fillRandom(doc.current->plane, 9, 20);
    const DocumentSnapshot before = snapshot(doc);
    ASSERT_TRUE(documentResizeCanvas(doc, 25, 50, 1, 2));
    const DocumentSnapshot resized = snapshot(doc);
    UndoResult r = h().undo(doc);
    EXPECT_TRUE(r.applied);
    // A layer of -1 marks a change of the whole document; the rectangle then carries the size
    // after the undo, here 40 x 30.
    EXPECT_EQ(r.layer, -1);
    EXPECT_EQ(r.rect.w, 40);
    EXPECT_EQ(r.rect.h, 30);
    EXPECT_EQ(snapshot(doc), before);
    // The composite and stroke planes belong to the document and not to a layer, so they must be
    // brought to the restored size as well.
    EXPECT_EQ(doc.composite.width, 40);
    EXPECT_EQ(doc.strokePlane.height, 30);
    r = h().redo(doc);
    EXPECT_EQ(r.layer, -1);
    EXPECT_EQ(snapshot(doc), resized);

    ASSERT_TRUE(documentTurnAll(doc, true));
    EXPECT_EQ(doc.width, 50);
    EXPECT_EQ(doc.height, 25);
    r = h().undo(doc);
    EXPECT_EQ(r.layer, -1);
    // The turn made 25 x 50 into 50 x 25, so undoing it reports the width 25 again.
    EXPECT_EQ(r.rect.w, 25);
    EXPECT_EQ(snapshot(doc), resized);
}

TEST_F(HistoryTest, FlipsAndInvertAreTheirOwnInverse)
{
    ASSERT_TRUE(doc.newLayer(false, true));
    fillRandom(doc.current->plane, 11, 10);
    const DocumentSnapshot start = snapshot(doc);
    ASSERT_TRUE(documentFlipLayer(doc, false));
    ASSERT_TRUE(documentFlipLayer(doc, true));
    ASSERT_TRUE(documentInvertLayer(doc));
    ASSERT_TRUE(documentFlipAll(doc, false));
    ASSERT_TRUE(documentFlipAll(doc, true));
    const DocumentSnapshot end = snapshot(doc);
    // Five operations, five records. A sixth undo would take away the layer added at the top of
    // the test.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(h().undo(doc).applied);
    EXPECT_EQ(snapshot(doc), start);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(h().redo(doc).applied);
    EXPECT_EQ(snapshot(doc), end);
}

TEST_F(HistoryTest, ModifiedMarkAfterSaveIsSetAgainOnlyByAnExtraSlot)
{
    paintRect(doc, Rect{0, 0, 3, 3}, 5);
    paintRect(doc, Rect{0, 0, 3, 3}, 6);
    EXPECT_TRUE(h().modified());
    h().setModified(false);  // saved
    h().undo(doc);           // needs the extra slot
    // The mark follows added records: storing the left state in a new slot sets it, while stepping
    // through existing records leaves it as it was.
    EXPECT_TRUE(h().modified());
    h().redo(doc);
    h().setModified(false);  // saved again
    h().undo(doc);           // the slot exists now
    EXPECT_FALSE(h().modified());
    h().clear();
    EXPECT_FALSE(h().modified());
    EXPECT_EQ(h().recordCount(), 0);
    EXPECT_FALSE(h().undo(doc).applied);
}

TEST_F(HistoryTest, UndoWithoutMemoryForTheExtraSlotChangesNothing)
{
    fillRandom(doc.current->plane, 12, 0);
    paintRect(doc, Rect{0, 0, 40, 30}, 7);
    const DocumentSnapshot painted = snapshot(doc);
    {
        // The budget of 0 holds only inside these braces. Undo cannot store the present state, so
        // it must give up before it touches a pixel or a counter.
        PixelBudgetScope noMemory(0);
        EXPECT_FALSE(h().undo(doc).applied);
    }
    EXPECT_EQ(snapshot(doc), painted);
    EXPECT_EQ(h().undoCount(), 1);
    EXPECT_EQ(h().redoCount(), 0);
    // With memory the same undo works.
    EXPECT_TRUE(h().undo(doc).applied);
    EXPECT_NE(snapshot(doc), painted);
    EXPECT_TRUE(h().redo(doc).applied);
    EXPECT_EQ(snapshot(doc), painted);
}

// Undo steps that need memory to be applied (a re-created layer, planes of another size) are
// refused as a whole when it is short, and work once it is there.
TEST_F(HistoryTest, UndoNeedingMemoryIsRefusedWhole)
{
    ASSERT_TRUE(doc.newLayer(false, true));
    fillRandom(doc.current->plane, 13, 20);
    ASSERT_TRUE(doc.deleteLayer(true));
    ASSERT_TRUE(documentScale(doc, 80, 45));
    const DocumentSnapshot scaled = snapshot(doc);
    {
        // Going back to 40 x 30 needs new planes. A refusal halfway would leave layers and
        // composite at different sizes, hence the two checks after the block.
        PixelBudgetScope noMemory(0);
        EXPECT_FALSE(h().undo(doc).applied);
    }
    EXPECT_EQ(snapshot(doc), scaled);
    EXPECT_EQ(doc.composite.width, 80);
    ASSERT_TRUE(h().undo(doc).applied);  // back to 40 x 30
    const DocumentSnapshot deleted = snapshot(doc);
    {
        PixelBudgetScope noMemory(0);
        EXPECT_FALSE(h().undo(doc).applied);  // the layer cannot be re-created
    }
    EXPECT_EQ(snapshot(doc), deleted);
    // Two steps are left here, the creation and the deletion of the layer; the undo below uses up
    // one and brings the second layer back.
    const int undoSteps = h().undoCount();
    ASSERT_TRUE(h().undo(doc).applied);
    EXPECT_EQ(h().undoCount(), undoSteps - 1);
    EXPECT_EQ(doc.layerCount(), 2);
}

TEST_F(HistoryTest, RecordWithoutDataAppliesAsNothing)
{
    {
        PixelBudgetScope noMemory(0);
        EXPECT_TRUE(h().recordPixels(doc, Rect{0, 0, 40, 30}));  // the record stays, without data
    }
    // Changes the layer after the empty record was made. The 42 would disappear if undo wrote
    // anything into the plane.
    doc.current->plane.clear();
    doc.current->plane.row(1)[1] = 42;
    const DocumentSnapshot s = snapshot(doc);
    // The step counts as applied and is used up, so a record without data does not block the steps
    // before it.
    EXPECT_TRUE(h().undo(doc).applied);
    EXPECT_EQ(snapshot(doc), s);
    EXPECT_EQ(h().undoCount(), 0);
}

TEST_F(HistoryTest, ReplayRecordsNothingItself)
{
    ASSERT_TRUE(doc.newLayer(false, true));
    ASSERT_TRUE(doc.moveDown(true));
    ASSERT_TRUE(doc.deleteLayer(true));
    const int records = h().recordCount();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h().undo(doc).applied);
    // Three undos add one record between them, the slot for the state left first. If undoing a
    // deletion or a move went through the recording path, the count would grow with each step.
    EXPECT_EQ(h().recordCount(), records + 1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h().redo(doc).applied);
    EXPECT_EQ(h().recordCount(), records + 1);
}

}  // namespace
