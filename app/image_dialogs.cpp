/*
 * Runs the modal dialogs for image sizes, the grid and the version, and hands their results back
 * through the functions at the end. Each function builds a dialog object on the stack and blocks
 * in runModalDialog; onInitDialog fills the fields from the object's values, so those have to be
 * set before the call. In the four dialogs that ask for values, OK first reads the fields into the
 * object or the settings and then ends with a non-zero result, while Cancel ends with 0 and leaves
 * the settings and the caller's variables as they were.
 */
#include "app/image_dialogs.h"

#include <string>

#include "app/dialog_ids.h"
#include "app/image_dialog_rules.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/drawn_controls.h"
#include "toolkit/window_object.h"

namespace {

// Sides of an image in pixels, and the percentages of the scale dialog.
constexpr int32_t kMinImageSide = 10;
// Has to stay below 65536, because the new-image result and the recent sizes pack each side into
// 16 bits. At 9000 the packed width also leaves the sign bit of a 32-bit value clear (9000 << 16 =
// 589824000).
constexpr int32_t kMaxImageSide = 9000;
constexpr int32_t kMinPercent = 1;
constexpr int32_t kMaxPercent = 1000;

// The number fields are read through here with their range given each time, since a spin control's
// range governs its arrows and not what is typed.
int32_t fieldValue(WindowHandle dlg, int id, int32_t min, int32_t max)
{
    return getIntField(dlg, id, false, min, max);
}

void setSpin(WindowHandle dlg, int id, int32_t low, int32_t high)
{
    setSpinRange(dlg, id, low, high);
}

// The 64-bit parameter takes both the signed settings and the unsigned halves of a packed size
// without changing their value.
void setNumber(WindowHandle dlg, int id, int64_t v)
{
    setDlgItemText(dlg, id, std::to_string(v).c_str());
}

// The spin ranges of the width and height fields of the image size dialogs.
void setSizeSpins(WindowHandle dlg)
{
    setSpin(dlg, idcWidthSpin, kMinImageSide, kMaxImageSide);
    setSpin(dlg, idcHeightSpin, kMinImageSide, kMaxImageSide);
}

void showCurrentSize(WindowHandle dlg, int32_t w, int32_t h)
{
    const std::string current = std::to_string(w) + " x " + std::to_string(h);
    setDlgItemText(dlg, idcCurrentSize, current.c_str());
}

// Cancel closes the dialog with 0; other commands are left to the caller.
int closeOnCancel(DialogObject* d, int id)
{
    if (id != IDCANCEL) return 0;
    endDialog(d, 0);
    return 1;
}

// Asks for the size of a new image. The whole answer travels in the dialog result, so no member
// holds it; the settings reference is used to fill the fields and to update the recent sizes,
// which happens on OK only.
class NewImageDialog : public DialogObject {
public:
    explicit NewImageDialog(AppSettings& s) : settings(s) {}
    AppSettings& settings;
    ArrowButton arrow;
    int onInitDialog(LResult* result) override
    {
        arrow.attachArrowButton(hwnd, idcRecentSizes);
        const AppSettings& s = settings;
        setNumber(hwnd, idcWidth, s.LastImgW);
        setNumber(hwnd, idcHeight, s.LastImgH);
        setSizeSpins(hwnd);
        *result = 1;
        return 1;
    }
    int onDrawItem(DrawItemStruct* item) override { return arrow.drawArrowButton(item) ? 1 : 0; }
    int onCommand(int id, int code, WindowHandle) override
    {
        switch (id) {
            case idcRecentSizes:
                if (code == BN_CLICKED) showRecentSizes();
                return 1;
            case IDOK: {
                const int32_t w = fieldValue(hwnd, idcWidth, kMinImageSide, kMaxImageSide);
                const int32_t h = fieldValue(hwnd, idcHeight, kMinImageSide, kMaxImageSide);
                pushRecentSize(settings.NewSizeRecent, w, h);
                // Packs both sides into the result: 1200 x 800 gives (1200 << 16) | 800 =
                // 78644000. As a side is at least 10, a confirmed size can't be mistaken for the 0
                // of Cancel.
                endDialog(this,
                          static_cast<intptr_t>((static_cast<uint32_t>(w) << 16) | static_cast<uint32_t>(h)));
                return 1;
            }
            case IDCANCEL:
                endDialog(this, 0);
                return 1;
            default:
                return 0;
        }
    }

private:
    // Opens the recent sizes as a menu under the arrow button. A choice only fills the two fields;
    // the dialog stays open and the list is reordered when OK is pressed.
    void showRecentSizes()
    {
        MenuHandle menu = createPopupMenu();
        if (!menu) return;
        const int32_t* recent = settings.NewSizeRecent;
        for (int i = 0; i < kNewSizeRecentCount; ++i) {
            // Unsigned, so that the shift brings no sign bits into the width.
            const uint32_t v = static_cast<uint32_t>(recent[i]);
            const std::string text = std::to_string(v >> 16) + "x" + std::to_string(v & 0xFFFF);
            appendMenu(menu, MF_STRING, static_cast<uintptr_t>(kRecentSizeCommand + i), text.c_str());
        }
        WinRect r;
        getWindowRect(getDlgItem(hwnd, idcRecentSizes), &r);
        // TPM_RETURNCMD returns the chosen id here instead of sending it to onCommand. The range
        // test below turns the id back into an index and ignores a menu closed without a choice.
        const int chosen = trackPopupMenu(
            menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, r.left, r.bottom, hwnd);
        destroyMenu(menu);
        if (chosen >= kRecentSizeCommand && chosen < kRecentSizeCommand + kNewSizeRecentCount) {
            const uint32_t v = static_cast<uint32_t>(recent[chosen - kRecentSizeCommand]);
            setNumber(hwnd, idcWidth, v >> 16);
            setNumber(hwnd, idcHeight, v & 0xFFFF);
        }
    }
};

// Asks for a new canvas size and for the anchor, one of nine radio buttons in a 3 x 3 grid. The
// answer is gathered in choice, which askCanvasSize copies out only after OK.
class CanvasSizeDialog : public DialogObject {
public:
    int32_t w0 = 0, h0 = 0;
    CanvasSizeChoice choice;
    int onInitDialog(LResult* result) override
    {
        showCurrentSize(hwnd, w0, h0);
        setNumber(hwnd, idcWidth, w0);
        setNumber(hwnd, idcHeight, h0);
        setSizeSpins(hwnd);
        checkRadioButton(hwnd, idcAnchorFirst, idcAnchorLast, idcAnchorFirst);
        *result = 1;
        return 1;
    }
    int onNcActivate(bool active, LParam) override { return keepCaptionActive(active); }
    int onCommand(int id, int, WindowHandle) override
    {
        if (id == IDOK) {
            choice.width = fieldValue(hwnd, idcWidth, kMinImageSide, kMaxImageSide);
            choice.height = fieldValue(hwnd, idcHeight, kMinImageSide, kMaxImageSide);
            int i = 0;
            // The button ids have to be consecutive, row by row from the top left. If none is
            // checked, i stays 0, the top left anchor.
            for (int k = 0; k < 9; ++k)
                if (isDlgButtonChecked(hwnd, idcAnchorFirst + k) == BST_CHECKED) {
                    i = k;
                    break;
                }
            // Column and row of the button: index 5 gives x = 2 and y = 1, the right middle.
            choice.anchorX = i % 3;
            choice.anchorY = i / 3;
            endDialog(this, 1);
            return 1;
        }
        return closeOnCancel(this, id);
    }
};

// Asks for a new size through four linked fields, pixels and percentages. An edit in one runs
// scaleLinkage on fields_ and writes the others back; OK reads only width and height, so the
// percentages count just through what they did to those two.
class ScaleDialog : public DialogObject {
public:
    int32_t w0 = 0, h0 = 0;
    int32_t width = 0, height = 0;
    int onInitDialog(LResult* result) override
    {
        showCurrentSize(hwnd, w0, h0);
        fields_ = ScaleFields{w0, h0, 100, 100};
        // No field has the id -1, so all four are written. linked_ is still false here, which
        // keeps the change notices from these writes from starting the linkage.
        writeFields(-1);
        setSizeSpins(hwnd);
        setSpin(hwnd, idcWidthPercentSpin, kMinPercent, kMaxPercent);
        setSpin(hwnd, idcHeightPercentSpin, kMinPercent, kMaxPercent);
        checkDlgButton(hwnd, idcKeepAspect, BST_CHECKED);
        linked_ = true;
        *result = 1;
        return 1;
    }
    int onNcActivate(bool active, LParam) override { return keepCaptionActive(active); }
    int onCommand(int id, int code, WindowHandle) override
    {
        if (code == EN_CHANGE && id >= idcWidth && id <= idcHeightPercent) {
            // Writing a field's text raises EN_CHANGE again. With linked_ off during an update,
            // those nested notices stop here; otherwise the fields would go on recomputing one
            // another.
            if (!linked_) return 1;
            linked_ = false;
            // Read afresh at each edit, so ticking the box alone changes no field; the next edit
            // follows it.
            const bool keep = isDlgButtonChecked(hwnd, idcKeepAspect) == BST_CHECKED;
            // Fields idcWidth..idcHeightPercent in order, with the range each one is read in.
            static const struct {
                ScaleField field;
                int32_t min, max;
            } kFields[] = {{ScaleField::width, kMinImageSide, kMaxImageSide},
                           {ScaleField::height, kMinImageSide, kMaxImageSide},
                           {ScaleField::widthPercent, kMinPercent, kMaxPercent},
                           {ScaleField::heightPercent, kMinPercent, kMaxPercent}};
            // Works only while the four field ids are consecutive and in the order of the table.
            const auto& f = kFields[id - idcWidth];
            scaleLinkage(fields_, f.field, fieldValue(hwnd, id, f.min, f.max), w0, h0, keep);
            // The field being edited is left out so that a number is not rewritten while it is
            // typed: a "5" on the way to "50" stays in the width field, though the linkage works
            // with the clamped 10.
            writeFields(id);
            linked_ = true;
            return 1;
        }
        if (id == IDOK) {
            width = fieldValue(hwnd, idcWidth, kMinImageSide, kMaxImageSide);
            height = fieldValue(hwnd, idcHeight, kMinImageSide, kMaxImageSide);
            endDialog(this, 1);
            return 1;
        }
        return closeOnCancel(this, id);
    }

private:
    void writeFields(int except)
    {
        if (except != idcWidth) setNumber(hwnd, idcWidth, fields_.w);
        if (except != idcHeight) setNumber(hwnd, idcHeight, fields_.h);
        if (except != idcWidthPercent) setNumber(hwnd, idcWidthPercent, fields_.pw);
        if (except != idcHeightPercent) setNumber(hwnd, idcHeightPercent, fields_.ph);
    }
    ScaleFields fields_;
    bool linked_ = false;
};

// The grid colour setting: the colour in the low 24 bits, the density (1..255) in the top byte.
constexpr uint32_t kColourMask = 0xFFFFFF;
constexpr int kDensityShift = 24;
constexpr int32_t kMinGridSide = 5;
constexpr int32_t kMinDensity = 1;
constexpr int32_t kMaxDensity = 255;

// Edits the grid's cell size, colour and density. The button holds the chosen colour until OK, so
// Cancel drops it along with the typed numbers.
class GridDialog : public DialogObject {
public:
    explicit GridDialog(AppSettings& s) : settings(s) {}
    AppSettings& settings;
    ColourButton colour;
    int onInitDialog(LResult* result) override
    {
        const AppSettings& s = settings;
        colour.attachColourButton(hwnd, idcGridColour, s.GridCol & kColourMask);
        setNumber(hwnd, idcWidth, s.GridW);
        setNumber(hwnd, idcHeight, s.GridH);
        setNumber(hwnd, idcGridDensity, s.GridCol >> kDensityShift);
        setSpin(hwnd, idcWidthSpin, kMinGridSide, kMaxImageSide);
        setSpin(hwnd, idcHeightSpin, kMinGridSide, kMaxImageSide);
        setSpin(hwnd, idcGridDensitySpin, kMinDensity, kMaxDensity);
        *result = 1;
        return 1;
    }
    int onDrawItem(DrawItemStruct* item) override { return colour.drawColourButton(item) ? 1 : 0; }
    int onCommand(int id, int code, WindowHandle) override
    {
        if (id == idcGridColour && code == BN_CLICKED) {
            uint32_t chosen = 0;
            // The colour changes only if the chooser was confirmed. The mask keeps the top byte
            // free for the density.
            if (chooseColour(hwnd, colour.colour(), &chosen)) colour.setColour(chosen & kColourMask);
            return 1;
        }
        if (id == IDOK) {
            AppSettings& s = settings;
            s.GridW = fieldValue(hwnd, idcWidth, kMinGridSide, kMaxImageSide);
            s.GridH = fieldValue(hwnd, idcHeight, kMinGridSide, kMaxImageSide);
            // Unsigned before the shift, because densities from 128 reach the top bit: density 128
            // with colour 0x336699 is stored as 0x80336699.
            const uint32_t density =
                static_cast<uint32_t>(fieldValue(hwnd, idcGridDensity, kMinDensity, kMaxDensity));
            s.GridCol = (colour.colour() & kColourMask) | (density << kDensityShift);
            endDialog(this, 1);
            return 1;
        }
        return closeOnCancel(this, id);
    }
};

// Holds no data. OK and Cancel both close it, and showVersionDialog ignores which one it was.
class VersionDialog : public DialogObject {
public:
    int onCommand(int id, int, WindowHandle) override
    {
        if (id == IDOK || id == IDCANCEL) {
            endDialog(this, id);
            return 1;
        }
        return 0;
    }
};

}  // namespace

