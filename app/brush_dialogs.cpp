/*
 * Runs two modal editors, one for the brush list and one for the brush tips, on private copies of
 * the live data. Commands from the controls arrive in onCommand, which changes the copy's entry at
 * selected_ and keeps the name list in step; OK writes the copy back and Cancel drops it. When a
 * dialog fills its own fields it clears loaded_, so that the resulting change notifications are
 * not taken for typing. Shortcut keys take another path: the subclassed field catches the key-down
 * and passes it to its dialog.
 */
#include "app/brush_dialogs.h"

#include <memory>
#include <string>
#include <vector>

#include "app/dialog_endings.h"
#include "app/settings_dialog_rules.h"
#include "app/settings_dialog_templates.h"
#include "core/image32.h"
#include "formats/picture_loader.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/tip_from_image.h"
#include "paint/tip_generators.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/key_table.h"
#include "toolkit/control_wrappers.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/drawn_controls.h"
#include "toolkit/window_object.h"

namespace {

constexpr const char* kKeyInUseMessage = "そのｷｰはｷｰ設定で使われています";
// The name list and name field have the same ids in both dialogs; the enums below hold the ids
// that belong to one dialog.
constexpr int kNameList = 1300;
constexpr int kNameField = 1000;

void addItems(ComboBox& box, const std::vector<std::string>& items)
{
    for (const std::string& item : items) box.addString(item.c_str());
}

// "Default", then the levels "0" to "25".
std::vector<std::string> smoothingItems()
{
    // "Default" takes index 0, and the index is what a brush stores, so each level sits one
    // higher: level "0" is stored as 1 and level "25" as 26.
    std::vector<std::string> items{"Default"};
    const std::vector<std::string> levels = smoothingLevelItems();
    items.insert(items.end(), levels.begin(), levels.end());
    return items;
}

class BrushListDialog;

// The read-only shortcut field: every key-down is a key to give the brush (Tab still moves the
// focus); typed characters are dropped.
class ShortcutField : public SubclassedControl {
public:
    BrushListDialog* dialog = nullptr;
    // Defined after BrushListDialog, because the body calls a method of that class and needs its
    // full declaration.
    int onKeyDown(unsigned vk, LParam) override;
    int onChar(unsigned, LParam) override { return swallowCharacters(); }
};

// Controls of the brush list dialog.
enum BrushListControl : int {
    kSizeField = 1001,
    kDensityField = 1002,
    kMinSizeField = 1003,
    kMinDensityField = 1004,
    kIntervalField = 1005,
    kPressureField = 1006,
    kShortcutField = 1007,
    kSmoothingList = 1200,
    kTipList = 1201,
    kSmoothingTypeList = 1202,
    kFirstFlagCheck = 1250,
    kMoveUp = 1150,
    kMoveDown = 1151,
    kCopy = 1152,
    kPaste = 1153,
    kClearShortcut = 1154,
};
constexpr int kFlagChecks = 3;  // anti-aliasing, overpainting, curve: flags bits 0..2

// The byte fields 1002..1006, with their ranges.
struct ByteField {
    // One row ties a control to the BrushEntry byte it edits. fillFields and fieldChanged both
    // walk this table, so showing and reading a field cannot drift apart. Keep min and max within
    // 0 to 255, since the value read is cast to uint8_t.
    int id;
    uint8_t BrushEntry::*field;
    int min, max;
};
constexpr ByteField kByteFields[] = {
    {kDensityField, &BrushEntry::density, 1, 255},       {kMinSizeField, &BrushEntry::minSize, 0, 100},
    {kMinDensityField, &BrushEntry::minDensity, 0, 100}, {kIntervalField, &BrushEntry::interval, 1, 100},
    {kPressureField, &BrushEntry::pressure, 0, 100},
};

// Edits copy_, a full copy of the brush list, and assigns it to live_ on OK. selected_ is the
// index of both the highlighted row and the entry shown in the fields, so a change to one has to
// carry the other along. The tips and the key table are only read, and are held by reference, so
// they must outlive the dialog.
class BrushListDialog : public DialogObject {
public:
    BrushListDialog(BrushList& live, const TipSet& tips, const KeyTable& keys, int initial)
        : live_(live),
          copy_(live),
          tips_(tips),
          keys_(keys),
          selected_(initial < 0 || initial >= kBrushCount ? 0 : initial)
    {
    }

