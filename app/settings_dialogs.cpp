/*
 * Implements the environment, key and taper dialogs behind three edit functions. Each dialog fills
 * its controls in onInitDialog and writes back in the callback given to endOnOkOrCancel, so a
 * cancelled dialog leaves the caller's values alone. The environment dialog collects the settings
 * from its four page windows, the key dialog edits a private copy of the table, and the taper
 * dialog keeps pointers to the eight lengths. Fill and store functions form pairs that share
 * control numbers, so a change to one needs the same change in the other.
 */
#include "app/settings_dialogs.h"

#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/dialog_endings.h"
#include "app/settings_dialog_rules.h"
#include "app/settings_dialog_templates.h"
#include "core/history.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "app/strings.h"
#include "settings/app_settings.h"
#include "settings/ui_language.h"
#include "toolkit/control_wrappers.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/drawn_controls.h"
#include "toolkit/window_object.h"
#include "app/alt_substitute_field.h"

namespace {

constexpr int kPageCount = 4;
// Indexed by tab position together with kTabTexts, so entry i of both belongs to page i; the fill
// and store calls rely on the same order.
constexpr int kPageTemplates[kPageCount] = {133, 134, 135, 137};
constexpr const char* kTabTexts[kPageCount] = {"1", "2", "3", "ﾀﾌﾞﾚｯﾄ"};
constexpr int kTabControl = 1450;
constexpr int kFirstCheck = 1250;
constexpr int kFirstColourButton = 1150;
constexpr int kKeyList = 1300;
constexpr int kClearKey = 1150;
constexpr int kClearAllKeys = 1151;
constexpr int kLanguageList = 1203;  // page 2: auto, Japanese, English as LanguageChoice counts them

void setNumber(WindowHandle dlg, int id, int64_t v)
{
    setDlgItemText(dlg, id, std::to_string(v).c_str());
}

void setCheck(WindowHandle dlg, int id, bool on)
{
    checkDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED);
}

bool checked(WindowHandle dlg, int id)
{
    return isDlgButtonChecked(dlg, id) == BST_CHECKED;
}

// Fills a drop-down list and selects an item.
void fillDropList(WindowHandle dlg, int id, const std::vector<std::string>& items, int selected)
{
    for (const std::string& item : items)
        sendDlgItemMessage(dlg, id, CB_ADDSTRING, 0, reinterpret_cast<LParam>(item.c_str()));
    sendDlgItemMessage(dlg, id, CB_SETCURSEL, static_cast<WParam>(selected), 0);
}

// CB_GETCURSEL answers -1 when nothing is selected. That is stored as item 0, so a setting never
// receives a negative index.
int16_t dropListSelection(WindowHandle dlg, int id)
{
    const auto sel = static_cast<int>(sendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0));
    return static_cast<int16_t>(sel < 0 ? 0 : sel);
}

// One tabbed page: a child dialog whose colour buttons open the colour chooser.
class EnvironmentPage : public DialogObject {
public:
    ColourButton colours[6];
    // One more than the highest index attached, which bounds the drawing and click handling; it
    // stays 0 on pages without colour buttons.
    int colourCount = 0;

    // The index, 0 to 5, picks both the slot and the button number, so index 1 is button 1151. The
    // top byte is masked off because the onion colours keep their density there.
    void attachColour(int index, uint32_t rgb)
    {
        colours[index].attachColourButton(hwnd, kFirstColourButton + index, rgb & 0xFFFFFF);
        if (index >= colourCount) colourCount = index + 1;
    }
    uint32_t colour(int index) const { return colours[index].colour() & 0xFFFFFF; }

    int onInitDialog(LResult* result) override
    {
        *result = 0;
        return 1;
    }
    int onDrawItem(DrawItemStruct* item) override
    {
        for (int i = 0; i < colourCount; ++i)
            if (colours[i].drawColourButton(item)) return 1;
        return 0;
    }
    int onCommand(int id, int code, WindowHandle) override
    {
        // Check box 1250 gives index 100, beyond the attached buttons, so its clicks are left
        // unhandled here.
        const int index = id - kFirstColourButton;
        if (code != BN_CLICKED || index < 0 || index >= colourCount) return 0;
        uint32_t chosen = 0;
        // The choice stays in the button until the page is stored, so it can still be cancelled
        // with the whole dialog.
        if (chooseColour(hwnd, colour(index), &chosen)) colours[index].setColour(chosen & 0xFFFFFF);
        return 1;
    }
};

class EnvironmentDialog : public DialogObject {
public:
    explicit EnvironmentDialog(AppSettings& s) : settings_(s) {}

