/*
 * Checks the conversions and key rules behind the settings dialogs by calling plain functions,
 * with no dialog open. Numbers are converted between typed values and stored units, keys are
 * tested for being assignable, and a key table is turned into the rows of the key list. The row
 * test works on a local table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/settings_dialog_rules.h"
#include "app/strings.h"
#include "settings/key_table.h"

namespace {

TEST(SettingsRules, TenthsAreCutAndClamped)
{
    // Values are multiplied by ten, cut and then limited: 2.35 gives 23 and 0.95 gives 9. 2.3f
    // lies just below 2.3 but must still give 23, which works when the product is rounded to float
    // before the cut. 1e30 does not fit an int, so the limit has to apply before the conversion,
    // and NaN takes the lower bound.
    const struct {
        float v;
        int lo, hi, expected;
    } cases[] = {
        {2.35f, 1, 500, 23}, {0.0f, 1, 500, 1},      {99.0f, 1, 500, 500},
        {0.95f, 1, 500, 9},  {0.04f, 1, 500, 1},     {2.3f, 5, 1000, 23},
        {0.7f, 5, 1000, 7},  {0.3f, 5, 1000, 5},     {150.0f, 5, 1000, 1000},
        {-4.0f, 5, 1000, 5}, {1e30f, 5, 1000, 1000}, {std::numeric_limits<float>::quiet_NaN(), 5, 1000, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(tenthsFromNumber(c.v, c.lo, c.hi), c.expected) << c.v;
    EXPECT_EQ(tenthsText(23), "2.3");
    EXPECT_EQ(tenthsText(500), "50.0");
}

TEST(SettingsRules, DensityPercentBothWays)
{
    // 128 is full density, so 50 percent is 64. The way back rounds: 38 * 100 / 128 = 29.7 gives
    // 30.
    EXPECT_EQ(percentToDensity(50), 64u);
    EXPECT_EQ(percentToDensity(150), 128u);
    EXPECT_EQ(percentToDensity(-3), 0u);
    EXPECT_EQ(densityToPercent(38), 30);
    EXPECT_EQ(densityToPercent(128), 100);
}

TEST(SettingsRules, AssignableKeysLeaveOutEditingModifierAndLockKeys)
{
    // Neighbouring codes pin the edges: 0x2D and 0x2F are allowed while 0x2E between them is not.
    const struct {
        unsigned vk;
        bool assignable;
    } cases[] = {{0x08, false}, {0x09, false}, {0x0D, false}, {0x10, false}, {0x13, false}, {0x14, false},
                 {0x1B, false}, {0x20, false}, {0x21, true},  {0x26, true},  {0x2D, true},  {0x2E, false},
                 {0x2F, true},  {'A', true},   {0x60, true},  {0x8F, true},  {0x90, false}, {0x91, false},
                 {0x92, true},  {0xDE, true},  {0xE1, true},  {0xE2, false}, {0, false}};
    for (const auto& c : cases) EXPECT_EQ(isAssignableKey(c.vk), c.assignable) << c.vk;
}

TEST(SettingsRules, KeyRowsFollowTheTableEntriesOfEachCommand)
{
    // Row texts are compared below, so the strings are registered before the rows are built.
    registerAppStrings();
    KeyTable table;
    loadDefaultKeyTable(table);
    // A table that gives the pen's command byte to the eraser's entry as well: two pen rows, no
    // eraser row.
    table.entries[1] = 0x0000;
    const std::vector<KeyListRow> rows = keyListRows(table);
    int pens = 0, erasers = 0, headings = 0, empty = 0;
    for (const KeyListRow& r : rows) {
        pens += r.text == "ﾍﾟﾝ" && r.entry >= 0;
        // The limit of 9 keeps the eraser check to the first nine entries, so the same label
        // further down would not count.
        erasers += r.text == "消しｺﾞﾑ" && r.entry >= 0 && r.entry < 9;
        headings += r.entry < 0 && !r.text.empty();
        empty += r.entry < 0 && r.text.empty();
    }
    EXPECT_EQ(pens, 2);
    EXPECT_EQ(erasers, 0);
    EXPECT_EQ(headings, 7);
    // Seven headings have six gaps between them, which matches one blank row per gap.
    EXPECT_EQ(empty, 6);
    // Entry 1 now has a zero key byte, yet key 0 must not count as used.
    EXPECT_FALSE(keyTableUses(table, 0));
    EXPECT_TRUE(keyTableUses(table, 0x26));
    EXPECT_FALSE(keyTableUses(table, 'Q'));
}

}  // namespace
