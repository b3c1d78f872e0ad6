/*
 * Builds the text dialog from a control table, copies the settings into its controls, and
 * afterwards writes control changes straight back to the settings and the text tool. create()
 * fills the window while ready is false, so that field notifications raised by the filling are
 * ignored. Later ones arrive in onCommand, which stores the new value and then asks AreaTools for
 * a preview if the preview flag is set. Typing goes through a timer instead, so a quick run of
 * keys costs one preview. Closing finishes the text and only hides the window, which show() can
 * bring back.
 */
#include "ui/text_dialog.h"

#include <cstring>
#include <string>

#include "canvas/area_tools.h"
#include "canvas/canvas_input.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/font_mapping.h"
#include "platform/vertical_fonts.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/control_wrappers.h"
#include "toolkit/dialog_helpers.h"

namespace {

// ES_WANTRETURN makes Enter start a new line in the box; without it the key would press the
// default button, which draws the text. ES_NOHIDESEL keeps the selection visible while another
// control has the focus.
constexpr uint32_t kTextBoxStyle = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                                   ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP;
// ES_NUMBER would block the minus sign that the two spacing fields need.
constexpr uint32_t kNumberStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// UDS_AUTOBUDDY ties a spin to the control created just before it, so in kControls a spin must
// directly follow its number field. UDS_SETBUDDYINT writes the position into that field, and
// UDS_NOTHOUSANDS keeps 1000 free of a separator so that it can be read back as a number.
constexpr uint32_t kSpinStyle =
    UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
constexpr uint32_t kCheckStyle = BS_AUTOCHECKBOX | WS_TABSTOP;

// The numeric fields with their spins and ranges.
struct NumberField {
    // low and high bound the spin only; a number typed into the field is stored as it is.
    int edit, spin, low, high;
};
constexpr NumberField kSizeField{textDlgSize, textDlgSizeSpin, 1, 1000};
constexpr NumberField kCharSpaceField{textDlgCharSpace, textDlgCharSpaceSpin, -500, 1000};
constexpr NumberField kLineSpaceField{textDlgLineSpace, textDlgLineSpaceSpin, -500, 1000};

// The style check boxes: their Flag bit and whether the font must be made anew.
struct StyleBox {
    int id;
    int32_t bit;
    bool newFont;
};
constexpr StyleBox kStyleBoxes[] = {
    {textDlgBold, kTextBold, true},          {textDlgItalic, kTextItalic, true},
    {textDlgVertical, kTextVertical, false}, {textDlgAntialias, kTextAntialias, false},
    {textDlgPreview, kTextPreview, true},
};

DialogControl label(const char* text, int x, int y, int cx)
{
    return DialogControl{"STATIC", text, -1, x, y, cx, 8, SS_LEFT, 0, false};
}
DialogControl number(int id, int x, int y)
{
    return DialogControl{"EDIT", "", id, x, y, 30, 12, kNumberStyle, 0, false};
}
DialogControl spin(int id, int x, int y)
{
    return DialogControl{"msctls_updown32", "", id, x, y, 10, 12, kSpinStyle, 0, false};
}
DialogControl check(const char* text, int id, int x, int y, int cx)
{
    return DialogControl{"BUTTON", text, id, x, y, cx, 10, kCheckStyle, 0, false};
}

const DialogControl kControls[] = {
    DialogControl{"EDIT", "", textDlgText, 4, 4, 187, 50, kTextBoxStyle, 0, false},
    label("ﾌｫﾝﾄ名", 4, 62, 30),
    DialogControl{"COMBOBOX", "", textDlgFont, 36, 60, 155, 120,
                  CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 0, false},
    label("ｻｲｽﾞ", 4, 78, 22),
    number(textDlgSize, 26, 76),
    spin(textDlgSizeSpin, 56, 76),
    label("字間", 70, 78, 18),
    number(textDlgCharSpace, 88, 76),
    spin(textDlgCharSpaceSpin, 118, 76),
    label("行間", 132, 78, 18),
    number(textDlgLineSpace, 150, 76),
    spin(textDlgLineSpaceSpin, 180, 76),
    check("太字", textDlgBold, 4, 94, 34),
    check("斜体", textDlgItalic, 42, 94, 34),
    check("縦書き", textDlgVertical, 80, 94, 44),
    check("ｱﾝﾁｴｲﾘｱｽ", textDlgAntialias, 128, 94, 60),
    check("プレビュー", textDlgPreview, 4, 110, 60),
    DialogControl{"BUTTON", "描画", textDlgDraw, 84, 107, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, false},
    DialogControl{"BUTTON", "ｷｬﾝｾﾙ", textDlgCancel, 139, 107, 52, 14, BS_PUSHBUTTON | WS_TABSTOP, 0, false},
};

void setNumber(WindowHandle dlg, const NumberField& f, int value)
{
    setDlgItemInt(dlg, f.edit, value, true);
    setSpinRange(dlg, f.spin, f.low, f.high);
}

}  // namespace

