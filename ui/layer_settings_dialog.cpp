/*
 * Builds the modal layer settings dialog from a table of controls, fills it from a Layer and
 * writes the fields back on OK. The shared state is one packed colour: sliders, number fields,
 * picker and palette report input by WM_COMMAND, and onCommand hands the resulting colour to show,
 * which refreshes the other controls. The picker and palette classes do their own mouse handling
 * and painting and reach the dialog through their parent window. Colours stored in the palette go
 * straight into the caller's array, so Cancel does not take them back.
 */
#include "ui/layer_settings_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/layer.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/ui_text.h"
#include "platform/window.h"
#include "toolkit/control_wrappers.h"
#include "toolkit/dialog_helpers.h"
#include "ui/colour_hsv.h"

namespace {
// Pixels between the square and the hue bar. The hue marker is drawn in this gap, and a press
// there starts no drag.
constexpr int kHueBarGap = 10;
constexpr int kMarkerHalf = 3;  // the 7 x 7 inverted square
constexpr int kMaxHue = 359;
// The position in this array is the role number: onInitDialog selects by layer.role() and commit
// stores the selected index, so the order is part of the data.
const char* const kRoleItems[] = {"ﾌﾚｰﾑ(ｺﾏ)", "背景", "表示しない"};

constexpr uint32_t kEditStyle = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// UDS_AUTOBUDDY pairs a spin control with the control created just before it, and UDS_SETBUDDYINT
// writes the number into that edit, which then reports EN_CHANGE like typed text.
constexpr uint32_t kSpinStyle =
    UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;

DialogControl text(const char* t, int x, int y, int cx)
{
    return DialogControl{"STATIC", t, -1, x, y, cx, 8, SS_LEFT, 0, false};
}
DialogControl field(int id, int x, int y, int cx)
{
    return DialogControl{"EDIT", "", id, x, y, cx, 12, kEditStyle, 0, false};
}
DialogControl spin(int id, int x, int y)
{
    return DialogControl{"msctls_updown32", "", id, x, y, 10, 12, kSpinStyle, 0, false};
}
// SS_NOTIFY matters here: a static control without it lets mouse messages fall through to the
// dialog, and the classes attached to these controls would get no clicks.
DialogControl drawn(int id, int x, int y, int cx, int cy)
{
    return DialogControl{"STATIC", "", id, x, y, cx, cy, SS_LEFT | SS_NOTIFY, 0, false};
}

// The order is the creation and tab order. Each spin row has to stay directly behind its field
// row, or the automatic pairing picks the wrong buddy.
const DialogControl kControls[] = {
    text("名前", 8, 9, 30),
    DialogControl{"EDIT", "", lsName, 52, 7, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, false},
    text("不透明度", 8, 27, 40),
    field(lsOpacity, 52, 25, 30),
    spin(lsOpacitySpin, 82, 25),
    text("ｱﾆﾒｰｼｮﾝ時の扱い", 100, 27, 60),
    DialogControl{"COMBOBOX", "", lsRole, 160, 25, 62, 60, CBS_DROPDOWNLIST | WS_TABSTOP, 0, false},
    DialogControl{"BUTTON", "線の色", -1, 4, 44, 222, 150, BS_GROUPBOX, 0, false},
    text("R", 10, 58, 8),
    drawn(lsRedBar, 20, 57, 100, 10),
    field(lsRedEdit, 124, 56, 26),
    spin(lsRedSpin, 150, 56),
    text("G", 10, 74, 8),
    drawn(lsGreenBar, 20, 73, 100, 10),
    field(lsGreenEdit, 124, 72, 26),
    spin(lsGreenSpin, 150, 72),
    text("B", 10, 90, 8),
    drawn(lsBlueBar, 20, 89, 100, 10),
    field(lsBlueEdit, 124, 88, 26),
    spin(lsBlueSpin, 150, 88),
    drawn(lsPreview, 166, 56, 54, 44),
    drawn(lsPicker, 10, 106, 110, 80),
    text("[ﾊﾟﾚｯﾄ] 右ｸﾘｯｸで色登録", 126, 106, 96),
    drawn(lsPalette, 126, 118, 96, 30),
    DialogControl{"BUTTON", "OK", IDOK, 110, 200, 54, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, false},
    DialogControl{"BUTTON", "ｷｬﾝｾﾙ", IDCANCEL, 170, 200, 54, 14, BS_PUSHBUTTON | WS_TABSTOP, 0, false},
};

}  // namespace