    int onInitDialog(LResult* result) override
    {
        attachToControl(&names_, hwnd, kNameList);
        for (const BrushEntry& e : copy_.entries) names_.add(sjisToUi(e.name).c_str());
        attachToControl(&smoothing_, hwnd, kSmoothingList);
        addItems(smoothing_, smoothingItems());
        attachToControl(&smoothingType_, hwnd, kSmoothingTypeList);
        addItems(smoothingType_, stringListItems(20064, ';'));
        attachToControl(&tip_, hwnd, kTipList);
        for (const BrushShape& s : tips_.tips) tip_.addString(sjisToUi(s.name).c_str());
        attachToControl(&shortcut_, hwnd, kShortcutField);
        shortcut_.dialog = this;
        // The controls have to be attached and their items added by now, because this call and
        // fillFields select items in them.
        names_.select(selected_);
        // Paste before any Copy therefore gives the entry the dialog opened with, not a blank one.
        clip_ = copy_.entries[selected_];
        fillFields();
        *result = 1;
        return 1;
    }

    int onCommand(int id, int code, WindowHandle) override
    {
        if (endOnOkOrCancel(this, id, [this] { live_ = copy_; })) return 1;
        // Bound to the entry selected when the command arrived. The list branch below moves
        // selected_, after which e still means the old entry; fillFields fetches its own
        // reference.
        BrushEntry& e = copy_.entries[selected_];
        // Every notification of the name list ends in this branch, so its codes are never compared
        // with those of the edit fields, combo boxes and buttons.
        if (id == kNameList) {
            if (code == LBN_SELCHANGE && names_.selection() >= 0) {
                selected_ = names_.selection();
                fillFields();
            }
            return 1;
        }
        if (code == EN_CHANGE) {
            // False while fillFields is writing, which keeps a half-filled dialog from being read
            // back into the entry.
            if (loaded_) fieldChanged(id, e);
            return 1;
        }
        if (code == CBN_SELCHANGE) {
            // A selection of -1 (nothing chosen) becomes 0; the bare cast would store it as 255.
            if (id == kSmoothingList) e.smoothing = static_cast<uint8_t>(std::max(0, smoothing_.selection()));
            if (id == kSmoothingTypeList)
                e.smoothingType = static_cast<uint8_t>(std::max(0, smoothingType_.selection()));
            if (id == kTipList) e.tip = static_cast<uint8_t>(std::max(0, tip_.selection()));
            return 1;
        }
        if (code != BN_CLICKED) return 0;
        return buttonClicked(id, e);
    }

    // Called by ShortcutField for each key-down except Tab. A key that cannot be assigned is
    // ignored without a message, one the key table uses brings a warning, and in both cases the
    // old shortcut stays.
    void shortcutPressed(unsigned vk)
    {
        if (!isAssignableKey(vk)) return;
        const auto key = static_cast<uint8_t>(vk);
        if (keyTableUses(keys_, key)) {
            warn(kKeyInUseMessage);
            return;
        }
        copy_.entries[selected_].key = key;
        setDlgItemText(hwnd, kShortcutField, keyName(key).c_str());
    }

private:
    void fieldChanged(int id, BrushEntry& e)
    {
        if (id == kNameField) {
            setBrushName(e, getTextFieldSjis(hwnd, kNameField, kBrushNameSize).c_str());
            // The row shows the name read back from the entry, so it matches what was stored and
            // not just what was typed.
            names_.replaceText(selected_, sjisToUi(e.name).c_str());
            return;
        }
        if (id == kSizeField) {
            e.size = static_cast<uint16_t>(tenthsFromNumber(getNumberField(hwnd, kSizeField), 5, 1000));
            return;
        }
        // An id without a row changes nothing. That covers the shortcut field, whose text the
        // dialog sets itself and whose key is stored elsewhere.
        for (const ByteField& f : kByteFields)
            if (f.id == id) e.*f.field = static_cast<uint8_t>(getIntField(hwnd, id, false, f.min, f.max));
    }