void registerTextDialogTemplate()
{
    // Built on the first call and kept until the program ends, so the pointer handed over stays
    // valid. Later calls pass the same pointer again.
    static const DialogTemplate tmpl = [] {
        constexpr int kTextDialogFontPoints = 9;
        DialogTemplate t;
        t.number = kTextDialogTemplate;
        t.caption = "テキスト";
        t.cx = 195;
        t.cy = 125;
        // Without WS_VISIBLE the window stays hidden until show().
        t.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        t.fontFace = kUiFontFace;
        t.fontPoints = kTextDialogFontPoints;
        t.controls = kControls;
        t.controlCount = int(sizeof kControls / sizeof kControls[0]);
        return t;
    }();
    registerDialogTemplate(&tmpl);
}

TextDialog::TextDialog(AppSettings& settings, AreaTools& tools, CanvasInput& input)
    : settings_(settings), tools_(tools), input_(input)
{
}

bool TextDialog::create(WindowHandle owner)
{
    showing = ready = timerRunning = false;
    owner_ = owner;
    registerTextDialogTemplate();
    // On failure ready stays false and the controls are not touched.
    if (!createModelessDialog(this, kTextDialogTemplate, owner)) return false;
    fill();
    ready = true;
    return true;
}

void TextDialog::fillFontList()
{
    ComboBox fonts;
    if (!attachToControl(&fonts, hwnd, textDlgFont)) return;
    // Each item carries 1 as its data, which onCommand copies to CharSet when the font is picked.
    for (const std::string& name : withVerticalVariants(fontListNames())) fonts.addWithData(name.c_str(), 1);
    // The saved name keeps its value until the user picks a font, even when it is not listed.
    const int i = fonts.findExact(settings_.FontName);
    // The list is sorted, so the index is looked up only after all names are in. The fallback to
    // the first entry changes the display but not FontName.
    fonts.select(i >= 0 ? i : 0);
    detachFromControl(&fonts);
}

void TextDialog::fill()
{
    fillFontList();
    setNumber(hwnd, kSizeField, settings_.FontSize);
    setNumber(hwnd, kCharSpaceField, settings_.CharSpace);
    setNumber(hwnd, kLineSpaceField, settings_.LineSpace);
    for (const StyleBox& b : kStyleBoxes)
        checkDlgButton(hwnd, b.id, (settings_.Flag & b.bit) ? BST_CHECKED : BST_UNCHECKED);
    // Brings the tool's text in line with the box from the start, before any edit.
    tools_.setText(getTextFieldSjis(hwnd, textDlgText, AreaTools::kTextCapacity));
}

void TextDialog::show()
{
    WindowHandle box = getDlgItem(hwnd, textDlgText);
    setFocus(box);
    // The range 0 to -1 selects everything, so the first key typed replaces the previous text.
    sendDlgItemMessage(hwnd, textDlgText, EM_SETSEL, 0, -1);
    showWindow(hwnd, SW_SHOWNORMAL);
    // Showing activates the dialog, which can move the focus, so the box is given it again.
    setFocus(box);
    // With accelerators on, keys meant for the text could run commands instead. close() turns them
    // back on, so the two calls must stay paired.
    enableAccelerators(false);
    showing = ready = true;
}

void TextDialog::close(bool draw)
{
    // Stopped before the text is finished, since a timer left running would ask for another
    // preview afterwards.
    if (timerRunning) killTimer(hwnd, kPreviewTimer);
    timerRunning = false;
    tools_.finishText(draw);
    input_.endTextPlacement();
    showing = false;
    // Hidden, not destroyed: the controls keep their contents for the next show().
    showWindow(hwnd, SW_HIDE);
    enableAccelerators(true);
    if (owner_) setForegroundWindow(owner_);
}

// newFont is true for changes that need the font made anew, such as size or bold, and false for
// spacing.
void TextDialog::refreshPreview(bool newFont)
{
    if (settings_.Flag & kTextPreview) tools_.previewText(newFont);
}