void registerLayerSettingsTemplate()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Static storage keeps the address handed to registerDialogTemplate valid after this function
    // returns.
    static DialogTemplate t;
    t.number = kLayerSettingsTemplate;
    t.caption = "レイヤ設定";
    t.cx = 230;
    t.cy = 220;
    t.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.controls = kControls;
    t.controlCount = static_cast<int>(sizeof kControls / sizeof kControls[0]);
    registerDialogTemplate(&t);
}

namespace {

// The command message of a drawn control to its dialog.
void notifyDialog(WindowHandle control, int code)
{
    if (WindowHandle parent = getParent(control))
        sendMessage(parent, WM_COMMAND, makeWParam(getDlgCtrlId(control), code),
                    reinterpret_cast<LParam>(control));
}

// Invalidates without erasing and paints before returning, so a control follows a drag without
// waiting for the message queue to run dry.
void repaintNow(WindowHandle w)
{
    invalidateRect(w, nullptr, false);
    updateWindow(w);
}

// One 8-bit part of a packed colour: 0x336699 with shift 8 gives 0x66, that is 102.
int channel(uint32_t rgb, int shift)
{
    return static_cast<int>((rgb >> shift) & 255);
}

class LayerSettingsDialog : public DialogObject {
public:
    LayerSettingsDialog(Layer& l, uint32_t* p) : layer(l), palette(p) {}
    Layer& layer;
    uint32_t* palette;
    // The colour being edited as 0xRRGGBB, with the top byte masked off; the layer keeps its old
    // one until commit.
    uint32_t colour = 0;
    ValueBar bars[3];
    ColourSwatch preview;
    HsvPicker picker;
    PaletteCells cells;
    ComboBox role;
    // True while show writes into the controls, so that onCommand can tell its own edits from the
    // user's.
    bool syncing = false;

    // Bit positions of red, green and blue. The index doubles as the offset from lsRedBar,
    // lsRedEdit and lsRedSpin, so each of those id groups must stay consecutive and in this order.
    static constexpr int kShifts[3] = {16, 8, 0};

    int onInitDialog(LResult* result) override
    {
        setDlgItemText(hwnd, lsName, sjisToUi(layer.name).c_str());
        setSpinRange(hwnd, lsOpacitySpin, 0, 100);
        setDlgItemInt(hwnd, lsOpacity, opacityToPercent(layer.opacity), false);
        attachToControl(&role, hwnd, lsRole);
        for (const char* item : kRoleItems) role.addString(localisedText(item));
        role.select(std::clamp(layer.role(), 0, 2));
        colour = layer.colour & 0xffffff;
        for (int i = 0; i < 3; ++i) {
            bars[i].attachValueBar(hwnd, lsRedBar + i, 0, 255, channel(colour, kShifts[i]), false);
            setSpinRange(hwnd, lsRedSpin + i, 0, 255);
        }
        preview.attachSwatch(hwnd, lsPreview, colour);
        picker.attachPicker(hwnd, lsPicker);
        cells.attachCells(hwnd, lsPalette, palette);
        // The attach calls above give the sliders and the swatch their start values; this call
        // also fills the three number fields and places the picker's markers.
        show(colour, -1, true);
        *result = 1;
        return 1;
    }

