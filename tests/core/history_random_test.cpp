/*
 * Drives a document through seeded random strokes, layer operations and size changes, and checks
 * the undo history against snapshots kept beside it. One helper makes a single change and reports
 * how far the undo count grew. The first test uses it below the record limit, walks back to the
 * start and forward to the end, then back again. The second mixes undo, redo and new changes at
 * limits of 2 to 6 and predicts each outcome from a plain list of states. A draw added to or
 * removed from the generator shifts the operations that follow it for that seed.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/document.h"
#include "core/history.h"
#include "core/transform_document.h"
#include "tests/core/history_snapshot.h"
#include "tests/core/test_util.h"

namespace {

// Runs one random recorded operation; returns how many records it added.
int randomOperation(Document& doc, std::mt19937& rng)
{
    // Gives 0 to n - 1. For n of zero or less it returns 0 without drawing from rng, which the
    // crop case needs: a document 1 pixel wide asks for pick(1 / 2).
    auto pick = [&](int n) { return n > 0 ? int(rng() % unsigned(n)) : 0; };
    const int before = doc.history.undoCount();
    // Draws 0 to 16, matching the case labels below, so a new case needs a larger number here as
    // well. Cases 0 and 1 share a body, which makes that stroke twice as likely as another case.
    switch (pick(17)) {
        case 0:
        case 1: {  // a stroke-like change of a rectangle
            // The corner lies inside the document and the size is at least 1 and ends at the edge
            // at most. With a width of 23 and x = 20, w is 1 to 3. The braces also fix the order
            // of the two draws.
            Rect r{pick(doc.width), pick(doc.height), 0, 0};
            r.w = 1 + pick(doc.width - r.x);
            r.h = 1 + pick(doc.height - r.y);
            // Must come before the loop, since the old pixels are still in the layer only now.
            doc.history.recordPixels(doc, r);
            for (int32_t y = r.y; y < r.bottom(); ++y)
                for (int32_t x = r.x; x < r.right(); ++x)
                    doc.current->plane.row(y)[x] = pick(3) ? uint8_t(rng()) : 0;
            break;
        }
        case 2: {  // recorded from the backup plane after the change, as strokes do
            // The copy has to be taken before the loop below changes the layer; it is the only
            // place the old pixels survive until the record is made.
            doc.backupPlane.copyFrom(doc.current->plane);
            Rect r{pick(doc.width), pick(doc.height), 0, 0};
            r.w = 1 + pick(doc.width - r.x);
            r.h = 1 + pick(doc.height - r.y);
            // Maps 0 to 255 and 255 to 128, so the result is never 0, and of all values only 170
            // stays as it was.
            for (int32_t y = r.y; y < r.bottom(); ++y)
                for (int32_t x = r.x; x < r.right(); ++x)
                    doc.current->plane.row(y)[x] = uint8_t(255 - doc.current->plane.row(y)[x] / 2);
            doc.history.recordPixelsFrom(doc, doc.backupPlane, r);
            break;
        }
        case 3:
            if (doc.layerCount() < 8) {
                const bool dup = pick(2);
                doc.newLayer(dup, true);
                // These settings are written after newLayer has made its record and get none of
                // their own. The caller's snapshot includes them, so redo matches only if undo
                // keeps them when it takes the layer away.
                if (!dup) {
                    doc.current->colour = rng() & 0xffffff;
                    doc.current->opacity = uint8_t(pick(129));
                    doc.current->flags = uint8_t(pick(6));
                }
            }
            break;
        case 4:
            doc.deleteLayer(true);
            break;
        case 5:
            doc.mergeDownDelete(true);
            break;
        case 6:
            doc.mergeDownClear(true);
            break;
        case 7:
            doc.moveUp(true);
            break;
        case 8:
            doc.moveDown(true);
            break;
        case 9:
            // The target runs from 0 to the layer count itself, one past the last index.
            doc.moveTo(pick(doc.layerCount() + 1), true);
            break;
        case 10:
            doc.select(pick(doc.layerCount()));  // not recorded
            break;
        case 11:
            documentFlipLayer(doc, pick(2));
            break;
        case 12:
            if (pick(2))
                documentInvertLayer(doc);
            else
                documentFlipAll(doc, pick(2));
            break;
        case 13:
            documentTurnAll(doc, pick(2));
            break;
        case 14:
            documentResizeCanvas(doc, 8 + pick(30), 8 + pick(30), pick(3), pick(3));
            break;
        case 15:
            documentScale(doc, 8 + pick(30), 8 + pick(30));
            break;
        case 16: {
            Rect r{pick(doc.width / 2), pick(doc.height / 2), 0, 0};
            r.w = 1 + pick(doc.width - r.x);
            r.h = 1 + pick(doc.height - r.y);
            documentCrop(doc, r);
            break;
        }
    }
    // Equals the number of added records only while the limit is not reached; at the limit the
    // oldest record goes and the difference can be 0.
    return doc.history.undoCount() - before;
}

TEST(HistoryRandom, UndoingEverythingRestoresTheStartAndRedoingRestoresTheEnd)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        Document doc;
        ASSERT_TRUE(doc.create(23, 19, true));
        // Forty operations with at most one record each stay far below 400, so no record is
        // dropped and the start remains reachable.
        doc.history.setLimit(400);
        fillRandom(doc.current->plane, seed, 50);
        // Set up without a record; a recorded layer here would make the undo count differ from the
        // sum compared further down.
        ASSERT_TRUE(doc.newLayer(false, false));
        doc.current->colour = 0xff0000;
        fillRandom(doc.current->plane, seed + 100, 70);
        const DocumentSnapshot start = snapshot(doc);

        int records = 0;
        // states[k] is the document after k records. The entry for the present count is
        // overwritten when an operation adds no record, so the index and the undo count stay in
        // step.
        std::vector<DocumentSnapshot> states{start};
        for (int i = 0; i < 40; ++i) {
            const int added = randomOperation(doc, rng);
            // Two records from one operation would leave a state between them that has no entry in
            // the list.
            ASSERT_LE(added, 1);
            records += added;
            if (added)
                states.push_back(snapshot(doc));
            else
                states.back() = snapshot(doc);  // an unrecorded selection change only
            ASSERT_EQ(doc.width, doc.composite.width);
            ASSERT_EQ(doc.current, doc.layerAt(doc.currentIndex));
        }
        const DocumentSnapshot end = snapshot(doc);
        ASSERT_EQ(doc.history.undoCount(), records);

        for (int i = records; i > 0; --i) {
            ASSERT_TRUE(doc.history.undo(doc).applied) << "seed " << seed;
            ASSERT_EQ(snapshot(doc), states[size_t(i - 1)]) << "seed " << seed << " undo to " << i - 1;
            ASSERT_EQ(doc.current, doc.layerAt(doc.currentIndex));
            // The snapshot covers only the layers and the size, so the working plane's size is
            // checked on its own after undone size changes.
            ASSERT_EQ(doc.strokePlane.width, doc.width);
        }
        EXPECT_FALSE(doc.history.undo(doc).applied);
        EXPECT_EQ(snapshot(doc), start) << "seed " << seed;

        for (int i = 1; i <= records; ++i) {
            ASSERT_TRUE(doc.history.redo(doc).applied) << "seed " << seed;
            ASSERT_EQ(snapshot(doc), states[size_t(i)]) << "seed " << seed << " redo to " << i;
        }
        EXPECT_FALSE(doc.history.redo(doc).applied);
        EXPECT_EQ(snapshot(doc), end) << "seed " << seed;

        // A second round goes through the records that undo and redo regenerated.
        for (int i = records; i > 0; --i) {
            ASSERT_TRUE(doc.history.undo(doc).applied) << "seed " << seed;
            ASSERT_EQ(snapshot(doc), states[size_t(i - 1)]) << "seed " << seed << " undo again to " << i - 1;
        }
    }
}

// Undo, redo and new changes mixed at small limits, checked against a plain timeline of states:
// a new change drops the states after the present one, and only the last UndoCnt changes can be
// undone.
TEST(HistoryRandom, MixedUndoRedoAndNewChangesFollowTheTimeline)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed * 7919);
        // Seeds 1 to 5 give limits 3, 4, 5, 6 and 2, then the cycle repeats.
        const int limit = 2 + int(seed % 5);
        Document doc;
        ASSERT_TRUE(doc.create(17, 13, true));
        doc.history.setLimit(limit);
        fillRandom(doc.current->plane, seed, 40);
        ASSERT_TRUE(doc.newLayer(false, false));
        fillRandom(doc.current->plane, seed + 50, 60);

        std::vector<DocumentSnapshot> timeline{snapshot(doc)};
        // Indices into timeline: present is the state the document is in, earliest the oldest one
        // undo can still reach. earliest <= present < timeline.size() holds throughout.
        int present = 0, earliest = 0;
        for (int step = 0; step < 60; ++step) {
            // 0 undoes, 1 redoes, and 2 or 3 make a new change, so about half the steps try to add
            // a record.
            const unsigned what = rng() % 4;
            if (what == 0) {
                const bool can = present > earliest;
                ASSERT_EQ(doc.history.undo(doc).applied, can) << "seed " << seed << " step " << step;
                if (can) --present;
            } else if (what == 1) {
                const bool can = present + 1 < int(timeline.size());
                ASSERT_EQ(doc.history.redo(doc).applied, can) << "seed " << seed << " step " << step;
                if (can) ++present;
            } else {
                // At the limit a new record drops the oldest, so the undo count may stay; the
                // modified mark tells whether a record was added.
                doc.history.setModified(false);
                randomOperation(doc, rng);
                if (!doc.history.modified()) {
                    // Unrecorded (a selection, or nothing to act on): the present state only.
                    timeline[size_t(present)] = snapshot(doc);
                    // The states after the present one stay in the list, because an operation
                    // without a record must not cost any redo step.
                    continue;
                }
                timeline.resize(size_t(present) + 1);
                timeline.push_back(snapshot(doc));
                ++present;
                // With a limit of 3, reaching state 5 makes 2 the earliest. After undoing to 3, a
                // new change gives state 4 and 4 - 3 = 1, but the maximum keeps 2, since dropped
                // records do not come back.
                earliest = std::max(earliest, present - limit);
            }
            ASSERT_EQ(snapshot(doc), timeline[size_t(present)]) << "seed " << seed << " step " << step;
            ASSERT_EQ(doc.history.undoCount(), present - earliest) << "seed " << seed << " step " << step;
            ASSERT_EQ(doc.history.redoCount(), int(timeline.size()) - 1 - present)
                << "seed " << seed << " step " << step;
            // The one above the limit is the slot undo adds for the state it leaves, so that redo
            // can return to it.
            ASSERT_LE(doc.history.recordCount(), limit + 1);
            ASSERT_EQ(doc.current, doc.layerAt(doc.currentIndex));
        }
    }
}

}  // namespace