    int onInitDialog(LResult* result) override
    {
        attachToControl(&tab_, hwnd, kTabControl);
        for (int i = 0; i < kPageCount; ++i) tab_.insertTab(i, kTabTexts[i]);
        // The page windows must exist before the fill functions below, which write to their
        // controls.
        for (int i = 0; i < kPageCount; ++i) {
            createModelessDialog(&pages_[i], kPageTemplates[i], hwnd);
            tab_.placePage(pages_[i].hwnd);
        }
        fillPage1(pages_[0]);
        fillPage2(pages_[1].hwnd);
        fillPage3(pages_[2]);
        fillPage4(pages_[3].hwnd);
        tab_.select(0);
        // Hides the other three pages, whatever state they were created in.
        showPage(0);
        *result = 1;
        return 1;
    }
    int onNotify(int id, NotifyHeader* header, LResult*) override
    {
        if (id != kTabControl || !header || header->code != TCN_SELCHANGE) return 0;
        showPage(tab_.selection());
        return 1;
    }
    int onCommand(int id, int, WindowHandle) override
    {
        return endOnOkOrCancel(this, id, [this] {
            // The store functions only set bits for ticked boxes, so the flags must start from
            // zero; otherwise an option could be switched on but not off. It also means that a new
            // flag needs a box on one of the pages, or confirming the dialog clears it.
            settings_.OptFlag = 0;
            storePage1(pages_[0]);
            storePage2(pages_[1].hwnd);
            storePage3(pages_[2]);
            storePage4(pages_[3].hwnd);
        });
    }

private:
    void showPage(int shown)
    {
        for (int i = 0; i < kPageCount; ++i) showWindow(pages_[i].hwnd, i == shown ? SW_SHOW : SW_HIDE);
    }

    void fillPage1(EnvironmentPage& page)
    {
        const WindowHandle p = page.hwnd;
        const AppSettings& s = settings_;
        setNumber(p, 1000, s.DefImgW);
        setNumber(p, 1001, s.DefImgH);
        setNumber(p, 1006, s.DefScale);
        page.attachColour(0, s.CanvasBkCol);
        page.attachColour(1, s.ImageBkCol);
        setNumber(p, 1003, s.ScaleDownAdd);
        setNumber(p, 1004, s.ScaleUpAdd);
        setCheck(p, kFirstCheck, (s.OptFlag & kOptAutoSave) != 0);
        setNumber(p, 1005, s.AutoSaveMin);
        setNumber(p, 1002, s.UndoCnt);
        setSpinRange(p, 1050, 2, 400);
        // Shown in whole megabytes: the shift by 20 divides by 1048576, so 268435456 bytes appear
        // as 256.
        setNumber(p, 1008, int(undoBudgetBytes(s) >> 20));
        fillDropList(p, 1200, smoothingLevelItems(), s.DefHosei);
        fillDropList(p, 1201, stringListItems(20062), s.RBttFunc);
        fillDropList(p, 1202, stringListItems(20063), s.WheelFunc);
        setDlgItemText(p, 1007, tenthsText(s.ShiftAdd).c_str());
    }
    void storePage1(const EnvironmentPage& page)
    {
        const WindowHandle p = page.hwnd;
        AppSettings& s = settings_;
        s.DefImgW = static_cast<int16_t>(getIntField(p, 1000, false, 10, 9000));
        s.DefImgH = static_cast<int16_t>(getIntField(p, 1001, false, 10, 9000));
        s.DefScale = static_cast<int16_t>(getIntField(p, 1006, false, 10, 1000));
        s.CanvasBkCol = page.colour(0);
        s.ImageBkCol = page.colour(1);
        s.ScaleDownAdd = static_cast<int16_t>(getIntField(p, 1003, false, 5, 50));
        s.ScaleUpAdd = static_cast<int16_t>(getIntField(p, 1004, false, 5, 400));
        if (checked(p, kFirstCheck)) s.OptFlag |= kOptAutoSave;
        s.AutoSaveMin = getIntField(p, 1005, false, 1, 60);
        s.UndoCnt = getIntField(p, 1002, false, 2, 400);
        // The machine's own budget stays 0, so that it follows the machine the settings move to.
        const int undoMB = getIntField(p, 1008, false, kMinUndoMB, kMaxUndoMB);
        // Both sides are cut to whole megabytes, so a default that lies between two of them still
        // matches the number shown for it.
        s.UndoMB = undoMB == int(defaultUndoByteBudget() >> 20) ? 0 : undoMB;
        s.DefHosei = dropListSelection(p, 1200);
        s.RBttFunc = dropListSelection(p, 1201);
        s.WheelFunc = dropListSelection(p, 1202);
        // A typed 12.34 becomes 123 tenths and is shown as 12.3 the next time.
        s.ShiftAdd = static_cast<int16_t>(tenthsFromNumber(getNumberField(p, 1007), 1, 500));
    }