void TextDialog::textChanged()
{
    // Passed on even with the preview off, so that drawing uses the latest text.
    tools_.setText(getTextFieldSjis(hwnd, textDlgText, AreaTools::kTextCapacity));
    if (!(settings_.Flag & kTextPreview)) return;
    lastEdit = getTickCount();
    // A running timer is left alone; only lastEdit moves forward. If setTimer fails, timerRunning
    // stays false and the next edit tries again.
    if (!timerRunning) timerRunning = setTimer(hwnd, kPreviewTimer, kPreviewTickMs);
}

// Flag is updated before any preview call because refreshPreview tests it. Unchecking the preview
// box clears kTextPreview, so refreshPreview would then do nothing and the old preview would
// remain; that box therefore calls previewText directly.
void TextDialog::styleClicked(int id, int32_t bit, bool newFont)
{
    if (isDlgButtonChecked(hwnd, id) == BST_CHECKED)
        settings_.Flag |= bit;
    else
        settings_.Flag &= ~bit;
    // The preview box itself removes the old preview and, when on, draws a new one.
    if (bit == kTextPreview)
        tools_.previewText(true);
    else
        refreshPreview(newFont);
}

// Returns 1 for a notification handled here and 0 for one left to the caller. Button clicks are
// taken before the ready test, field changes after it.
int TextDialog::onCommand(int id, int code, WindowHandle)
{
    if (code == BN_CLICKED) {
        if (id == textDlgDraw || id == textDlgCancel) {
            close(id == textDlgDraw);
            return 1;
        }
        for (const StyleBox& b : kStyleBoxes) {
            if (b.id != id) continue;
            styleClicked(b.id, b.bit, b.newFont);
            return 1;
        }
    }
    // Setting a field's text raises EN_CHANGE as well. Without this test, fill() would write
    // values back and start previews before all controls are loaded.
    if (!ready) return 0;
    bool ok = false;
    switch (id) {
        case textDlgSize:
            if (code != EN_CHANGE) return 0;
            // Not clamped: an unreadable field gives 0, which the text renderer takes as 1.
            settings_.FontSize = getDlgItemInt(hwnd, id, &ok, false);
            refreshPreview(true);
            return 1;
        case textDlgCharSpace:
        case textDlgLineSpace:
            // Both spacings share this code and id picks the setting that is written. The read is
            // signed, as the fields go down to -500.
            if (code != EN_CHANGE) return 0;
            (id == textDlgCharSpace ? settings_.CharSpace : settings_.LineSpace) =
                getDlgItemInt(hwnd, id, &ok, true);
            refreshPreview(false);
            return 1;
        case textDlgText:
            if (code != EN_CHANGE) return 0;
            textChanged();
            return 1;
        case textDlgFont: {
            if (code != CBN_SELCHANGE) return 0;
            const std::string name = getTextField(hwnd, textDlgFont, sizeof settings_.FontName);
            // Clearing the whole array first removes the tail of a longer old name and leaves
            // zeros after the new one. The copy relies on getTextField keeping the name within the
            // size passed to it.
            std::memset(settings_.FontName, 0, sizeof settings_.FontName);
            std::memcpy(settings_.FontName, name.data(), name.size());
            ComboBox fonts;
            if (attachToControl(&fonts, hwnd, textDlgFont)) {
                settings_.CharSet = int32_t(fonts.itemData(fonts.selection()));
                // The wrapper is a local object on a control the dialog owns, so it lets go before
                // leaving scope.
                detachFromControl(&fonts);
            }
            refreshPreview(true);
            return 1;
        }
        default:
            return 0;
    }
}

// Previews once typing has paused for more than 40 ms. With keys at 0 and 30 ms and ticks every 20
// ms, the tick at 60 sees 30 and waits; the tick at 80 sees 50, stops the timer and previews.
int TextDialog::onTimer(uintptr_t id)
{
    if (id != kPreviewTimer) return 0;
    if (getTickCount() - lastEdit > kPreviewPauseMs) {
        killTimer(hwnd, kPreviewTimer);
        timerRunning = false;
        // The font is unchanged by typing, hence false.
        tools_.previewText(false);
    }
    return 1;
}

int TextDialog::onClose()
{
    // Closing the window counts as cancel: the text is taken away and the dialog stays available.
    close(false);
    return 1;
}
