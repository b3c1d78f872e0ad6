// Undo history under allocation failure: the n-th allocation through operator new fails, for every
// n until the operation runs through. Whatever fails, undo and redo afterwards only ever reach
// states the document really had, and a change that went ahead is marked as modified.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "core/document.h"
#include "core/history.h"
#include "core/transform_document.h"
#include "tests/core/history_snapshot.h"
#include "tests/core/test_util.h"

// new and delete are replaced together, both on malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "tests/support/failing_allocator.h"

namespace {

// Runs op with `allowed` allocations granted; true when none was refused.
template <typename Op>
bool withAllocations(long allowed, Op op)
{
    gAllocationsLeft = allowed;
    op();
    const bool ranThrough = gAllocationsLeft != 0;
    gAllocationsLeft = -1;
    return ranThrough;
}

// Three layers, the top one current, and two recorded strokes; timeline gets the states.
void prepare(Document& doc, std::vector<DocumentSnapshot>& timeline)
{
    ASSERT_TRUE(doc.create(19, 11, true));
    fillRandom(doc.current->plane, 1, 40);
    ASSERT_TRUE(doc.newLayer(false, false));
    fillRandom(doc.current->plane, 2, 40);
    ASSERT_TRUE(doc.newLayer(false, false));
    doc.current->colour = 0x2040ff;
    fillRandom(doc.current->plane, 3, 40);
    doc.history.clear();
    timeline = {snapshot(doc)};
    paintRect(doc, Rect{2, 1, 6, 5}, 200);
    timeline.push_back(snapshot(doc));
    doc.select(1);
    paintRect(doc, Rect{5, 3, 9, 6}, 90);
    timeline.push_back(snapshot(doc));
    doc.select(0);
}

// Undoes everything available and redoes it again; every step must land on the timeline state
// before (after) the present one.
void walkTimeline(Document& doc, const std::vector<DocumentSnapshot>& timeline, size_t present,
                  const char* what, long n)
{
    ASSERT_EQ(snapshot(doc), timeline[present]) << what << " failing allocation " << n;
    size_t pos = present;
    while (doc.history.undo(doc).applied) {
        ASSERT_GT(pos, 0u) << what << " failing allocation " << n;
        --pos;
        ASSERT_EQ(snapshot(doc), timeline[pos]) << what << " undo, failing allocation " << n;
    }
    while (doc.history.redo(doc).applied) {
        ++pos;
        ASSERT_LT(pos, timeline.size()) << what << " failing allocation " << n;
        ASSERT_EQ(snapshot(doc), timeline[pos]) << what << " redo, failing allocation " << n;
    }
}

TEST(HistoryAllocation, ChangeWhoseRecordFailsLeavesNoRecordThatWouldDamageTheDocument)
{
    struct Case {
        const char* what;
        std::function<void(Document&)> op;
    } cases[] = {
        {"new layer", [](Document& d) { d.newLayer(false, true); }},
        {"duplicate layer", [](Document& d) { d.newLayer(true, true); }},
        {"delete layer", [](Document& d) { d.deleteLayer(true); }},
        {"merge and delete", [](Document& d) { d.mergeDownDelete(true); }},
        {"merge and clear", [](Document& d) { d.mergeDownClear(true); }},
        {"move down", [](Document& d) { d.moveDown(true); }},
        {"move to", [](Document& d) { d.moveTo(3, true); }},
        {"stroke",
         [](Document& d) {
             paintRect(d, Rect{0, 0, 4, 4}, 17);
         }},
        {"flip all", [](Document& d) { documentFlipAll(d, true); }},
        {"turn", [](Document& d) { documentTurnAll(d, true); }},
        {"scale", [](Document& d) { documentScale(d, 13, 17); }},
    };
    for (const Case& c : cases) {
        for (long n = 0; n < 200; ++n) {
            Document doc;
            std::vector<DocumentSnapshot> timeline;
            prepare(doc, timeline);
            doc.history.setModified(false);  // saved
            const bool ranThrough = withAllocations(n, [&] { c.op(doc); });
            const DocumentSnapshot now = snapshot(doc);
            if (now != timeline.back()) {
                EXPECT_TRUE(doc.history.modified()) << c.what << " failing allocation " << n;
                timeline.push_back(now);
            }
            walkTimeline(doc, timeline, timeline.size() - 1, c.what, n);
            if (ranThrough) break;
        }
    }
}

TEST(HistoryAllocation, FailedUndoOrRedoChangesNothingAndTheHistoryStillWorks)
{
    for (bool redo : {false, true}) {
        for (long n = 0; n < 200; ++n) {
            Document doc;
            std::vector<DocumentSnapshot> timeline;
            prepare(doc, timeline);
            ASSERT_TRUE(doc.newLayer(false, true));
            timeline.push_back(snapshot(doc));
            ASSERT_TRUE(documentScale(doc, 23, 7));
            timeline.push_back(snapshot(doc));
            size_t present = timeline.size() - 1;
            if (redo) {
                ASSERT_TRUE(doc.history.undo(doc).applied);
                ASSERT_TRUE(doc.history.undo(doc).applied);
                present -= 2;
            }
            bool applied = false;
            const bool ranThrough = withAllocations(
                n, [&] { applied = (redo ? doc.history.redo(doc) : doc.history.undo(doc)).applied; });
            if (applied) present = redo ? present + 1 : present - 1;
            walkTimeline(doc, timeline, present, redo ? "redo" : "undo", n);
            if (ranThrough) break;
        }
    }
}

}  // namespace
