/*
 * The environment, key and line taper dialogs are run on settings objects owned by the tests,
 * without a running program. Each test stores a callback in the script and calls an edit function.
 * The modal hook runs the callback while the dialog is open, so controls are read into local
 * variables there and mostly compared after the call returns. OK makes the edit function return
 * true and write the values back, cut to their ranges; Cancel returns false and must leave the
 * object as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/resources.h"
#include "app/settings_dialogs.h"
#include "dialog_script.h"
#include "settings/alt_substitute.h"
#include "settings/app_settings.h"
#include "settings/key_table.h"

namespace {

// Each test gets a new object and so starts from default settings. Nothing is loaded from a file.
struct SettingsDialogFixture : ::testing::Test {
    DialogScript script;
    AppSettings settings;

    void SetUp() override
    {
        platformInitialise();
        registerAppResources();
        setModalHook(runDialogScript, &script);
    }
    // The hook holds a pointer to this fixture's script, so it has to go before the fixture does.
    void TearDown() override { setModalHook(nullptr, nullptr); }
    // Replaces the whole script, so counters and queued colours from an earlier dialog do not
    // carry over. Anything else a test sets on the script must therefore come after this call. The
    // hook stays valid because the object keeps its address.
    void rescript(std::function<void(WindowHandle)> fill, int button = IDOK)
    {
        script = DialogScript{};
        script.fill = std::move(fill);
        script.button = button;
    }
};

// Returns a zero-based position in the list, not the value that the settings store for it.
int dropSelection(WindowHandle page, int id)
{
    return static_cast<int>(sendDlgItemMessage(page, id, CB_GETCURSEL, 0, 0));
}
int dropCount(WindowHandle page, int id)
{
    return static_cast<int>(sendDlgItemMessage(page, id, CB_GETCOUNT, 0, 0));
}
bool isChecked(WindowHandle page, int id)
{
    return isDlgButtonChecked(page, id) == BST_CHECKED;
}

TEST_F(SettingsDialogFixture, EnvironmentPagesShowTheSettings)
{
    // The top byte is an opacity where 128 stands for 100 %, so 38 is 29.7 % and is shown as 30.
    // It appears in field 1003, the fourth of its page.
    settings.AnimEditCol[3] = 38u << 24;  // 30 %
    std::vector<WindowHandle> pages;
    std::vector<std::string> texts;
    std::vector<int> lists;
    std::vector<bool> checks;
    bool onlyFirstVisible = false;
    rescript(
        [&](WindowHandle d) {
            pages = childDialogs(d);
            // Inside the callback ASSERT leaves only the lambda. It keeps the code below from
            // indexing pages that do not exist.
            ASSERT_EQ(pages.size(), 4u);
            onlyFirstVisible = isWindowVisible(pages[0]) && !isWindowVisible(pages[1]) &&
                               !isWindowVisible(pages[2]) && !isWindowVisible(pages[3]);
            // The ids are not in ascending order, and the expected texts further down follow
            // exactly this order.
            for (int id : {1000, 1001, 1006, 1003, 1004, 1005, 1002, 1007})
                texts.push_back(itemText(pages[0], id));
            for (int id = 1000; id <= 1005; ++id) texts.push_back(itemText(pages[2], id));
            // Selections and item counts are mixed: item 2 of 26, item 0 of 3, then the sizes of
            // three more lists.
            lists = {dropSelection(pages[0], 1200), dropCount(pages[0], 1200), dropSelection(pages[0], 1201),
                     dropCount(pages[0], 1201),     dropCount(pages[0], 1202), dropCount(pages[3], 1200),
                     dropCount(pages[3], 1201)};
            // Eleven boxes in the order of the expected list: one from page 0, seven from page 1,
            // one from page 2 and two from page 3.
            checks.push_back(isChecked(pages[0], 1250));
            for (int id = 1250; id <= 1256; ++id) checks.push_back(isChecked(pages[1], id));
            checks.push_back(isChecked(pages[2], 1250));
            checks.push_back(isChecked(pages[3], 1250));
            checks.push_back(isChecked(pages[3], 1251));
        },
        IDCANCEL);
    EXPECT_FALSE(editEnvironment(nullptr, settings));
    EXPECT_TRUE(onlyFirstVisible);
    const std::vector<std::string> expectedTexts = {"400", "400", "100", "20", "50", "5", "30",
                                                    "1.0", "50",  "100", "50", "30", "0", "0"};
    EXPECT_EQ(texts, expectedTexts);
    EXPECT_EQ(lists, (std::vector<int>{2, 26, 0, 3, 2, 6, 6}));
    // OptFlag 110: bits 1, 2, 3, 5 and 6.
    const std::vector<bool> expectedChecks = {false, true,  true,  true,  false, true,
                                              true,  false, false, false, false};
    EXPECT_EQ(checks, expectedChecks);
}

// Numbers outside a field's range are moved to the nearer limit: a width of 5 becomes 10, a height
// of 99999 becomes 9000, and an undo depth of 1 becomes 2.
TEST_F(SettingsDialogFixture, EnvironmentOkClampsEveryFieldAndRebuildsOptFlag)
{
    settings.OptFlag = 0x7FFF006E;  // bits above 9 that only a hand-edited file can bring
    settings.CanvasBkCol = 0x123456;
    rescript([](WindowHandle d) {
        const std::vector<WindowHandle> p = childDialogs(d);
        // Page index, control id and text to type. One table drives fields on two pages, which
        // reuse the same ids.
        const struct {
            int page, id;
            const char* text;
        } fields[] = {{0, 1000, "5"},   {0, 1001, "99999"}, {0, 1006, "2000"}, {0, 1003, "1"},
                      {0, 1004, "900"}, {0, 1005, "0"},     {0, 1002, "1"},    {2, 1000, "150"},
                      {2, 1001, "50"},  {2, 1003, ""},      {2, 1004, "30"}};
        for (const auto& f : fields) setDlgItemText(p[f.page], f.id, f.text);
        sendDlgItemMessage(p[0], 1201, CB_SETCURSEL, 2, 0);
        sendDlgItemMessage(p[0], 1202, CB_SETCURSEL, 1, 0);
        sendDlgItemMessage(p[3], 1201, CB_SETCURSEL, 5, 0);
        // A click toggles the box, so its effect depends on the settings at the start: bit 1 is
        // set in 0x6E, and the click on page 1 therefore clears it, while the other three clicks
        // switch something on.
        simulateClick(getDlgItem(p[0], 1250));  // auto-save on
        simulateClick(getDlgItem(p[1], 1250));  // no overwrite question
        simulateClick(getDlgItem(p[2], 1250));  // looping
        simulateClick(getDlgItem(p[3], 1251));  // mouse coordinates
    });
    ASSERT_TRUE(editEnvironment(nullptr, settings));
    EXPECT_EQ(settings.DefImgW, 10);
    EXPECT_EQ(settings.DefImgH, 9000);
    EXPECT_EQ(settings.DefScale, 1000);
    EXPECT_EQ(settings.ScaleDownAdd, 5);
    EXPECT_EQ(settings.ScaleUpAdd, 400);
    EXPECT_EQ(settings.AutoSaveMin, 1);
    EXPECT_EQ(settings.UndoCnt, 2);
    EXPECT_EQ(settings.RBttFunc, 2);
    EXPECT_EQ(settings.WheelFunc, 1);
    EXPECT_EQ(settings.SideType2, 5);
    // No colour button was pressed, so both background colours have to come through OK unchanged.
    EXPECT_EQ(settings.CanvasBkCol, 0x123456u);
    EXPECT_EQ(settings.ImageBkCol, 0xFFFFFFu);
    // The value is built from the boxes alone. The high bits from the start are gone, the
    // overwrite question is off, and auto-save and mouse coordinates have been added.
    EXPECT_EQ(settings.OptFlag, kOptAutoSave | kOptConfirmExit | kOptAutoActivate | kOptBrushCircle |
                                    kOptBrushCircleEraserOnly | kOptMouseCoordinates);
    // Only the top byte comes from the percent field, and the colour in the low three bytes stays.
    // For 30 % the sum is 30 * 128 / 100 = 38.4, cut to 38 or 0x26.
    EXPECT_EQ(settings.AnimEditCol[0], 0x80FF0000u);  // 150 % stores 100 %
    EXPECT_EQ(settings.AnimEditCol[1], 0x40000000u);  // 50 % of the current layer: byte 64
    EXPECT_EQ(settings.AnimEditCol[3], 0x00000000u);  // an empty field reads 0
    EXPECT_EQ(settings.AnimEditCol[4], 0x26FF0000u);
    EXPECT_EQ(settings.AnimEditFlag, 1);
}

TEST_F(SettingsDialogFixture, ColourButtonsChangeOnlyWhenTheChooserIsConfirmed)
{
    // Each click opens the colour chooser, which takes the next answer from the script's list, so
    // the order of the clicks has to match the order of the colours.
    rescript([](WindowHandle d) {
        const std::vector<WindowHandle> p = childDialogs(d);
        simulateClick(getDlgItem(p[0], 1150));  // canvas: confirmed
        simulateClick(getDlgItem(p[0], 1151));  // paper: cancelled
        simulateClick(getDlgItem(p[2], 1151));  // current layer's onion colour
        setDlgItemText(p[2], 1001, "50");
    });
    // Set after rescript, which would have emptied the list. A -1 stands for a cancelled chooser,
    // and the paper colour therefore stays white.
    script.colours = {0xFF8000, -1, 0x123456};
    ASSERT_TRUE(editEnvironment(nullptr, settings));
    EXPECT_EQ(script.coloursAnswered, 3u);
    EXPECT_EQ(settings.CanvasBkCol, 0xFF8000u);
    EXPECT_EQ(settings.ImageBkCol, 0xFFFFFFu);
    // Colour and opacity are edited by separate controls but stored in one number: 50 % gives 0x40
    // above the chosen 0x123456.
    EXPECT_EQ(settings.AnimEditCol[1], 0x40123456u);
}

TEST_F(SettingsDialogFixture, ShiftStepIsCutToTenths)
{
    // The step is stored in tenths from 1 to 500, that is 0.1 to 50.0. Further decimals are
    // dropped, not rounded: 2.35 becomes 23. Text that is no number ends at the lower limit.
    const struct {
        const char* text;
        int16_t stored;
    } cases[] = {{"2.35", 23}, {"0", 1}, {"99", 500}, {"abc", 1}, {"0.1", 1}, {"50.09", 500}, {"7", 70}};
    for (const auto& c : cases) {
        rescript([&](WindowHandle d) { setDlgItemText(childDialogs(d)[0], 1007, c.text); });
        ASSERT_TRUE(editEnvironment(nullptr, settings));
        EXPECT_EQ(settings.ShiftAdd, c.stored) << c.text;
    }
    std::string shown;
    // The last case left 70 in the settings. Opening the dialog again must show it with its
    // decimal, even though 7 was typed.
    rescript([&](WindowHandle d) { shown = itemText(childDialogs(d)[0], 1007); }, IDCANCEL);
    editEnvironment(nullptr, settings);
    EXPECT_EQ(shown, "7.0");
}

// The input page chooses the key that plays Alt's part besides Alt: none at first, then Super,
// Ctrl+Shift or a letter; the list shows the stored choice when the dialog opens again.
TEST_F(SettingsDialogFixture, AltSubstituteIsChosenOnTheOptionsPage)
{
    constexpr int kList = 1202;
    constexpr size_t kInputPage = 3;
    std::vector<int> shown;
    int count = 0;
    std::string first, last;
    // The position in the list and the value stored for it. Letters begin at position 3, so K
    // stands at 3 + 10 = 13 but is stored as its character code. The last case goes back to none.
    const struct {
        int choice;
        int32_t stored;
    } cases[] = {{1, altSubstituteSuper}, {2, altSubstituteCtrlShift}, {3 + ('K' - 'A'), 'K'}, {0, 0}};
    ASSERT_EQ(settings.AltSubstitute, altSubstituteNone);
    for (const auto& c : cases) {
        rescript([&](WindowHandle d) {
            const WindowHandle page = childDialogs(d)[kInputPage];
            // Read before the new choice is made, so each pass sees what the pass before it
            // stored.
            shown.push_back(dropSelection(page, kList));
            count = dropCount(page, kList);
            char text[32] = {};
            sendDlgItemMessage(page, kList, CB_GETLBTEXT, 0, reinterpret_cast<LParam>(text));
            first = text;
            // The last item is asked for by count - 1, which ties its text to the length of the
            // list.
            sendDlgItemMessage(page, kList, CB_GETLBTEXT, static_cast<WParam>(count - 1),
                               reinterpret_cast<LParam>(text));
            last = text;
            sendDlgItemMessage(page, kList, CB_SETCURSEL, static_cast<WParam>(c.choice), 0);
        });
        ASSERT_TRUE(editEnvironment(nullptr, settings));
        EXPECT_EQ(settings.AltSubstitute, c.stored) << c.choice;
    }
    // One step behind the choices: the default 0 comes first, and the final choice of 0 is never
    // shown because no dialog opens after it.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3 + ('K' - 'A')}));
    EXPECT_EQ(count, kAltSubstituteChoiceCount);
    EXPECT_EQ(first, "なし");
    EXPECT_EQ(last, "Zｷｰ");
    // Cancel keeps what was chosen before.
    settings.AltSubstitute = 'K';
    rescript(
        [&](WindowHandle d) { sendDlgItemMessage(childDialogs(d)[kInputPage], kList, CB_SETCURSEL, 1, 0); },
        IDCANCEL);
    editEnvironment(nullptr, settings);
    EXPECT_EQ(settings.AltSubstitute, 'K');
}

TEST_F(SettingsDialogFixture, EnvironmentCancelChangesNothing)
{
    const WindowPlacementRecord placement;
    // Comparing the text of the settings file covers each setting that is saved, not just the
    // three touched here. The same placement goes into both texts, so it cannot cause a
    // difference.
    const std::string before = settingsFileText(settings, placement);
    rescript(
        [](WindowHandle d) {
            const std::vector<WindowHandle> p = childDialogs(d);
            setDlgItemText(p[0], 1002, "3");
            simulateClick(getDlgItem(p[1], 1252));
            setDlgItemText(p[2], 1000, "7");
        },
        IDCANCEL);
    EXPECT_FALSE(editEnvironment(nullptr, settings));
    EXPECT_EQ(settingsFileText(settings, placement), before);
}

// The rows of the key list: text of the first column and the entry attached.
struct KeyRow {
    std::string command, key;
    // Index into the key table, or -1 on a heading, which has no entry to edit.
    intptr_t entry;
};
// Reads the list back through list view messages, so the tests see what the control holds and not
// what the dialog meant to put there.
std::vector<KeyRow> keyRows(WindowHandle list)
{
    std::vector<KeyRow> rows;
    const int n = static_cast<int>(sendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        KeyRow row;
        char text[128] = {};
        ListViewItem it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.item = i;
        // The control writes into this buffer, and the text is copied out before the buffer goes
        // out of scope at the end of the pass.
        it.textOut = text;
        it.textCapacity = sizeof text;
        sendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LParam>(&it));
        row.command = text;
        row.entry = it.lParam;
        // The key's name is in the second column and needs a query of its own. The entry belongs
        // to the row and is already known.
        ListViewItem sub;
        sub.mask = LVIF_TEXT;
        sub.item = i;
        sub.subItem = 1;
        char key[64] = {};
        sub.textOut = key;
        sub.textCapacity = sizeof key;
        sendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LParam>(&sub));
        row.key = key;
        rows.push_back(row);
    }
    return rows;
}

// Headings and blank rows shift the commands, and groups do not follow the table's order, so tests
// look a row up by its entry. Gives -1 if no row has it.
int rowOfEntry(WindowHandle list, int entry)
{
    const std::vector<KeyRow> rows = keyRows(list);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].entry == entry) return static_cast<int>(i);
    return -1;
}

TEST_F(SettingsDialogFixture, KeyListShowsGroupsWithTheKeyboardsNames)
{
    KeyTable table;
    loadDefaultKeyTable(table);
    std::vector<KeyRow> rows;
    rescript([&](WindowHandle d) { rows = keyRows(getDlgItem(d, 1300)); }, IDCANCEL);
    editKeys(nullptr, table);
    // 55 commands, 7 group headings and the 6 blank rows between the groups make 68.
    ASSERT_EQ(rows.size(), 55u + 7 + 6);
    EXPECT_EQ(rows[0].command, "■ ﾂｰﾙ");
    EXPECT_EQ(rows[0].entry, -1);
    EXPECT_EQ(rows[1].command, "ﾍﾟﾝ");
    EXPECT_EQ(rows[1].entry, 0);
    EXPECT_EQ(rows[10].command, "");
    EXPECT_EQ(rows[11].command, "■ 描画ﾀｲﾌﾟ");
    // The second group starts at entry 42 right after the tools, so a row number cannot be turned
    // into an entry by counting.
    EXPECT_EQ(rows[12].entry, 42);
    bool zoomIn = false, keypadZero = false;
    for (const KeyRow& r : rows) {
        zoomIn |= r.command == "拡大" && r.key == "Up";
        keypadZero |= r.entry == 24 && r.key == "Num 0";
    }
    EXPECT_TRUE(zoomIn);
    EXPECT_TRUE(keypadZero);
    EXPECT_EQ(rows.back().command, "ﾍﾟﾝ・消しｺﾞﾑ切替");
}

TEST_F(SettingsDialogFixture, KeysAreAssignedClearedAndCommittedOnOkOnly)
{
    KeyTable table;
    loadDefaultKeyTable(table);
    // A copy taken before any dialog, the reference for both the cancelled and the confirmed run.
    const KeyTable defaults = table;
    std::string shown;
    int selectedAfterUp = -1;
    // The same edits run twice, first with Cancel and then with OK, so only the button can explain
    // the different results.
    auto assign = [&](WindowHandle d) {
        WindowHandle list = getDlgItem(d, 1300);
        const int pen = rowOfEntry(list, 0);
        selectListViewRow(list, pen);
        pressKey(list, VK_UP);  // in use for zoom in: the key table allows it twice
        // Asks for the first selected row, searching from before the start. A list would normally
        // move its selection on an arrow key, but here the key has to be taken as the assignment.
        selectedAfterUp =
            static_cast<int>(sendMessage(list, LVM_GETNEXTITEM, static_cast<WParam>(-1), LVNI_SELECTED));
        shown = keyRows(list)[static_cast<size_t>(pen)].key;
        // Neither key may replace the assignment just made: entry 0 must still hold Up at the end.
        pressKey(list, VK_SPACE);   // not assignable
        pressKey(list, VK_DELETE);  // not assignable
        selectListViewRow(list, rowOfEntry(list, 1));
        pressKey(list, VK_F1 + 4);
        selectListViewRow(list, rowOfEntry(list, 25));  // "直線" with L: cleared
        simulateClick(getDlgItem(d, 1150));
        selectListViewRow(list, 0);  // a heading: clearing does nothing
        simulateClick(getDlgItem(d, 1150));
        // The heading is still selected, so this key has nowhere to go. The loop over the other
        // entries below would reveal it.
        pressKey(list, 'X');
    };
    rescript(assign, IDCANCEL);
    EXPECT_FALSE(editKeys(nullptr, table));
    EXPECT_EQ(std::memcmp(table.entries, defaults.entries, sizeof table.entries), 0);

    rescript(assign);
    ASSERT_TRUE(editKeys(nullptr, table));
    EXPECT_EQ(shown, "Up");
    EXPECT_EQ(selectedAfterUp, 1);  // the arrow did not move the selection
    // The high byte is the command and the low byte the key: command 0 with Up (0x26) here,
    // command 1 with F5 in the next entry.
    EXPECT_EQ(table.entries[0], 0x0026);
    EXPECT_EQ(table.entries[1], 0x0100 | (VK_F1 + 4));
    // Clearing removes only the key. The command 0x61 stays, so the row can be given a key again
    // later.
    EXPECT_EQ(table.entries[25], 0x6100);
    for (int i = 2; i < KeyTable::kCount; ++i) {
        if (i == 25) continue;
        EXPECT_EQ(table.entries[i], defaults.entries[i]) << i;
    }

    // This button clears the keys of all entries at once, without a row being selected.
    rescript([](WindowHandle d) { simulateClick(getDlgItem(d, 1151)); });
    ASSERT_TRUE(editKeys(nullptr, table));
    for (uint16_t e : table.entries) EXPECT_EQ(KeyTable::keyOf(e), 0);
    // The command bytes must outlive that too, or the entries would no longer belong to any
    // command.
    EXPECT_EQ(KeyTable::commandOf(table.entries[19]), 0x46);
}

TEST_F(SettingsDialogFixture, LineTaperFieldsAreClampedToPercent)
{
    rescript([](WindowHandle d) {
        const char* texts[] = {"150", "0", "", "100", "7", "99", "abc", "42"};
        // The eight fields have consecutive ids from 1000, in the same order as the settings
        // collected below.
        for (int k = 0; k < 8; ++k) setDlgItemText(d, 1000 + k, texts[k]);
    });
    ASSERT_TRUE(editLineTaper(nullptr, settings));
    const int32_t got[] = {settings.LineInLen, settings.LineOutLen, settings.LineInLen2, settings.LineOutLen2,
                           settings.BezInLen,  settings.BezOutLen,  settings.BezInLen2,  settings.BezOutLen2};
    // 150 is cut to 100, both limits are accepted as they are, and an empty field or letters read
    // as 0.
    const int32_t expected[] = {100, 0, 0, 100, 7, 99, 0, 42};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], expected[k]) << k;

    std::string shown;
    rescript(
        [&](WindowHandle d) {
            // Field 1007 must show the stored 42 when the dialog opens again. The 1 typed over it
            // is thrown away by Cancel.
            shown = itemText(d, 1007);
            setDlgItemText(d, 1007, "1");
        },
        IDCANCEL);
    EXPECT_FALSE(editLineTaper(nullptr, settings));
    EXPECT_EQ(shown, "42");
    EXPECT_EQ(settings.BezOutLen2, 42);
}

}  // namespace
