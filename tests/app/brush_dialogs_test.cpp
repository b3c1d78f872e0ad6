/*
 * Works the brush list dialog and the brush shape dialog as a user would, then checks what they
 * leave in memory and in their files. The fixture owns the list, tip set and key table that the
 * dialogs edit, and installs a modal hook that runs the current script inside each dialog. A test
 * fills the script with control actions and an ending button, calls the edit function, which
 * blocks until that button is sent, and compares the result. The list and tips carry over from one
 * run to the next within a test, so later runs start from earlier results.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/brush_dialogs.h"
#include "app/resources.h"
#include "core/image32.h"
#include "dialog_script.h"
#include "formats/bmp_writer.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"
#include "settings/app_settings.h"
#include "settings/brush_files.h"
#include "settings/key_table.h"

namespace fs = std::filesystem;

namespace {

// Compares raw bytes, so a move, copy or paste that loses any field fails, even a field no test
// names.
bool sameEntry(const BrushEntry& a, const BrushEntry& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameList(const BrushList& a, const BrushList& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The dialogs edit these members by reference. The hook holds the address of script, so a new
// script is assigned into the member and never swapped for another object.
struct BrushDialogFixture : ::testing::Test {
    DialogScript script;
    BrushList list{};
    TipSet tips;
    KeyTable keys;
    fs::path dir;

    void SetUp() override
    {
        platformInitialise();
        registerAppResources();
        installBuiltinBrushList(list);
        installBuiltinTipSet(tips);
        // Cleared so that a mark seen later can only come from the shape dialog.
        tips.modified = false;
        loadDefaultKeyTable(keys);
        setModalHook(runDialogScript, &script);
        // The process id keeps test programs that run at the same time out of each other's folder.
        // Tests of one process share the name, hence the wipe before use.
        dir = fs::temp_directory_path() / ("linetta_brush_dialogs_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // Unhooked before the fixture is destroyed, because the hook's context points into it.
        setModalHook(nullptr, nullptr);
        fs::remove_all(dir);
    }
    bool runList(int initial) { return editBrushList(nullptr, list, tips, keys, initial); }
    // Runs the list dialog on a fresh script that only fills.
    bool runListWith(int initial, std::function<void(WindowHandle)> fill, int button = IDOK)
    {
        // The fresh script also zeroes the message count, last message and file answer, so checks
        // after the call speak of this run alone.
        script = DialogScript{};
        script.fill = std::move(fill);
        script.button = button;
        return runList(initial);
    }
};

void click(WindowHandle dialog, int id)
{
    simulateClick(getDlgItem(dialog, id));
}

// Sizes are stored in tenths: 123 shows as "12.3", and typing "2.3" stores 23. Values out of range
// are pulled to the nearest limit when OK is pressed.
TEST_F(BrushDialogFixture, BrushListFieldsShowTheEntryAndClampWhatIsTyped)
{
    list.entries[2] = list.entries[0];
    list.entries[2].size = 123;
    list.entries[2].key = 'Q';
    std::string size, density, shortcut, name;
    runListWith(2, [&](WindowHandle d) {
        size = itemText(d, 1001);
        density = itemText(d, 1002);
        shortcut = itemText(d, 1007);
        name = itemText(d, 1000);
    });
    EXPECT_EQ(size, "12.3");
    EXPECT_EQ(density, std::to_string(list.entries[0].density));
    EXPECT_EQ(shortcut, "Q");
    EXPECT_EQ(name, "ペン");

    // The rows run in order on the same entry. "0.3" would be 3 and is raised to 5, and "150"
    // would be 1500 and is cut to 1000. "abc" then gives 5 while the entry still holds 1000, which
    // shows that unreadable text falls to the minimum instead of keeping the old value.
    const struct {
        int id;
        const char* text;
        int expected;
        // Captureless lambdas convert to this pointer, and returning int lets fields of different
        // widths share one comparison.
        int (*read)(const BrushEntry&);
    } cases[] = {
        {1001, "2.3", 23, [](const BrushEntry& e) { return int{e.size}; }},
        {1001, "0.7", 7, [](const BrushEntry& e) { return int{e.size}; }},
        {1001, "0.3", 5, [](const BrushEntry& e) { return int{e.size}; }},
        {1001, "150", 1000, [](const BrushEntry& e) { return int{e.size}; }},
        {1001, "abc", 5, [](const BrushEntry& e) { return int{e.size}; }},
        {1002, "0", 1, [](const BrushEntry& e) { return int{e.density}; }},
        {1002, "999", 255, [](const BrushEntry& e) { return int{e.density}; }},
        {1003, "101", 100, [](const BrushEntry& e) { return int{e.minSize}; }},
        {1004, "", 0, [](const BrushEntry& e) { return int{e.minDensity}; }},
        {1005, "0", 1, [](const BrushEntry& e) { return int{e.interval}; }},
        {1006, "70", 70, [](const BrushEntry& e) { return int{e.pressure}; }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(runListWith(2, [&](WindowHandle d) { setDlgItemText(d, c.id, c.text); }));
        EXPECT_EQ(c.read(list.entries[2]), c.expected) << c.id << " " << c.text;
    }
}

TEST_F(BrushDialogFixture, BrushListNameListsAndChecksWriteBack)
{
    ASSERT_TRUE(runListWith(1, [](WindowHandle d) {
        setDlgItemText(d, 1000, "とても長い名前のブラシです");  // cut to 15 Shift-JIS bytes
        // The chosen row index is stored as it is: 1200 sets smoothing, 1202 smoothingType and
        // 1201 the tip.
        const struct {
            int id, index;
        } lists[] = {{1200, 4}, {1202, 2}, {1201, 2}};
        for (const auto& l : lists) {
            sendDlgItemMessage(d, l.id, CB_SETCURSEL, static_cast<WParam>(l.index), 0);
            // By Win32 convention CB_SETCURSEL raises no CBN_SELCHANGE, so the notification is
            // sent by hand; otherwise the dialog would not hear of the choice.
            sendMessage(d, WM_COMMAND, makeWParam(static_cast<unsigned>(l.id), CBN_SELCHANGE),
                        reinterpret_cast<LParam>(getDlgItem(d, l.id)));
        }
        click(d, 1250);  // anti-aliasing off (the eraser has it on)
        click(d, 1252);  // curve on
    }));
    const BrushEntry& e = list.entries[1];
    // 14 bytes: the fifteenth would split the next double-byte character.
    EXPECT_STREQ(e.name, "\x82\xc6\x82\xc4\x82\xe0\x92\xb7\x82\xa2\x96\xbc\x91\x4f");
    EXPECT_EQ(e.smoothing, 4);
    EXPECT_EQ(e.smoothingType, 2);
    EXPECT_EQ(e.tip, 2);
    // Masking with both flags checks two things at once: the curve bit was set and the anti-alias
    // bit was cleared.
    EXPECT_EQ(e.flags & (kBrushAntialias | kBrushCurve), kBrushCurve);
}

TEST_F(BrushDialogFixture, BrushListMovesCopiesAndPastesWholeEntries)
{
    // Gives each entry its own size, 10 for the first, 11 for the next and so on, so two swapped
    // entries can never compare equal by chance.
    for (int i = 0; i < kBrushCount; ++i) list.entries[i].size = static_cast<uint16_t>(10 + i);
    list.entries[3].key = 'K';
    const BrushList before = list;

    // The first entry cannot move up, the last cannot move down.
    ASSERT_TRUE(runListWith(0, [](WindowHandle d) { click(d, 1150); }));
    ASSERT_TRUE(runListWith(31, [](WindowHandle d) { click(d, 1151); }));
    EXPECT_TRUE(sameList(list, before));

    int selectedAfterMove = -1;
    std::string rowText;
    // Moving down swaps entries 1 and 2 and the selection follows to row 2. The copy therefore
    // takes what used to be entry 1, and the paste overwrites row 7 with it.
    ASSERT_TRUE(runListWith(1, [&](WindowHandle d) {
        click(d, 1151);  // entry 1 goes down to 2
        WindowHandle names = getDlgItem(d, 1300);
        selectedAfterMove = static_cast<int>(sendMessage(names, LB_GETCURSEL, 0, 0));
        // LB_GETTEXT is given no buffer length, so the array must be large enough for the longest
        // row.
        char text[64] = {};
        sendMessage(names, LB_GETTEXT, 2, reinterpret_cast<LParam>(text));
        rowText = text;
        click(d, 1152);  // copy entry 3
        clickListRow(names, 7);
        click(d, 1153);  // paste into 7
    }));
    EXPECT_EQ(selectedAfterMove, 2);
    EXPECT_EQ(rowText, "消しゴム");
    EXPECT_TRUE(sameEntry(list.entries[2], before.entries[1]));
    EXPECT_TRUE(sameEntry(list.entries[1], before.entries[2]));
    // The clip starts as the entry selected when the dialog opened (the moved one, now at 2).
    EXPECT_TRUE(sameEntry(list.entries[7], before.entries[1]));

    // Copies from a row that was not moved. The shortcut field must show the pasted key at once,
    // and the key is duplicated: entries 3 and 7 both hold K afterwards.
    ASSERT_TRUE(runListWith(3, [&](WindowHandle d) {
        click(d, 1152);
        clickListRow(getDlgItem(d, 1300), 7);
        click(d, 1153);
        EXPECT_EQ(itemText(d, 1007), "K");
    }));
    EXPECT_TRUE(sameEntry(list.entries[7], list.entries[3]));
    EXPECT_EQ(list.entries[7].key, 'K');
}

// Up and space are both refused and leave the field empty, yet only one message box appears for
// the two. Q is free, so it is shown and stored.
TEST_F(BrushDialogFixture, ShortcutKeysRefuseKeysOfTheKeyTable)
{
    std::string afterUp, afterSpace, afterQ;
    ASSERT_TRUE(runListWith(0, [&](WindowHandle d) {
        WindowHandle field = getDlgItem(d, 1007);
        pressKey(field, VK_UP);  // zoom in by default
        afterUp = itemText(d, 1007);
        pressKey(field, VK_SPACE);
        afterSpace = itemText(d, 1007);
        pressKey(field, 'Q');
        afterQ = itemText(d, 1007);
    }));
    EXPECT_EQ(script.messageBoxes, 1);
    EXPECT_EQ(script.lastMessage, "そのｷｰはｷｰ設定で使われています");
    EXPECT_EQ(afterUp, "");
    EXPECT_EQ(afterSpace, "");
    EXPECT_EQ(afterQ, "Q");
    EXPECT_EQ(list.entries[0].key, 'Q');

    // Button 1154 removes the shortcut; a key of 0 means the entry has none.
    ASSERT_TRUE(runListWith(0, [](WindowHandle d) { click(d, 1154); }));
    EXPECT_EQ(list.entries[0].key, 0);
}

TEST_F(BrushDialogFixture, CancelKeepsTheListAndOkRoundTripsThroughTheFile)
{
    const BrushList before = list;
    // The name and the order are both changed before Cancel, so the list stays equal only if
    // neither edit reaches it early.
    EXPECT_FALSE(runListWith(
        0,
        [](WindowHandle d) {
            setDlgItemText(d, 1000, "x");
            click(d, 1151);
        },
        IDCANCEL));
    EXPECT_TRUE(sameList(list, before));

    // The fields are typed on row 0 and the entry is then moved, so the edits must travel with it:
    // entry 1 of the loaded file holds "Ink", 45 and the function key.
    ASSERT_TRUE(runListWith(0, [](WindowHandle d) {
        setDlgItemText(d, 1000, "Ink");
        setDlgItemText(d, 1001, "4.5");
        pressKey(getDlgItem(d, 1007), (VK_F1 + 4));
        click(d, 1151);
    }));
    const std::string path = (dir / "blist.dat").string();
    ASSERT_TRUE(saveBrushList(path, list));
    BrushList loaded{};
    ASSERT_TRUE(loadBrushList(path, loaded));
    EXPECT_TRUE(sameList(loaded, list));
    EXPECT_STREQ(loaded.entries[1].name, "Ink");
    EXPECT_EQ(loaded.entries[1].size, 45);
    EXPECT_EQ(loaded.entries[1].key, (VK_F1 + 4));
}

// Adds up the densities on row 50, the middle of the tip, from column x0 up to but not including
// x1.
int texelSum(const BrushShape& s, int x0, int x1)
{
    int sum = 0;
    for (int x = x0; x < x1; ++x) sum += s.texels[50 * kTipSide + x];
    return sum;
}

TEST_F(BrushDialogFixture, ShapesFromGeneratorsAndNamesReplaceTheSetOnOkOnly)
{
    const TipSet before = tips;
    // The same script runs twice, first ended by Cancel and then by OK, so the only difference
    // between the two outcomes is the button.
    script.fill = [](WindowHandle d) {
        clickListRow(getDlgItem(d, 1300), 3);
        click(d, 1151);  // hard disc into 3
        setDlgItemText(d, 1000, "Disc");
        // The new name belongs to tip 3 alone. Tip 4 gets new texels from the generator but must
        // keep its old name.
        clickListRow(getDlgItem(d, 1300), 4);
        EXPECT_EQ(itemText(d, 1001), "255");
        EXPECT_EQ(itemText(d, 1002), "0");
        setDlgItemText(d, 1001, "0");
        setDlgItemText(d, 1002, "300");  // clamped to 255
        click(d, 1152);                  // ring into 4
    };
    script.button = IDCANCEL;
    EXPECT_FALSE(editBrushShapes(nullptr, tips));
    EXPECT_EQ(std::memcmp(tips.tips, before.tips, sizeof tips.tips), 0);
    EXPECT_FALSE(tips.modified);

    script.runs = 0;
    script.button = IDOK;
    ASSERT_TRUE(editBrushShapes(nullptr, tips));
    EXPECT_TRUE(tips.modified);
    // The expected texels come from the generator itself, so the test checks that the dialog
    // stores its output unchanged.
    uint8_t disc[kTipTexels];
    generateHardDisc(disc);
    EXPECT_EQ(std::memcmp(tips.tips[3].texels, disc, kTipTexels), 0);
    EXPECT_STREQ(tips.tips[3].name, "Disc");
    EXPECT_STREQ(tips.tips[4].name, before.tips[4].name);
    // The ring is densest near the rim and empty at the centre.
    EXPECT_EQ(tips.tips[4].texels[50 * kTipSide + 50], 0);
    // Eight columns near the rim (2 to 9) must outweigh ten around the centre (45 to 54), although
    // they are fewer.
    EXPECT_GT(texelSum(tips.tips[4], 2, 10), texelSum(tips.tips[4], 45, 55));

    const std::string path = (dir / "bstyle.dat").string();
    ASSERT_TRUE(saveTipSet(path, tips));
    TipSet loaded;
    ASSERT_TRUE(loadTipSet(path, loaded));
    EXPECT_EQ(std::memcmp(loaded.tips, tips.tips, sizeof tips.tips), 0);
}

TEST_F(BrushDialogFixture, ShapeFromPictureNeedsALoadableHundredSquarePicture)
{
    Image32 small, square;
    ASSERT_TRUE(small.create(50, 50));
    small.fill(0);
    ASSERT_TRUE(square.create(kTipSide, kTipSide));
    // White gives density 0 and black 255, so the texel at the corner and the one at the centre
    // tell whether the picture was converted the right way round.
    square.fill(0xFFFFFF);
    square.fillRect(0, 0, 10, 10, 0);  // black corner: full density
    const std::string smallPath = (dir / "small.bmp").string(), squarePath = (dir / "square.bmp").string();
    ASSERT_TRUE(writeCompositeBmpFile(smallPath, small));
    ASSERT_TRUE(writeCompositeBmpFile(squarePath, square));
    const std::string junkPath = (dir / "junk.bmp").string();
    {
        std::FILE* f = std::fopen(junkPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    const TipSet before = tips;

    const struct {
        std::string path;
        const char* message;
    } failures[] = {{junkPath, "画像の読み込みに失敗"}, {smallPath, "画像ｻｲｽﾞは100x100にしてください"}};
    // A refused picture does not end the dialog. It is still closed with OK and returns true, so
    // the tips must stay unchanged because of the refusal and not because of a cancel.
    for (const auto& f : failures) {
        script = DialogScript{};
        script.openPath = f.path;
        script.fill = [](WindowHandle d) { click(d, 1150); };
        ASSERT_TRUE(editBrushShapes(nullptr, tips));
        EXPECT_EQ(script.lastMessage, f.message);
        EXPECT_EQ(std::memcmp(tips.tips, before.tips, sizeof tips.tips), 0);
    }

    // No row is clicked here, so the picture lands in tip 0, the row selected when the dialog
    // opens.
    script = DialogScript{};
    script.openPath = squarePath;
    script.fill = [](WindowHandle d) { click(d, 1150); };
    ASSERT_TRUE(editBrushShapes(nullptr, tips));
    EXPECT_EQ(script.messageBoxes, 0);
    EXPECT_EQ(tips.tips[0].texels[0], 255);
    EXPECT_EQ(tips.tips[0].texels[50 * kTipSide + 50], 0);
}

}  // namespace