    // Puts the colour into every control except the one it came from (−1 none); the picker keeps its
    // own position when it was the source.
    void show(uint32_t rgb, int source, bool movePicker)
    {
        // Setting an edit's text sends EN_CHANGE into onCommand before the call returns; the flag
        // keeps those echoes from being handled as typing.
        syncing = true;
        colour = rgb & 0xffffff;
        for (int i = 0; i < 3; ++i) {
            const int v = channel(colour, kShifts[i]);
            // The source control is skipped so that, for instance, text being typed is not
            // rewritten under the caret. The picker's and palette's ids match neither group, so
            // then all three channels are refreshed.
            if (source != lsRedBar + i) bars[i].setValue(v, true);
            if (source != lsRedEdit + i) setDlgItemInt(hwnd, lsRedEdit + i, v, false);
        }
        preview.setColour(colour);
        // A grey has no hue of its own, so sending the picker's colour back through RGB could make
        // its hue jump. The picker therefore passes false when it is the source.
        if (movePicker) picker.setRgb(colour);
        syncing = false;
    }

    // Returns the colour with one channel replaced and the others kept. With 0x102030, i = 1 and v
    // = 300, v is clamped to 255 and the result is 0x10FF30.
    uint32_t withChannel(int i, int v) const
    {
        const int s = kShifts[i];
        return (colour & ~(0xffu << s)) | (static_cast<uint32_t>(std::clamp(v, 0, 255)) << s);
    }

    int onCommand(int id, int code, WindowHandle) override
    {
        if (id >= lsRedBar && id <= lsBlueBar) {
            show(withChannel(id - lsRedBar, bars[id - lsRedBar].value), id, true);
            return 1;
        }
        if (id >= lsRedEdit && id <= lsBlueEdit) {
            // Other edit notifications, such as focus changes, are swallowed here as handled.
            if (code != EN_CHANGE || syncing) return 1;
            const int i = id - lsRedEdit;
            bool ok = false;
            const int v = std::clamp(getDlgItemInt(hwnd, id, &ok, false), 0, 255);
            // Without a readable number the colour stays as it is. An unchanged value is dropped
            // too, so it does not move the picker; a typed 300 counts as 255.
            if (ok && v != channel(colour, kShifts[i])) show(withChannel(i, v), id, true);
            return 1;
        }
        switch (id) {
            case lsPicker:
                show(picker.rgb(), id, false);
                return 1;
            case lsPalette:
                // The message carries just the code; the cell index is read from the control,
                // where it is -1 until a cell has been hit.
                if (cells.clicked < 0) return 1;
                if (code == PaletteCells::kPickCode)
                    show(palette[cells.clicked] & 0xffffff, id, true);
                else if (code == PaletteCells::kStoreCode) {
                    palette[cells.clicked] = colour;
                    repaintNow(cells.hwnd);
                }
                return 1;
            case IDOK:
                // The fields are read from the live window, so this has to come before endDialog.
                // The result 1 is what editLayerSettings takes as confirmed.
                commit();
                endDialog(this, 1);
                return 1;
            case IDCANCEL:
                endDialog(this, 0);
                return 1;
            default:
                return 0;
        }
    }

    // Takes the name back to the layer's encoding within LayerNameSize and the percentage back to
    // the layer's opacity scale. A negative list selection is stored as role 0.
    void commit()
    {
        layer.setName(getTextFieldSjis(hwnd, lsName, LayerNameSize).c_str());
        layer.opacity = static_cast<uint8_t>(percentToOpacity(getIntField(hwnd, lsOpacity, false, 0, 100)));
        layer.colour = colour;
        layer.setRole(std::clamp(role.selection(), 0, 2));
    }
};
}  // namespace

// ---------------------------------------------------------------------------------------------------
// HSV picker

bool HsvPicker::attachPicker(WindowHandle dialog, int id)
{
    return attachToControl(this, dialog, id);
}

// The edge of the saturation/value square: a 180 x 130 client area gives 130, with the hue bar
// from x = 140. The minimum of 2 keeps the divisions by side - 1 defined.
int HsvPicker::side() const
{
    WinRect c;
    getClientRect(hwnd, &c);
    return std::max(2, std::min(c.height(), c.width()));
}

