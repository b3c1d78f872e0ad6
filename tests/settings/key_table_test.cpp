/*
 * Checks the table that ties 55 commands to keys and its [Key] section in the settings file. An
 * entry holds the command in its high byte and the key in its low byte, and each command has a
 * fixed position. Loading starts from the defaults and overlays the entries of the file, finding
 * the position by the command and not by the number in front of "=". Saving writes all positions,
 * so a removed key stays removed after the next load.
 */
#include "settings/key_table.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/ini_file.h"

namespace {

// The table is handed over as constructed, so whatever the text does not set must be filled in by
// loadKeyTable.
KeyTable loadFrom(const std::string& text)
{
    IniFile ini;
    ini.loadText(text);
    KeyTable table;
    loadKeyTable(table, ini);
    return table;
}

KeyTable defaults()
{
    KeyTable table;
    loadDefaultKeyTable(table);
    return table;
}

TEST(KeyTable, BuiltInDefaults)
{
    KeyTable t = loadFrom("[Env]\r\nA=1\r\n");
    // Pairs of first position and first command of a group. Commands run on without gaps inside a
    // group: position 19 is the seventh from 13, so it holds 0x40 + 6 = 0x46.
    static const int commandStarts[7][2] = {{0, 0x00},  {9, 0x20},  {13, 0x40}, {24, 0x60},
                                            {35, 0x80}, {42, 0xA0}, {51, 0xC0}};
    for (int c = 0; c < 7; ++c) {
        int end = c == 6 ? KeyTable::kCount : commandStarts[c + 1][0];
        for (int pos = commandStarts[c][0]; pos < end; ++pos)
            EXPECT_EQ(KeyTable::commandOf(t.entries[pos]), commandStarts[c][1] + pos - commandStarts[c][0])
                << pos;
    }
    EXPECT_EQ(t.keyForCommand(0x46), 0x26);  // zoom in: Up
    EXPECT_EQ(t.keyForCommand(0x47), 0x28);  // zoom out: Down
    // Keys of the 11 entries from position 24 on, the group that starts at command 0x60. Zero
    // means no key.
    const int dragKeys[11] = {0x60, 0x4C, 0x42, 0x45, 0x54, 0x5A, 0x43, 0, 0x50, 0, 0};
    EXPECT_EQ(t.dragBlock, 24);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(KeyTable::keyOf(t.entries[t.dragBlock + i]), dragKeys[i]) << i;
    int assigned = 0;
    for (std::uint16_t e : t.entries) assigned += KeyTable::keyOf(e) != 0;
    // Two zoom keys and eight in the drag block; the other positions hold a command without a key.
    EXPECT_EQ(assigned, 10);
    EXPECT_EQ(kDefaultKeyTableData[38], 0x26);  // position 19 little-endian
    EXPECT_EQ(kDefaultKeyTableData[39], 0x46);
}

TEST(KeyTable, OverlayFromKeySection)
{
    KeyTable base = defaults();

    // Removing the key of zoom in leaves everything else as it was.
    KeyTable t = loadFrom("[Key]\r\ncnt=1\r\n0=17920\r\n");
    EXPECT_EQ(t.entries[19], 0x4600);
    for (int i = 0; i < KeyTable::kCount; ++i) {
        if (i != 19) {
            EXPECT_EQ(t.entries[i], base.entries[i]) << i;
        }
    }

    // A position of -1 means that the text must leave the defaults untouched.
    struct Case {
        const char* text;
        int position;
        std::uint16_t expected;
    };
    // When a command occurs twice, the higher index decides, not the later line: 16449 = 0x4041
    // under "1" beats 16385 = 0x4001 under "0".
    const Case cases[] = {
        {"[Key]\r\ncnt=1\r\n0=7936\r\n", -1, 0},                         // 0x1F00: no such command
        {"[Key]\r\ncnt=1\r\n0=-1\r\n", -1, 0},                           // -1 is skipped
        {"[Key]\r\ncnt=1\r\n0=70000\r\n", -1, 0},                        // command byte 273
        {"[Key]\r\ncnt=1\r\n0=-300\r\n", -1, 0},                         // negative command
        {"[Key]\r\ncnt=1\r\n0=65\r\n", 0, 0x0041},                       // pen tool on A
        {"[Key]\r\ncnt=2\r\n0=65\r\n1=abc\r\n", 0, 0x0000},              // "abc" reads 0: pen tool, no key
        {"[Key]\r\ncnt=2\r\n1=16449\r\n0=16385\r\n", 13, 0x4041},        // any order, later index wins
        {"[Key]\r\ncnt=1\r\n0=16449\r\n1=16385\r\n", 13, 0x4041},        // "1" lies beyond cnt
        {"[Key]\r\ncnt=3\r\n2=24648\r\n", 24, 0x6048},                   // gaps are skipped
        {"[Key]\r\n0=24648\r\n", -1, 0},                                 // no cnt: nothing read
        {"[Key]\r\ncnt=2000000000\r\n00=24648\r\n+1=24648\r\n", -1, 0},  // keys not spelt "%d"
    };
    for (const Case& c : cases) {
        KeyTable k = loadFrom(c.text);
        for (int i = 0; i < KeyTable::kCount; ++i) {
            std::uint16_t want = i == c.position ? c.expected : base.entries[i];
            EXPECT_EQ(k.entries[i], want) << c.text << " position " << i;
        }
        EXPECT_EQ(k.dragBlock, 24);
    }
}

TEST(KeyTable, HugeCountDoesNotHang)
{
    // The count comes from the file, so the work must not grow with it. Entry 54 is still found,
    // and its value 49217 = 0xC041 goes to position 51, the first of the 0xC0 group.
    KeyTable t = loadFrom("[Key]\r\ncnt=2147483647\r\n54=49217\r\n");
    EXPECT_EQ(t.entries[51], 0xC041);
}

TEST(KeyTable, SaveWritesAllEntries)
{
    IniWriter out;
    writeKeyTable(defaults(), out);
    const std::string& text = out.data();
    // rfind with start 0 tests for a prefix.
    ASSERT_EQ(text.rfind("[Key]\r\ncnt=55\r\n0=0\r\n1=256\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n19=17958\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n24=24672\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n54=49920\r\n"), std::string::npos);
    EXPECT_EQ(text.find("55="), std::string::npos);

    // A saved table loads back as it was.
    KeyTable changed = defaults();
    // Position 40 is command 0x85, five after 0x80 at position 35, so the high byte has to be 0x85
    // for the entry to come back to the same place.
    changed.entries[40] = 0x8570;
    // Takes away a default key; the saved zero must win over the default on loading.
    changed.entries[24] = 0x6000;
    IniWriter out2;
    writeKeyTable(changed, out2);
    KeyTable back = loadFrom(out2.data());
    for (int i = 0; i < KeyTable::kCount; ++i) EXPECT_EQ(back.entries[i], changed.entries[i]) << i;
}

}  // namespace
