/*
 * Builds a small dialog that mirrors the document size, the view's zoom and angle and the ruler in
 * use, and sends the user's changes back to the view and the ruler variable. The links given at
 * creation are the sole connection to the rest of the program, and each pointer is tested before
 * use, so a missing one disables its part. Changes made elsewhere appear when one of the show
 * methods or refreshInfo() is called.
 */
#include "ui/info_window.h"

#include <cstdio>
#include <string>

#include "core/document.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "toolkit/dialog_helpers.h"

namespace {

constexpr int kRulerNames = 20061;  // "OFF/平行線/..." split at '/'
constexpr int kPressSetValue = 1;   // value bar notification: a press has just set the value
constexpr unsigned kActivateInactive = 0;

constexpr uint32_t kPaletteStyle = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const DialogControl kControls[] = {
    {"STATIC", " ", infoSizeText, 4, 4, 145, 9, SS_LEFT, 0, false},
    {"STATIC", "倍率", -1, 4, 18, 22, 9, SS_LEFT, 0, false},
    {"STATIC", "", infoZoomBar, 28, 17, 100, 11, SS_LEFT, 0, false},
    {"BUTTON", "-", infoZoomReset, 132, 17, 16, 11, BS_PUSHBUTTON, 0, false},
    {"STATIC", "回転", -1, 4, 33, 22, 9, SS_LEFT, 0, false},
    {"STATIC", "", infoAngleBar, 28, 32, 100, 11, SS_LEFT, 0, false},
    {"BUTTON", "-", infoAngleReset, 132, 32, 16, 11, BS_PUSHBUTTON, 0, false},
    {"STATIC", "定規", -1, 4, 50, 22, 9, SS_LEFT, 0, false},
    {"COMBOBOX", "", infoRulerList, 28, 48, 80, 90, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, false},
};

constexpr int kInfoFontPoints = 8;
const DialogTemplate kTemplate{infoTemplate,
                               "ｲﾝﾌｫﾒｰｼｮﾝ",
                               0,
                               0,
                               153,
                               68,
                               kPaletteStyle,
                               0,
                               kUiFontFace,
                               kInfoFontPoints,
                               kControls,
                               int(sizeof kControls / sizeof kControls[0])};

void fillRulerList(ComboBox& list)
{
    const std::string names = loadString(kRulerNames);
    size_t from = 0;
    while (from < names.size()) {
        const size_t slash = names.find('/', from);
        const size_t end = slash == std::string::npos ? names.size() : slash;
        // Empty parts add no entry, so "A//B" gives two. The entry's index is used directly as the
        // ruler type, so the order of the names in the string must match the type values.
        if (end > from) list.addString(names.substr(from, end - from).c_str());
        from = end + 1;
    }
}

}  // namespace

bool InfoWindow::create(WindowHandle owner, const InfoWindowLinks& links)
{
    links_ = links;
    // The template has to be registered first, because the dialog is created by its number.
    registerDialogTemplate(&kTemplate);
    if (!createModelessDialog(this, infoTemplate, owner)) return false;
    if (!zoomBar_.attachValueBar(hwnd, infoZoomBar, kMinZoomPercent, kMaxZoomPercent, 100, false) ||
        !angleBar_.attachValueBar(hwnd, infoAngleBar, -180, 180, 0, false) ||
        !attachToControl(&zoomReset_, hwnd, infoZoomReset) ||
        !attachToControl(&angleReset_, hwnd, infoAngleReset) ||
        !attachToControl(&rulerList_, hwnd, infoRulerList))
        return false;
    fillRulerList(rulerList_);
    rulerList_.select(0);
    // Creation also resets the ruler in use, to match the first entry just selected; refreshInfo()
    // then reads this value back.
    if (links_.rulerType) *links_.rulerType = 0;
    refreshInfo();
    return true;
}

void InfoWindow::refreshInfo()
{
    if (!hwnd) return;
    if (links_.document) {
        // Two 32-bit numbers with signs, the separators and the final zero need at most 27 bytes.
        char text[48];
        std::snprintf(text, sizeof text, " %d x %d", int(links_.document->width),
                      int(links_.document->height));
        setDlgItemText(hwnd, infoSizeText, text);
    }
    showZoom();
    showAngle();
    showRuler();
}

void InfoWindow::showRuler()
{
    // A ruler chosen elsewhere (the line-art menu's) leaves the list without a selection.
    if (!hwnd || !links_.rulerType) return;
    const int32_t type = *links_.rulerType;
    // A type outside the list, such as 5 with four entries, becomes -1, which clears the
    // selection.
    const int shown = type >= 0 && type < rulerList_.count() ? int(type) : -1;
    // The list is touched only on a difference. Selecting from code sends no CBN_SELCHANGE, so
    // this does not write back to the ruler type.
    if (rulerList_.selection() != shown) rulerList_.select(shown);
}

void InfoWindow::showZoom()
{
    if (hwnd && links_.view) zoomBar_.setValue(links_.view->zoomPercent(), true);
}

void InfoWindow::showAngle()
{
    if (hwnd && links_.view) angleBar_.setValue(links_.view->angleDegrees(), true);
}

int InfoWindow::onCommand(int id, int code, WindowHandle)
{
    CanvasView* view = links_.view;
    switch (id) {
        case infoZoomBar:
            if (view) view->setZoom(zoomBar_.value);
            return 1;
        case infoAngleBar:
            if (!view) return 1;
            // The recentring comes before the new angle, and only with the notification of a
            // press, so the later steps of a drag do not repeat it.
            if (code == kPressSetValue) view->recentre();
            // The second argument is true only when the bar's dragState is 0, which lets the view
            // tell a drag's intermediate angles from a settled one.
            view->setAngle(angleBar_.value, angleBar_.dragState == 0);
            return 1;
        case infoZoomReset:
            // Buttons can send other notifications under the same identifier, so the code is
            // checked as well.
            if (view && code == BN_CLICKED) view->setZoom(100);
            return 1;
        case infoAngleReset:
            if (view && code == BN_CLICKED) view->resetRotation();
            return 1;
        case infoRulerList:
            if (code == CBN_SELCHANGE && links_.rulerType) {
                const int i = rulerList_.selection();
                // An index of -1 means no selection and must not be stored as a ruler type.
                if (i >= 0) *links_.rulerType = i;
            }
            return 1;
        default:
            return 0;
    }
}

int InfoWindow::onClose()
{
    // The window neither hides nor destroys itself; that is left to the owner's callback.
    if (links_.closeRequested) links_.closeRequested();
    return 1;
}

int InfoWindow::onActivate(unsigned state, WindowHandle, bool)
{
    // Activation by mouse and by other means both count, as each has a nonzero state.
    if (state != kActivateInactive && links_.activated) links_.activated();
    return 0;
}