// Sends nothing to the parent, unlike pick, so show can call it without starting another round.
void HsvPicker::setRgb(uint32_t rgb)
{
    const Hsv h = rgbToHsv(rgb);
    hue = h.h;
    saturation = h.s;
    value = h.v;
    repaintNow(hwnd);
}

uint32_t HsvPicker::rgb() const
{
    return hsvToRgb(hue, saturation, value);
}

// Turns a position into hue, or into saturation and value, then repaints and tells the dialog.
// Clamping holds the value at the edge when a drag leaves the control. With a side of 101, the
// point (50, 50) gives saturation 127 and value 128 in the square, or hue 179 in the bar.
void HsvPicker::pick(int x, int y)
{
    const int s = side();
    y = std::clamp(y, 0, s - 1);
    if (inBar_) {
        hue = std::clamp(y * kMaxHue / (s - 1), 0, kMaxHue);
    } else {
        x = std::clamp(x, 0, s - 1);
        saturation = x * 255 / (s - 1);
        value = 255 - y * 255 / (s - 1);
    }
    repaintNow(hwnd);
    WindowHandle parent = getParent(hwnd);
    if (parent)
        sendMessage(parent, WM_COMMAND, makeWParam(getDlgCtrlId(hwnd), 0), reinterpret_cast<LParam>(hwnd));
}

// The area under the press fixes inBar_ for the whole drag, so sliding from the square across the
// bar keeps changing saturation and value.
int HsvPicker::onLButtonDown(unsigned, int x, int y)
{
    const int s = side();
    if (x < s)
        inBar_ = false;
    else if (x >= s + kHueBarGap)
        inBar_ = true;
    else
        return 1;
    dragging = true;
    setCapture(hwnd);
    pick(x, y);
    return 1;
}

int HsvPicker::onMouseMove(unsigned, int x, int y)
{
    // Under capture the pointer can be left of or above the control; the casts restore the sign,
    // so a word of 65531 reads as -5.
    if (dragging) pick(static_cast<int16_t>(x), static_cast<int16_t>(y));
    return 1;
}

int HsvPicker::onLButtonUp(unsigned, int, int)
{
    if (dragging) {
        dragging = false;
        releaseCapture();
    }
    return 1;
}