    // Check box 1250 + k shows OptFlag bit k + 1.
    static constexpr int kPage2Checks = 7;
    void fillPage2(WindowHandle p)
    {
        // Box 1253 has k = 3 and so shows bit 4, mask 0x10.
        for (int k = 0; k < kPage2Checks; ++k)
            setCheck(p, kFirstCheck + k, (settings_.OptFlag >> (k + 1)) & 1);
        // The list position is used as the LanguageChoice value, so the items of the string must
        // keep the enumeration's order.
        fillDropList(p, kLanguageList, stringListItems(kStrLanguageChoices),
                     static_cast<int>(parseLanguageChoice(settings_.Language)));
    }
    void storePage2(WindowHandle p)
    {
        for (int k = 0; k < kPage2Checks; ++k)
            if (checked(p, kFirstCheck + k)) settings_.OptFlag |= 1 << (k + 1);
        settings_.Language =
            languageChoiceText(static_cast<LanguageChoice>(dropListSelection(p, kLanguageList)));
    }

    // Button 1150 + k and field 1000 + k edit AnimEditCol(k + 1).
    void fillPage3(EnvironmentPage& page)
    {
        // The density sits in the top byte: 0x40112233 gives 0x40, or 64, for the field and
        // 0x112233 for the button.
        for (int k = 0; k < kAnimEditColourCount; ++k) {
            page.attachColour(k, settings_.AnimEditCol[k]);
            setNumber(page.hwnd, 1000 + k, densityToPercent(settings_.AnimEditCol[k] >> 24));
        }
        setCheck(page.hwnd, kFirstCheck, settings_.AnimEditFlag & 1);
    }
    void storePage3(const EnvironmentPage& page)
    {
        for (int k = 0; k < kAnimEditColourCount; ++k) {
            const int32_t percent = getIntField(page.hwnd, 1000 + k, false, 0, 100);
            // colour(k) fills only the low 24 bits, so the two parts cannot overlap. The density
            // is unsigned, which lets its top value 128 shift to 0x80000000 without overflowing a
            // signed int.
            settings_.AnimEditCol[k] = page.colour(k) | percentToDensity(percent) << 24;
        }
        settings_.AnimEditFlag = checked(page.hwnd, kFirstCheck) ? 1 : 0;
    }

    void fillPage4(WindowHandle p)
    {
        setCheck(p, kFirstCheck, (settings_.OptFlag & kOptStylusSwitchesTool) != 0);
        setCheck(p, kFirstCheck + 1, (settings_.OptFlag & kOptMouseCoordinates) != 0);
        fillDropList(p, 1200, stringListItems(20060), settings_.SideType1);
        fillDropList(p, 1201, stringListItems(20060), settings_.SideType2);
        // The setting is translated to a list position here and back in storePage4, so both
        // conversions must agree with the order of altSubstituteItems().
        fillDropList(p, kAltSubstituteField, altSubstituteItems(),
                     choiceOfAltSubstitute(settings_.AltSubstitute));
    }
    void storePage4(WindowHandle p)
    {
        if (checked(p, kFirstCheck)) settings_.OptFlag |= kOptStylusSwitchesTool;
        if (checked(p, kFirstCheck + 1)) settings_.OptFlag |= kOptMouseCoordinates;
        settings_.SideType1 = dropListSelection(p, 1200);
        settings_.SideType2 = dropListSelection(p, 1201);
        settings_.AltSubstitute = altSubstituteOfChoice(dropListSelection(p, kAltSubstituteField));
    }

    AppSettings& settings_;
    TabControl tab_;
    EnvironmentPage pages_[kPageCount];
};

class KeysDialog;

// The key list: every key-down goes to the dialog as a key to assign (Tab still moves the focus),
// and typed characters never select rows.
class KeyList : public ListView {
public:
    // Null until the dialog's onInitDialog sets it, hence the test in onKeyDown.
    KeysDialog* dialog = nullptr;
    int onKeyDown(unsigned vk, LParam) override;
    int onChar(unsigned, LParam) override { return swallowCharacters(); }
};

// Edits work_ and copies it to table_ when confirmed, so Cancel also undoes the two clear buttons.
class KeysDialog : public DialogObject {
public:
    explicit KeysDialog(KeyTable& table) : table_(table), work_(table) {}

