/*
 * Checks that the pen and eraser slots, the working copy of a brush and the stored list stay in
 * step when a brush is stepped to, picked, found by key or restored from settings. Entry i of the
 * list gets size 10 + i, so a size read back tells which entry it came from. Two tests put an odd
 * size in the working copy and look for it in the list to see whether a change of brush stored it.
 */
#include <gtest/gtest.h>

#include "paint/brush_slots.h"
#include "paint/builtin_brushes.h"

namespace {
struct SlotsFixture : ::testing::Test {
    BrushList list;
    BrushSlots slots;
    void SetUp() override
    {
        installBuiltinBrushList(list);
        for (int i = 0; i < kBrushCount; ++i) list.entries[i].size = uint16_t(10 + i);
        initBrushSlots(slots, list, 0, 1);
    }
};
}  // namespace

TEST_F(SlotsFixture, StepBrushEdges)
{
    // The moves describe two rows filled column by column: left and right change the index by 2,
    // up and down swap the two entries of a pair. From 4, left gives 2 and down gives 5.
    struct Case {
        int from;
        BrushStep step;
        int to;  // -1: nothing happens
    } cases[] = {
        {4, BrushStep::Left, 2},    {1, BrushStep::Left, -1},   {0, BrushStep::Left, -1},
        {28, BrushStep::Right, 30}, {30, BrushStep::Right, -1}, {31, BrushStep::Right, -1},
        {5, BrushStep::Up, 4},      {4, BrushStep::Up, -1},     {4, BrushStep::Down, 5},
        {5, BrushStep::Down, -1},   {30, BrushStep::Down, 31},
    };
    for (const Case& c : cases) {
        initBrushSlots(slots, list, c.from, 1);
        const bool changed = stepBrush(slots, list, c.step, false, false);
        EXPECT_EQ(c.to >= 0, changed) << c.from;
        EXPECT_EQ(c.to >= 0 ? c.to : c.from, slots.penIndex) << c.from;
        EXPECT_EQ(slots.penIndex, slots.workingIndex);
        EXPECT_EQ(10 + slots.penIndex, slots.working.size);
    }
}

TEST_F(SlotsFixture, SelectStoresTheWorkingCopyUnlessManual)
{
    slots.working.size = 999;
    selectBrush(slots, list, 5, false, false);
    EXPECT_EQ(999, list.entries[0].size);
    EXPECT_EQ(15, slots.working.size);
    slots.working.size = 777;
    selectBrush(slots, list, 6, false, true);  // manual save: the edit is dropped
    EXPECT_EQ(15, list.entries[5].size);
    EXPECT_TRUE(storeWorking(slots, list, -1, true, true));  // the "保存" button forces it
    EXPECT_EQ(16, list.entries[6].size);
}

TEST_F(SlotsFixture, EraserSlotWhileInPenMode)
{
    // Picking for the mode that is not active moves that slot only; the working copy stays on
    // entry 0.
    selectBrush(slots, list, 9, true, false);
    EXPECT_EQ(9, slots.eraserIndex);
    EXPECT_EQ(0, slots.workingIndex);
    EXPECT_EQ(19, entryForStroke(slots, list, true).size);
    slots.working.size = 500;
    switchMode(slots, list, BrushModeEraser, false);
    EXPECT_EQ(500, list.entries[0].size);  // stored on the switch
    EXPECT_EQ(9, slots.workingIndex);
    EXPECT_EQ(19, slots.working.size);
    // Another tool: selections are ignored.
    switchMode(slots, list, 4, false);
    EXPECT_FALSE(selectBrush(slots, list, 3, false, false));
    EXPECT_EQ(9, slots.eraserIndex);
}

TEST_F(SlotsFixture, ShortcutKeySelectsTheFirstMatch)
{
    list.entries[7].key = 'Q';
    list.entries[12].key = 'Q';
    EXPECT_TRUE(selectBrushByKey(slots, list, 'Q', false, false));
    EXPECT_EQ(7, slots.penIndex);
    EXPECT_FALSE(selectBrushByKey(slots, list, 'Z', false, false));
    EXPECT_FALSE(selectBrushByKey(slots, list, 0, false, false));
}

TEST_F(SlotsFixture, OutOfRangeSettingsAreClamped)
{
    // 99 falls back to the last entry and -3 to the first.
    initBrushSlots(slots, list, 99, -3);
    EXPECT_EQ(31, slots.penIndex);
    EXPECT_EQ(0, slots.eraserIndex);
}