// Composes the picture in a memory surface and copies it in one step, so no half-drawn state
// shows. If the surface cannot be had nothing is drawn, but endPaint still closes the paint cycle.
int HsvPicker::onPaint()
{
    PaintStruct ps;
    SurfaceHandle dc = beginPaint(hwnd, &ps);
    WinRect c;
    getClientRect(hwnd, &c);
    const int s = side();
    SurfaceHandle m = createMemorySurface(c.width(), c.height());
    const int w = c.width(), h = c.height();
    if (m) {
        surfaceFillRect(m, c, getSysColour(COLOR_BTNFACE));
        std::vector<uint32_t> row(static_cast<size_t>(std::max(1, w)));
        for (int y = 0; y < s && y < h; ++y) {
            const int v = 255 - y * 255 / (s - 1);
            // The same mapping as in pick: saturation grows to the right and value falls
            // downwards.
            for (int x = 0; x < s && x < w; ++x) row[size_t(x)] = hsvToRgb(hue, x * 255 / (s - 1), v);
            const uint32_t barColour = hsvToRgb(y * kMaxHue / (s - 1), 255, 255);
            for (int x = s + kHueBarGap; x < w; ++x) row[size_t(x)] = barColour;
            // Square and bar are copied separately because the gap's entries in row stay 0;
            // copying the full row would paint the gap black over the face colour.
            memorySurfacePut(m, 0, y, std::min(s, w), 1, row.data(), w);
            if (s + kHueBarGap < w)
                memorySurfacePut(m, s + kHueBarGap, y, w - s - kHueBarGap, 1, row.data() + s + kHueBarGap, w);
        }
        // The hue marker: a small triangle pointing at the hue row from the gap.
        const int hy = hue * (s - 1) / kMaxHue;
        // Four vertical strokes, growing from hy..hy + 1 next to the bar to hy - 3..hy + 4 at the
        // far end.
        for (int i = 0; i < 4; ++i)
            surfaceLine(m, s + kHueBarGap - 1 - i, hy - i, s + kHueBarGap - 1 - i, hy + i + 1, 0);
        // The reverse of pick: with a side of 101, saturation and value of 255 put the marker at
        // (100, 0), the top right corner.
        const int mx = saturation * (s - 1) / 255, my = (255 - value) * (s - 1) / 255;
        surfaceInvertRect(
            m, WinRect{mx - kMarkerHalf, my - kMarkerHalf, mx + kMarkerHalf + 1, my + kMarkerHalf + 1});
        surfaceBlit(dc, 0, 0, c.width(), c.height(), m, 0, 0);
    }
    if (m) deleteMemorySurface(m);
    endPaint(hwnd, &ps);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Palette cells

bool PaletteCells::attachCells(WindowHandle dialog, int id, uint32_t* palette)
{
    // Set before attaching, so a paint that follows at once finds the colours. The array is shared
    // with the dialog, not copied.
    colours = palette;
    return attachToControl(this, dialog, id);
}

int PaletteCells::cellAt(int x, int y) const
{
    WinRect c;
    getClientRect(hwnd, &c);
    // Controls smaller than the grid give -1, which also keeps the widths and heights below from
    // being zero divisors.
    if (x < 0 || y < 0 || c.width() < kColumns || c.height() < kRows) return -1;
    // In a 160 x 40 control the point (45, 25) is column 2, row 1, hence cell 10.
    const int col = x * kColumns / c.width(), row = y * kRows / c.height();
    if (col >= kColumns || row >= kRows) return -1;
    return row * kColumns + col;
}

int PaletteCells::onLButtonDown(unsigned, int x, int y)
{
    // Stored before notifying, because the dialog reads clicked while the message is being sent. A
    // miss leaves -1 and sends nothing.
    clicked = cellAt(x, y);
    if (clicked >= 0) notifyDialog(hwnd, kPickCode);
    return 1;
}

int PaletteCells::onRButtonDown(unsigned, int x, int y)
{
    clicked = cellAt(x, y);
    if (clicked >= 0) notifyDialog(hwnd, kStoreCode);
    return 1;
}

int PaletteCells::onPaint()
{
    PaintStruct ps;
    SurfaceHandle dc = beginPaint(hwnd, &ps);
    WinRect c;
    getClientRect(hwnd, &c);
    // Each cell is framed in black with a gap of the dialog's face around it, so that cells of the
    // same colour (black ones too) stay apart.
    surfaceFillRect(dc, c, getSysColour(COLOR_BTNFACE));
    for (int i = 0; colours && i < kColumns * kRows; ++i) {
        const int col = i % kColumns, row = i / kColumns;
        // Both edges come from the grid position, so neighbours share an edge and rounding leaves
        // no strip: at width 100 the edges run 0, 12, 25, 37, 50.
        const WinRect r{col * c.width() / kColumns, row * c.height() / kRows,
                        (col + 1) * c.width() / kColumns, (row + 1) * c.height() / kRows};
        const WinRect frame{r.left + kCellGap, r.top + kCellGap, r.right - kCellGap, r.bottom - kCellGap};
        surfaceFrameRect(dc, frame, 0x000000);
        surfaceFillRect(dc, WinRect{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1},
                        colours[i] & 0xffffff);
    }
    endPaint(hwnd, &ps);
    return 1;
}

bool editLayerSettings(WindowHandle owner, Layer& layer, uint32_t* palette)
{
    registerLayerSettingsTemplate();
    // The object and its attached controls live on this stack frame, which lasts as long as the
    // modal loop.
    LayerSettingsDialog dialog(layer, palette);
    return runModalDialog(&dialog, kLayerSettingsTemplate, owner) == 1;
}
