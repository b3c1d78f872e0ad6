#include "app/image_dialogs.h"

#include <string>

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

int32_t fieldValue(WindowHandle dlg, int id, int32_t min, int32_t max)
{
    return getIntField(dlg, id, false, min, max);
}

void setSpin(WindowHandle dlg, int id, int32_t low, int32_t high)
{
    setSpinRange(dlg, id, low, high);
}

void setNumber(WindowHandle dlg, int id, int64_t v)
{
    setDlgItemText(dlg, id, std::to_string(v).c_str());
}

// The spin ranges of the width and height fields of the image size dialogs.
void setSizeSpins(WindowHandle dlg)
{
    setSpin(dlg, 1050, 10, 9000);
    setSpin(dlg, 1051, 10, 9000);
}

void showCurrentSize(WindowHandle dlg, int32_t w, int32_t h)
{
    const std::string current = std::to_string(w) + " x " + std::to_string(h);
    setDlgItemText(dlg, 1100, current.c_str());
}

// Cancel closes the dialog with 0; other commands are left to the caller.
int closeOnCancel(DialogObject* d, int id)
{
    if (id != IDCANCEL) return 0;
    endDialog(d, 0);
    return 1;
}

class NewImageDialog : public DialogObject {
public:
    ArrowButton arrow;
    int onInitDialog(LResult* result) override
    {
        arrow.attachArrowButton(hwnd, 1150);
        const AppSettings& s = appSettings();
        setNumber(hwnd, 1000, s.LastImgW);
        setNumber(hwnd, 1001, s.LastImgH);
        setSizeSpins(hwnd);
        *result = 1;
        return 1;
    }
    int onDrawItem(DrawItemStruct* item) override { return arrow.drawArrowButton(item) ? 1 : 0; }
    int onCommand(int id, int code, WindowHandle) override
    {
        switch (id) {
            case 1150:
                if (code == BN_CLICKED) showRecentSizes();
                return 1;
            case IDOK: {
                const int32_t w = fieldValue(hwnd, 1000, 10, 9000);
                const int32_t h = fieldValue(hwnd, 1001, 10, 9000);
                pushRecentSize(appSettings().NewSizeRecent, w, h);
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
    void showRecentSizes()
    {
        MenuHandle menu = createPopupMenu();
        if (!menu) return;
        const int32_t* recent = appSettings().NewSizeRecent;
        for (int i = 0; i < kNewSizeRecentCount; ++i) {
            const uint32_t v = static_cast<uint32_t>(recent[i]);
            const std::string text = std::to_string(v >> 16) + "x" + std::to_string(v & 0xFFFF);
            appendMenu(menu, MF_STRING, static_cast<uintptr_t>(3000 + i), text.c_str());
        }
        WinRect r;
        getWindowRect(getDlgItem(hwnd, 1150), &r);
        const int chosen = trackPopupMenu(
            menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, r.left, r.bottom, hwnd);
        destroyMenu(menu);
        if (chosen >= 3000 && chosen < 3000 + kNewSizeRecentCount) {
            const uint32_t v = static_cast<uint32_t>(recent[chosen - 3000]);
            setNumber(hwnd, 1000, v >> 16);
            setNumber(hwnd, 1001, v & 0xFFFF);
        }
    }
};

class CanvasSizeDialog : public DialogObject {
public:
    int32_t w0 = 0, h0 = 0;
    CanvasSizeChoice choice;
    int onInitDialog(LResult* result) override
    {
        showCurrentSize(hwnd, w0, h0);
        setNumber(hwnd, 1000, w0);
        setNumber(hwnd, 1001, h0);
        setSizeSpins(hwnd);
        checkRadioButton(hwnd, 1400, 1408, 1400);
        *result = 1;
        return 1;
    }
    int onNcActivate(bool active, LParam) override { return keepCaptionActive(active); }
    int onCommand(int id, int, WindowHandle) override
    {
        if (id == IDOK) {
            choice.width = fieldValue(hwnd, 1000, 10, 9000);
            choice.height = fieldValue(hwnd, 1001, 10, 9000);
            int i = 0;
            for (int k = 0; k < 9; ++k)
                if (isDlgButtonChecked(hwnd, 1400 + k) == BST_CHECKED) {
                    i = k;
                    break;
                }
            choice.anchorX = i % 3;
            choice.anchorY = i / 3;
            endDialog(this, 1);
            return 1;
        }
        return closeOnCancel(this, id);
    }
};

class ScaleDialog : public DialogObject {
public:
    int32_t w0 = 0, h0 = 0;
    int32_t width = 0, height = 0;
    int onInitDialog(LResult* result) override
    {
        showCurrentSize(hwnd, w0, h0);
        fields_ = ScaleFields{w0, h0, 100, 100};
        writeFields(-1);
        setSizeSpins(hwnd);
        setSpin(hwnd, 1052, 1, 1000);
        setSpin(hwnd, 1053, 1, 1000);
        checkDlgButton(hwnd, 1250, BST_CHECKED);
        linked_ = true;
        *result = 1;
        return 1;
    }
    int onNcActivate(bool active, LParam) override { return keepCaptionActive(active); }
    int onCommand(int id, int code, WindowHandle) override
    {
        if (code == EN_CHANGE && id >= 1000 && id <= 1003) {
            if (!linked_) return 1;
            linked_ = false;
            const bool keep = isDlgButtonChecked(hwnd, 1250) == BST_CHECKED;
            // Fields 1000..1003 in order, with the range each one is read in.
            static const struct {
                ScaleField field;
                int32_t min, max;
            } kFields[] = {{ScaleField::width, 10, 9000},
                           {ScaleField::height, 10, 9000},
                           {ScaleField::widthPercent, 1, 1000},
                           {ScaleField::heightPercent, 1, 1000}};
            const auto& f = kFields[id - 1000];
            scaleLinkage(fields_, f.field, fieldValue(hwnd, id, f.min, f.max), w0, h0, keep);
            writeFields(id);
            linked_ = true;
            return 1;
        }
        if (id == IDOK) {
            width = fieldValue(hwnd, 1000, 10, 9000);
            height = fieldValue(hwnd, 1001, 10, 9000);
            endDialog(this, 1);
            return 1;
        }
        return closeOnCancel(this, id);
    }

private:
    void writeFields(int except)
    {
        if (except != 1000) setNumber(hwnd, 1000, fields_.w);
        if (except != 1001) setNumber(hwnd, 1001, fields_.h);
        if (except != 1002) setNumber(hwnd, 1002, fields_.pw);
        if (except != 1003) setNumber(hwnd, 1003, fields_.ph);
    }
    ScaleFields fields_;
    bool linked_ = false;
};

class GridDialog : public DialogObject {
public:
    ColourButton colour;
    int onInitDialog(LResult* result) override
    {
        const AppSettings& s = appSettings();
        colour.attachColourButton(hwnd, 1150, s.GridCol & 0xFFFFFF);
        setNumber(hwnd, 1000, s.GridW);
        setNumber(hwnd, 1001, s.GridH);
        setNumber(hwnd, 1002, s.GridCol >> 24);
        setSpin(hwnd, 1050, 5, 9000);
        setSpin(hwnd, 1051, 5, 9000);
        setSpin(hwnd, 1052, 1, 255);
        *result = 1;
        return 1;
    }
    int onDrawItem(DrawItemStruct* item) override { return colour.drawColourButton(item) ? 1 : 0; }
    int onCommand(int id, int code, WindowHandle) override
    {
        if (id == 1150 && code == BN_CLICKED) {
            uint32_t chosen = 0;
            if (chooseColour(hwnd, colour.colour(), &chosen)) colour.setColour(chosen & 0xFFFFFF);
            return 1;
        }
        if (id == IDOK) {
            AppSettings& s = appSettings();
            s.GridW = fieldValue(hwnd, 1000, 5, 9000);
            s.GridH = fieldValue(hwnd, 1001, 5, 9000);
            const uint32_t density = static_cast<uint32_t>(fieldValue(hwnd, 1002, 1, 255));
            s.GridCol = (colour.colour() & 0xFFFFFF) | (density << 24);
            endDialog(this, 1);
            return 1;
        }
        return closeOnCancel(this, id);
    }
};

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

uint32_t askNewImageSize(WindowHandle owner)
{
    NewImageDialog d;
    const intptr_t r = runModalDialog(&d, 115, owner);
    return r > 0 ? static_cast<uint32_t>(r) : 0;
}

bool askCanvasSize(WindowHandle owner, int32_t currentW, int32_t currentH, CanvasSizeChoice& out)
{
    CanvasSizeDialog d;
    d.w0 = currentW;
    d.h0 = currentH;
    if (runModalDialog(&d, 119, owner) != 1) return false;
    out = d.choice;
    return true;
}

bool askScaleSize(WindowHandle owner, int32_t currentW, int32_t currentH, int32_t& width, int32_t& height)
{
    ScaleDialog d;
    d.w0 = currentW;
    d.h0 = currentH;
    if (runModalDialog(&d, 118, owner) != 1) return false;
    width = d.width;
    height = d.height;
    return true;
}

bool editGridSettings(WindowHandle owner)
{
    GridDialog d;
    return runModalDialog(&d, 114, owner) == 1;
}

void showVersionDialog(WindowHandle owner)
{
    VersionDialog d;
    runModalDialog(&d, 104, owner);
}