    int onInitDialog(LResult* result) override
    {
        attachToControl(&list_, hwnd, kKeyList);
        list_.dialog = this;
        list_.setExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        list_.insertColumn(0, "ｺﾏﾝﾄﾞ", 140);
        list_.insertColumn(1, "ｷｰ", 68);
        for (const KeyListRow& row : keyListRows(work_)) {
            // The entry number goes along as item data, which is how a selected row is traced back
            // to work_; heading and empty rows carry -1.
            const int i = list_.appendItem(row.text.c_str(), row.entry);
            if (row.entry >= 0)
                list_.setSubItemText(i, 1, keyName(KeyTable::keyOf(work_.entries[row.entry])).c_str());
        }
        *result = 1;
        return 1;
    }
    int onCommand(int id, int code, WindowHandle) override
    {
        if (endOnOkOrCancel(this, id, [this] { table_ = work_; })) return 1;
        if (code != BN_CLICKED) return 0;
        if (id == kClearKey) setSelectedKey(0);
        if (id == kClearAllKeys) clearAll();
        return id == kClearKey || id == kClearAllKeys;
    }
    void keyPressed(unsigned vk)
    {
        // Other keys are dropped. The largest accepted code is 225, so the cast loses nothing.
        if (isAssignableKey(vk)) setSelectedKey(static_cast<uint8_t>(vk));
    }

private:
    // Gives the selected command row the key (0 clears it); heading and empty rows stay as they are.
    void setSelectedKey(uint8_t key)
    {
        const int row = list_.nextSelected(-1);
        if (row < 0) return;
        const auto entry = static_cast<int>(list_.itemData(row));
        if (entry < 0 || entry >= KeyTable::kCount) return;
        uint16_t& e = work_.entries[entry];
        // The high byte holds the command and the low byte the key: 0x2041 given key 0x42 becomes
        // 0x2042, and clearing it gives 0x2000. Other entries with the same key are left
        // unchanged.
        e = static_cast<uint16_t>((e & 0xFF00) | key);
        list_.setSubItemText(row, 1, keyName(key).c_str());
    }
    void clearAll()
    {
        for (uint16_t& e : work_.entries) e &= 0xFF00;
        for (int row = 0; row < list_.count(); ++row)
            if (list_.itemData(row) >= 0) list_.setSubItemText(row, 1, "");
    }

    KeyTable& table_;
    KeyTable work_;
    KeyList list_;
};

// Returning 1 keeps the key from the list's own handling, so the arrow keys (37 to 40) are
// assigned like other keys and do not move the selection.
int KeyList::onKeyDown(unsigned vk, LParam)
{
    if (vk == VK_TAB) return 0;
    if (dialog) dialog->keyPressed(vk);
    return 1;
}

// The taper fields 1000..1007 (spins 1050..1057) in the order of their settings.
class LineTaperDialog : public DialogObject {
public:
    // The order ties each setting to its controls: index 5 is BezOutLen, field 1005 and spin 1055.
    // Even indexes are taper-in lengths, odd ones taper-out. The pointers refer into the caller's
    // settings, which must outlive the dialog.
    explicit LineTaperDialog(AppSettings& s)
        : fields_{&s.LineInLen, &s.LineOutLen, &s.LineInLen2, &s.LineOutLen2,
                  &s.BezInLen,  &s.BezOutLen,  &s.BezInLen2,  &s.BezOutLen2}
    {
    }

    int onInitDialog(LResult* result) override
    {
        for (int k = 0; k < kFields; ++k) {
            setNumber(hwnd, 1000 + k, *fields_[k]);
            setSpinRange(hwnd, 1050 + k, 0, 100);
        }
        *result = 1;
        return 1;
    }
    int onCommand(int id, int, WindowHandle) override
    {
        return endOnOkOrCancel(this, id, [this] {
            for (int k = 0; k < kFields; ++k) *fields_[k] = getIntField(hwnd, 1000 + k, false, 0, 100);
        });
    }

private:
    static constexpr int kFields = 8;
    int32_t* fields_[kFields];
};

}  // namespace

// The dialog object can be a local, because the modal call returns after the dialog has ended. The
// same holds for the two functions below.
bool editEnvironment(WindowHandle owner, AppSettings& settings)
{
    EnvironmentDialog d(settings);
    return runSettingsDialog(d, 120, owner);
}

bool editKeys(WindowHandle owner, KeyTable& table)
{
    KeysDialog d(table);
    return runSettingsDialog(d, 122, owner);
}

bool editLineTaper(WindowHandle owner, AppSettings& settings)
{
    LineTaperDialog d(settings);
    return runSettingsDialog(d, 130, owner);
}