    int buttonClicked(int id, BrushEntry& e)
    {
        if (id >= kFirstFlagCheck && id < kFirstFlagCheck + kFlagChecks) {
            // The check box's offset is its bit number: id 1252 gives 1 << 2 = 4. With flags at 5,
            // clearing box 1250 leaves 5 & ~1 = 4.
            const auto bit = static_cast<uint8_t>(1u << (id - kFirstFlagCheck));
            e.flags = isDlgButtonChecked(hwnd, id) == BST_CHECKED ? (e.flags | bit) : (e.flags & ~bit);
            return 1;
        }
        switch (id) {
            case kClearShortcut:
                e.key = 0;
                setDlgItemText(hwnd, kShortcutField, "");
                return 1;
            case kMoveUp:
            case kMoveDown:
                move(id == kMoveUp ? -1 : 1);
                return 1;
            case kCopy:
                clip_ = e;
                return 1;
            case kPaste:
                e = clip_;
                // fillFields suppresses change handling, so the list row has to be renamed here.
                names_.replaceText(selected_, sjisToUi(e.name).c_str());
                fillFields();
                return 1;
            default:
                return 0;
        }
    }

    // Swaps the selected entry with its neighbour and lets the selection follow it. The fields
    // already show the moved entry, so they need no refill. At either end nothing happens: moving
    // up from 0 gives -1 and returns.
    void move(int direction)
    {
        const int other = selected_ + direction;
        if (other < 0 || other >= kBrushCount) return;
        std::swap(copy_.entries[selected_], copy_.entries[other]);
        names_.moveItem(selected_, direction);
        selected_ = other;
    }

    void fillFields()
    {
        loaded_ = false;
        const BrushEntry& e = copy_.entries[selected_];
        setDlgItemText(hwnd, kNameField, sjisToUi(e.name).c_str());
        setDlgItemText(hwnd, kSizeField, tenthsText(e.size).c_str());
        for (const ByteField& f : kByteFields) setDlgItemText(hwnd, f.id, std::to_string(e.*f.field).c_str());
        smoothing_.select(e.smoothing);
        smoothingType_.select(e.smoothingType);
        tip_.select(e.tip);
        for (int k = 0; k < kFlagChecks; ++k)
            checkDlgButton(hwnd, kFirstFlagCheck + k, (e.flags >> k) & 1 ? BST_CHECKED : BST_UNCHECKED);
        // Key 0 means no shortcut and shows as an empty field.
        setDlgItemText(hwnd, kShortcutField, e.key ? keyName(e.key).c_str() : "");
        loaded_ = true;
    }

    BrushList& live_;
    BrushList copy_;
    const TipSet& tips_;
    const KeyTable& keys_;
    int selected_;
    BrushEntry clip_{};
    bool loaded_ = false;
    ListBox names_;
    ComboBox smoothing_, smoothingType_, tip_;
    ShortcutField shortcut_;
};

int ShortcutField::onKeyDown(unsigned vk, LParam)
{
    // Returning 0 leaves Tab to the normal handling, which moves the focus; 1 marks the key as
    // used up.
    if (vk == VK_TAB) return 0;
    if (dialog) dialog->shortcutPressed(vk);
    return 1;
}

// Controls of the brush shape dialog.
enum BrushShapeControl : int {
    // These numbers overlap the brush list's: 1150 is kMoveUp there and kFromPicture here. An id
    // has meaning only inside its own dialog.
    kPicture = 1100,
    kFromPicture = 1150,
    kHardDisc = 1151,
    kGradientDisc = 1152,
    kCentreDensity = 1001,
    kOuterDensity = 1002,
};

// Works on a heap copy of the tip set, so discs, loaded pictures and new names all vanish on
// Cancel. Each change to a tip's picture is followed by showTip, which redraws the preview from
// the copy.
class BrushShapeDialog : public DialogObject {
public:
    explicit BrushShapeDialog(TipSet& live) : live_(live), copy_(std::make_unique<TipSet>(live)) {}