uint32_t askNewImageSize(WindowHandle owner, AppSettings& settings)
{
    NewImageDialog d(settings);
    const intptr_t r = runModalDialog(&d, dlgNewImage, owner);
    // Zero and negative results alike become 0, so the caller has a single value to test for "no
    // size".
    return r > 0 ? static_cast<uint32_t>(r) : 0;
}

bool askCanvasSize(WindowHandle owner, int32_t currentW, int32_t currentH, CanvasSizeChoice& out)
{
    CanvasSizeDialog d;
    d.w0 = currentW;
    d.h0 = currentH;
    // Any result but 1 counts as not confirmed, and out is then left untouched.
    if (runModalDialog(&d, dlgImageSize, owner) != 1) return false;
    out = d.choice;
    return true;
}

bool askScaleSize(WindowHandle owner, int32_t currentW, int32_t currentH, int32_t& width, int32_t& height)
{
    ScaleDialog d;
    d.w0 = currentW;
    d.h0 = currentH;
    if (runModalDialog(&d, dlgScale, owner) != 1) return false;
    width = d.width;
    height = d.height;
    return true;
}

bool editGridSettings(WindowHandle owner, AppSettings& settings)
{
    GridDialog d(settings);
    return runModalDialog(&d, dlgGrid, owner) == 1;
}

void showVersionDialog(WindowHandle owner)
{
    VersionDialog d;
    runModalDialog(&d, dlgVersion, owner);
}
