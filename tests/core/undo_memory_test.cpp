// Undo within memory: large records packed in the background (runs of one value next to nothing,
// the rest compressed), undoable at once while they pack, and the history bounded by bytes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/document.h"
#include "core/memory_headroom.h"
#include "core/transform_document.h"
#include "core/packed_bytes.h"
#include "history_snapshot.h"
#include "test_util.h"

namespace {

std::vector<uint8_t> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t(rng());
    return v;
}

TEST(PackedBytes, RoundTripsAndRunsCostNextToNothing)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t mostPacked;  // bytes held at most, bookkeeping included
    };
    std::vector<Case> cases;
    cases.push_back({"one value", std::vector<uint8_t>(size_t(40) << 20, 255), 1024});
    cases.push_back({"empty", {}, 1024});
    std::vector<uint8_t> zeroRuns;  // what an empty plane gives in the records' zero-run form
    for (int i = 0; i < 300000; ++i) zeroRuns.insert(zeroRuns.end(), {0, 255});
    cases.push_back({"zero runs", zeroRuns, 4096});
    cases.push_back({"noise", noise(3 << 20, 7), (size_t(3) << 20) + 2048});  // kept as it is
    std::vector<uint8_t> mixed = noise(1000003, 9);                           // runs and noise at odd places
    std::fill(mixed.begin() + 5000, mixed.begin() + 700001, 17);
    std::fill(mixed.begin() + 700001, mixed.begin() + 900000, 18);
    cases.push_back({"mixed", mixed, 320000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackedBytes p;
        ASSERT_TRUE(p.pack(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(p.rawSize(), c.bytes.size());
        EXPECT_LE(p.packedSize(), c.mostPacked);
        std::vector<uint8_t> back(c.bytes.size() + 1, 0xcd);
        ASSERT_TRUE(p.unpack(back.data()));
        EXPECT_EQ(back.back(), 0xcd);  // nothing written past the end
        back.pop_back();
        EXPECT_TRUE(back == c.bytes);
    }
    // Cancelled packing gives nothing.
    const bool cancelled = true;
    PackedBytes p;
    EXPECT_FALSE(p.pack(cases[3].bytes.data(), cases[3].bytes.size(), &cancelled));
    EXPECT_TRUE(p.empty());
}

struct UndoMemory : ::testing::Test {
    Document doc;
    void SetUp() override { ASSERT_TRUE(doc.create(1500, 1200, true)); }
    // A whole-layer change of every pixel, recorded: to one value, or to noise.
    void wholeLayer(int value, unsigned seed = 0)
    {
        ASSERT_TRUE(doc.history.recordPixels(doc, Rect{0, 0, doc.width, doc.height}));
        if (value >= 0)
            for (int32_t y = 0; y < doc.height; ++y)
                std::memset(doc.current->plane.row(y), value, size_t(doc.width));
        else
            fillRandom(doc.current->plane, seed);
    }
};

TEST_F(UndoMemory, RecordsOfOneValueAreTinyAndEveryStepComesBackExactly)
{
    // Fill, erase, noise, fill: every state must come back byte for byte, packed or not, whether
    // undone while the packer works or after it finished.
    std::vector<DocumentSnapshot> states{snapshot(doc)};
    const int steps[] = {255, 0, -1, 255, 0};
    for (int i = 0; i < 5; ++i) {
        wholeLayer(steps[i], unsigned(i + 1));
        states.push_back(snapshot(doc));
    }
    // At once: the newest record may still be packing.
    ASSERT_TRUE(doc.history.undo(doc).applied);
    EXPECT_EQ(snapshot(doc), states[4]);
    ASSERT_TRUE(doc.history.redo(doc).applied);
    EXPECT_EQ(snapshot(doc), states[5]);
    doc.history.waitForPacking();
    // Records of one value (the layer before the erases) and of zeros take under 1 KB each.
    const UndoRecord* afterFill = doc.history.recordAt(1);  // kept the full layer before the erase
    ASSERT_NE(afterFill, nullptr);
    EXPECT_LT(afterFill->heldBytes(), 1024u);
    for (int i = 5; i > 0; --i) {
        ASSERT_TRUE(doc.history.undo(doc).applied) << i;
        ASSERT_EQ(snapshot(doc), states[size_t(i - 1)]) << i;
    }
    doc.history.waitForPacking();
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(doc.history.redo(doc).applied) << i;
        ASSERT_EQ(snapshot(doc), states[size_t(i)]) << i;
    }
}

TEST_F(UndoMemory, TheByteBudgetDropsTheOldestFirstAndNeverTheNewest)
{
    doc.history.setLimit(400);
    // Noise does not pack: each record keeps about a layer.
    const size_t layerBytes = size_t(doc.width) * size_t(doc.height);
    doc.history.setByteBudget(layerBytes * 3 + layerBytes / 2);
    std::vector<DocumentSnapshot> states{snapshot(doc)};
    for (int i = 0; i < 8; ++i) {
        wholeLayer(-1, unsigned(100 + i));
        states.push_back(snapshot(doc));
        doc.history.waitForPacking();
        EXPECT_LE(doc.history.heldBytes(), doc.history.byteBudget()) << i;
    }
    EXPECT_EQ(doc.history.undoCount(), 3);
    for (int i = 8; i > 5; --i) {
        ASSERT_TRUE(doc.history.undo(doc).applied);
        ASSERT_EQ(snapshot(doc), states[size_t(i - 1)]);
    }
    EXPECT_FALSE(doc.history.undo(doc).applied);
    // A budget smaller than one record still keeps the newest.
    doc.history.setByteBudget(1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc.history.redo(doc).applied);
    wholeLayer(-1, 200);
    EXPECT_EQ(doc.history.undoCount(), 1);
    ASSERT_TRUE(doc.history.undo(doc).applied);
    EXPECT_EQ(snapshot(doc), states[8]);

    // Room for a large operation: the oldest records go one at a time, down to the newest.
    doc.history.setByteBudget(0);
    doc.history.clear();
    for (int i = 0; i < 4; ++i) wholeLayer(-1, unsigned(300 + i));
    const size_t held = doc.history.heldBytes();
    EXPECT_TRUE(doc.history.dropOldestRecord());
    EXPECT_EQ(doc.history.undoCount(), 3);
    EXPECT_LT(doc.history.heldBytes(), held - layerBytes / 2);  // about a layer given back
    while (doc.history.dropOldestRecord()) {
    }
    EXPECT_FALSE(doc.history.dropOldestRecord());
    EXPECT_EQ(doc.history.undoCount(), 1);  // the newest stays
}

TEST_F(UndoMemory, ALargeOperationTheMachineCannotHoldIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(doc.newLayer(false, false));
    for (int i = 0; i < 3; ++i) wholeLayer(-1, unsigned(400 + i));
    const DocumentSnapshot before = snapshot(doc);
    // A machine with next to nothing left: the oldest steps are given up for the room, the newest
    // is kept, and the operations are refused without a change.
    setMemoryCeiling(1);
    EXPECT_FALSE(documentScale(doc, 700, 600));
    EXPECT_FALSE(documentTurnAll(doc, true));
    EXPECT_FALSE(doc.mergeDownDelete(true));
    EXPECT_FALSE(doc.mergeDownClear(true));
    setMemoryCeiling(0);
    EXPECT_EQ(snapshot(doc), before);
    EXPECT_EQ(doc.history.undoCount(), 1);
    // With the memory there, the same operations go ahead and undo exactly.
    ASSERT_TRUE(documentScale(doc, 700, 600));
    EXPECT_EQ(doc.width, 700);
    ASSERT_TRUE(doc.history.undo(doc).applied);
    EXPECT_EQ(snapshot(doc), before);
}

}  // namespace