    int onInitDialog(LResult* result) override
    {
        attachToControl(&names_, hwnd, kNameList);
        for (const BrushShape& s : copy_->tips) names_.add(sjisToUi(s.name).c_str());
        names_.select(0);
        setDlgItemText(hwnd, kNameField, sjisToUi(copy_->tips[0].name).c_str());
        setDlgItemText(hwnd, kCentreDensity, "255");
        setDlgItemText(hwnd, kOuterDensity, "0");
        setClientSize(getDlgItem(hwnd, kPicture), kTipSide, kTipSide);
        preview_.attachImageBox(hwnd, kPicture);
        showTip();
        loaded_ = true;
        *result = 1;
        return 1;
    }

    int onCommand(int id, int code, WindowHandle) override
    {
        if (endOnOkOrCancel(this, id, [this] {
                // Copies the tips and then raises modified itself; it is set on every OK, even if
                // nothing was edited.
                for (int i = 0; i < kTipCount; ++i) live_.tips[i] = copy_->tips[i];
                live_.modified = true;
            }))
            return 1;
        if (id == kNameList) {
            if (code == LBN_SELCHANGE && names_.selection() >= 0) selectTip(names_.selection());
            return 1;
        }
        if (id == kNameField) {
            if (code == EN_CHANGE && loaded_) renameTip();
            return 1;
        }
        if (code != BN_CLICKED) return 0;
        switch (id) {
            case kFromPicture:
                tipFromFile();
                return 1;
            case kHardDisc:
                makeHardTip(*copy_, selected_);
                showTip();
                return 1;
            case kGradientDisc:
                // The outer density is passed first and the centre second, the reverse of the
                // control ids. Swapping them would turn the gradient inside out.
                makeGradientTip(*copy_, selected_, getIntField(hwnd, kOuterDensity, false, 0, 255),
                                getIntField(hwnd, kCentreDensity, false, 0, 255));
                showTip();
                return 1;
            default:
                return 0;
        }
    }

private:
    void selectTip(int index)
    {
        selected_ = index;
        // Setting the name field would otherwise count as a rename of the newly selected tip.
        loaded_ = false;
        setDlgItemText(hwnd, kNameField, sjisToUi(copy_->tips[index].name).c_str());
        loaded_ = true;
        showTip();
    }
    void renameTip()
    {
        BrushShape& s = copy_->tips[selected_];
        setTipName(s, getTextFieldSjis(hwnd, kNameField, kTipNameSize).c_str());
        names_.replaceText(selected_, sjisToUi(s.name).c_str());
    }
    void tipFromFile()
    {
        std::string path;
        // Closing the file dialog without a choice leaves the tip as it was, with no warning.
        if (!openFileDialog(hwnd, loadString(20100), "bmp", std::string(), &path)) return;
        Image32 picture;
        bool hasAlpha = false;
        if (!loadPicture(path, picture, hasAlpha)) {
            warn(kTipImageLoadMessage);
            return;
        }
        switch (tipFromImage(*copy_, selected_, picture, hasAlpha)) {
            case TipImageResult::Done:
                showTip();
                break;
            case TipImageResult::WrongSize:
                warn(kTipImageSizeMessage);
                break;
            case TipImageResult::OutOfMemory:
                warn(kTipImageLoadMessage);
                break;
        }
    }
    void showTip()
    {
        // Without a preview bitmap there is nothing to draw into, and the edited tip itself is
        // unaffected.
        if (preview_.image.isEmpty()) return;
        preview_.image.shapePreview(copy_->tips[selected_].texels);
        invalidateRect(preview_.hwnd, nullptr, false);
    }

    TipSet& live_;
    std::unique_ptr<TipSet> copy_;
    int selected_ = 0;
    bool loaded_ = false;
    ListBox names_;
    ImageBox preview_;
};

}  // namespace

bool editBrushList(WindowHandle owner, BrushList& list, const TipSet& tips, const KeyTable& keys, int initial)
{
    BrushListDialog d(list, tips, keys, initial);
    return runSettingsDialog(d, 113, owner);
}

bool editBrushShapes(WindowHandle owner, TipSet& tips)
{
    // The dialog keeps a reference to tips, not a copy of the handle's data, so OK changes the
    // caller's object directly.
    BrushShapeDialog d(tips);
    return runSettingsDialog(d, 112, owner);
}
