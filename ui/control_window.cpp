/*
 * Runs the brush and tool panel as a view over the shared model: the working brush, the input
 * state, the view and the settings flags. create() builds the dialog, and onInitDialog() adds the
 * toolbars, places the controls in pixels and fills them. Clicks arrive in onCommand(), which
 * sorts them by id range and either changes the model directly or hands the work to the shell.
 * showBrush() carries the working brush back to the controls, with filling_ set so that the
 * resulting notifications are not taken for user input.
 */
#include "ui/control_window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas_input.h"
#include "canvas/canvas_view.h"
#include "core/document.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/brush_state.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/ui_text.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/dialog_helpers.h"
#include "ui/toolbar_art.h"

// Indexed by button position, giving the tool number. onCommand() reads it forwards,
// setToolButton() searches it backwards, and buildToolbars() uses it to pick each tip, so
// reordering it moves all three together.
const int kToolOfButton[kToolButtonCount] = {toolPen,       toolEraser,    toolDotLine,
                                             toolText,      toolImageMove, toolAreaMove,
                                             toolAreaErase, toolTrimming,  toolCanvasRotation};

namespace {
constexpr int kCommandStrings = 20003, kToolStrings = 20049, kDrawTypeStrings = 20002,
              kSmoothingTypes = 20064;
// The combo holds "Default" followed by the levels 0..25, 27 items in all. The brush stores the
// item index, not the level: 0 is "Default", 1 is level 0 and 26 is level 25.
constexpr int kSmoothingLevels = 26;
constexpr int kBarIconSide = 15, kDrawTypeIconSide = 12;  // the image strips of the three bars
const char* const kSmoothingTypeFallback[] = {"適用/強", "適用/中", "適用/弱"};

// One value bar of the working brush: its control, caption, range and whether it shows tenths.
struct BrushValueBarRow {
    int id;
    const char* label;
    int min, max;
    bool tenths;
};
// The position in this table is also the index into sliders. Apart from the size, which is kept in
// 16 bits, the values are stored in 8 bits by setSliderValue(), so a maximum above 255 would wrap
// there.
const BrushValueBarRow kSliders[6] = {
    {ctlSize, "ｻｲｽﾞ", 5, 1000, true},        {ctlDensity, "濃度", 1, 255, false},
    {ctlMinSize, "最小ｻｲｽﾞ", 0, 100, false}, {ctlMinDensity, "最小濃度", 0, 100, false},
    {ctlInterval, "間隔", 1, 100, false},    {ctlPressure, "筆圧", 0, 100, false},
};

// Without SS_NOTIFY a static control sends its parent no clicks.
constexpr uint32_t kBar = SS_LEFT | SS_NOTIFY;
// The captions take 1600..1607. They need ids of their own because onInitDialog() finds every
// control by id when it places it.
constexpr int kLabelFirst = 1600;

// The controls in pixels below the three toolbars (the template only creates them: its dialog units
// follow the platform font, the panel's geometry does not).
struct Place {
    const char* className;
    const char* text;
    int id;
    int x, y, w, h;
    uint32_t style;
};
constexpr uint32_t kCombo = CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr uint32_t kCheck = BS_AUTOCHECKBOX;
// The y values count from the bottom of the toolbars; onInitDialog() adds that offset. Each entry
// becomes a template control in registerTemplate() and is moved by the same id later, so a new row
// here needs no other placement code.
const Place kLayout[] = {
    {"STATIC", "", ctlBrushList, 2, 2, 204, 60, SS_LEFT | SS_NOTIFY},
    {"SCROLLBAR", "", ctlBrushScroll, 2, 62, 204, 14, SBS_HORZ},
    {"STATIC", "ｻｲｽﾞ", kLabelFirst + 0, 4, 81, 52, 14, SS_LEFT},
    {"STATIC", "", ctlSize, 58, 80, 146, 14, kBar},
    {"STATIC", "濃度", kLabelFirst + 1, 4, 97, 52, 14, SS_LEFT},
    {"STATIC", "", ctlDensity, 58, 96, 128, 14, kBar},
    {"BUTTON", "", ctlCollapse, 188, 96, 16, 14, BS_OWNERDRAW},
    {"STATIC", "最小ｻｲｽﾞ", kLabelFirst + 2, 4, 115, 52, 14, SS_LEFT},
    {"STATIC", "", ctlMinSize, 58, 114, 146, 14, kBar},
    {"STATIC", "最小濃度", kLabelFirst + 3, 4, 131, 52, 14, SS_LEFT},
    {"STATIC", "", ctlMinDensity, 58, 130, 146, 14, kBar},
    {"STATIC", "間隔", kLabelFirst + 4, 4, 147, 52, 14, SS_LEFT},
    {"STATIC", "", ctlInterval, 58, 146, 146, 14, kBar},
    {"STATIC", "筆圧", kLabelFirst + 5, 4, 163, 52, 14, SS_LEFT},
    {"STATIC", "", ctlPressure, 58, 162, 146, 14, kBar},
    {"STATIC", "補正", kLabelFirst + 6, 4, 182, 52, 14, SS_LEFT},
    {"COMBOBOX", "", ctlSmoothing, 58, 179, 70, 22, kCombo},
    {"COMBOBOX", "", ctlSmoothingType, 130, 179, 74, 22, kCombo},
    {"STATIC", "ﾌﾞﾗｼ形状", kLabelFirst + 7, 4, 206, 52, 14, SS_LEFT},
    {"COMBOBOX", "", ctlBrushShape, 58, 203, 100, 22, kCombo},
    {"BUTTON", "保存", ctlStore, 160, 203, 44, 22, BS_PUSHBUTTON},
    {"BUTTON", "ｱﾝﾁｴｲﾘｱｽ", ctlAntialias, 4, 230, 72, 18, kCheck},
    {"BUTTON", "重ね塗り", ctlOverpaint, 78, 230, 66, 18, kCheck},
    {"BUTTON", "曲線", ctlCurve, 146, 230, 58, 18, kCheck},
};
constexpr int kLayoutCount = static_cast<int>(sizeof kLayout / sizeof kLayout[0]);
// The lowest row ends at 230 + 18 = 248 and the widest at 2 + 204 = 206, so the panel leaves 4
// pixels below and 2 at the right. A row added underneath needs a larger height here.
constexpr int kPanelWidth = 208, kPanelHeight = 252;
// The compact window ends this far below the collapse button.
constexpr int kCompactGap = 4;

// Outlives registerTemplate() because the template points into it.
DialogControl kControls[kLayoutCount];

void registerTemplate()
{
    static bool done = false;
    if (done) return;
    done = true;
    for (int i = 0; i < kLayoutCount; ++i) {
        const Place& p = kLayout[i];
        // The 0, 0, 10, 10 geometry is only a placeholder until onInitDialog() moves the control
        // to its place in kLayout.
        kControls[i] = DialogControl{p.className, p.text, p.id, 0, 0, 10, 10, p.style, 0, false};
    }
    static DialogTemplate t;
    t.number = kControlWindowTemplate;
    t.caption = "";
    // Small: the panel is sized in pixels after creation.
    t.cx = 20;
    t.cy = 20;
    t.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.exStyle = WS_EX_TOOLWINDOW;
    t.controls = kControls;
    t.controlCount = kLayoutCount;
    registerDialogTemplate(&t);
}

// Gives null when the string list is shorter than the bar. The pointer belongs to the vector, so
// it is good only while that list exists.
const char* tipAt(const std::vector<std::string>& tips, size_t i)
{
    return i < tips.size() ? tips[i].c_str() : nullptr;
}

bool manualSave(const AppSettings& s)
{
    return (s.OptFlag & kOptManualBrushSave) != 0;
}

// An id without a case reads the pressure, and setSliderValue() writes it in the same way; callers
// pass ids from kSliders. A new slider needs a case in both functions.
int sliderValue(const BrushEntry& e, int id)
{
    switch (id) {
        case ctlSize:
            return e.size;
        case ctlDensity:
            return e.density;
        case ctlMinSize:
            return e.minSize;
        case ctlMinDensity:
            return e.minDensity;
        case ctlInterval:
            return e.interval;
        default:
            return e.pressure;
    }
}

void setSliderValue(BrushEntry& e, int id, int v)
{
    switch (id) {
        case ctlSize:
            e.size = static_cast<uint16_t>(v);
            break;
        case ctlDensity:
            e.density = static_cast<uint8_t>(v);
            break;
        case ctlMinSize:
            e.minSize = static_cast<uint8_t>(v);
            break;
        case ctlMinDensity:
            e.minDensity = static_cast<uint8_t>(v);
            break;
        case ctlInterval:
            e.interval = static_cast<uint8_t>(v);
            break;
        default:
            e.pressure = static_cast<uint8_t>(v);
            break;
    }
}

}  // namespace

// Depends on onInitDialog() having run by the time the dialog is created: it sets panelClient_ and
// places the collapse button measured below.
bool ControlWindow::create(WindowHandle owner)
{
    registerTemplate();
    if (!createModelessDialog(this, kControlWindowTemplate, owner)) return false;
    // The panel's own size in pixels, set once the dialog exists (its template size follows the font).
    // The client of a hidden dialog is laid out by a resize only: size it once, then add the margins.
    WinRect frame, client;
    getWindowRect(hwnd, &frame);
    // The first resize uses the client size as the outer size, just to find the margins. With a
    // panel of 208 x 320 whose client comes out as 200 x 290, the second resize asks for 216 x
    // 350.
    moveWindow(hwnd, frame.left, frame.top, panelClient_.x, panelClient_.y, false);
    getWindowRect(hwnd, &frame);
    getClientRect(hwnd, &client);
    moveWindow(hwnd, frame.left, frame.top, panelClient_.x + frame.width() - client.width(),
               panelClient_.y + frame.height() - client.height(), false);
    // Both heights are kept for the client: a window manager adds its frame only once the window is
    // shown, so the frame is measured again at every resize.
    fullClientHeight_ = panelClient_.y;
    WinRect b;
    getWindowRect(getDlgItem(hwnd, ctlCollapse), &b);
    Point bottom{b.left, b.bottom};
    screenToClient(hwnd, &bottom);
    // The button sits 96 pixels below the layout's top and is 14 high, so the compact client ends
    // 96 + 14 + 4 = 114 pixels below that top.
    compactClientHeight_ = bottom.y + kCompactGap;
    // The saved flag may say collapsed while the window has just been built at full size. Both
    // heights must be known before this call, since setExpanded() reads them.
    if (!expanded()) setExpanded(false);
    return true;
}

void ControlWindow::buildToolbars()
{
    const std::vector<std::string> cmd = loadStringList(kCommandStrings, '/'),
                                   tools = loadStringList(kToolStrings, '/'),
                                   types = loadStringList(kDrawTypeStrings, '/');
    // Separators after redo and zoom out and before the two check buttons.
    const int order[] = {ctlCmdUndo,       ctlCmdRedo,          0, ctlCmdZoomIn,   ctlCmdZoomOut, 0,
                         ctlCmdClearLayer, ctlCmdResetRotation, 0, ctlCmdAnimEdit, ctlCmdMirror};
    std::vector<StripButton> buttons;
    // Counts real buttons only, and serves as both the icon index and the tip index. Separators
    // must not advance it, or every later button would show its neighbour's icon and tip. It ends
    // at 8, the number of icons passed on below.
    int image = 0;
    for (int id : order) {
        if (id == 0) {
            buttons.push_back({-1, 0, 0, nullptr});
        } else {
            // Relies on the numeric order of the ids: the two check buttons must stay at the end
            // of the command range.
            const uint8_t style = id >= ctlCmdAnimEdit ? TBSTYLE_CHECK : TBSTYLE_BUTTON;
            buttons.push_back({image, id, style, tipAt(cmd, static_cast<size_t>(image))});
            ++image;
        }
    }
    createStripToolbar(commandBar, hwnd, ctlCommandBar, 0, 0, commandToolbarArt(), image, kBarIconSide,
                       buttons);

    // Tips in the next bar are looked up by tool number, while icons follow the button position,
    // so the string list and the icon strip can be in different orders.
    buttons.clear();
    for (int i = 0; i < kToolButtonCount; ++i)
        buttons.push_back(
            {i, ctlToolFirst + i, TBSTYLE_CHECKGROUP, tipAt(tools, static_cast<size_t>(kToolOfButton[i]))});
    createStripToolbar(toolBar, hwnd, ctlToolBar, 0, 0, toolToolbarArt(), kToolButtonCount, kBarIconSide,
                       buttons);

    buttons.clear();
    for (int i = 0; i < drawTypeCount; ++i)
        buttons.push_back(
            {i, ctlDrawTypeFirst + i, TBSTYLE_CHECKGROUP, tipAt(types, static_cast<size_t>(i))});
    createStripToolbar(drawTypeBar, hwnd, ctlDrawTypeBar, 0, 0, drawTypeToolbarArt(), drawTypeCount,
                       kDrawTypeIconSide, buttons);
}

// The order matters: the toolbars come first because their sizes set the offset of everything
// else, and the model's state is shown only after all controls are attached.
int ControlWindow::onInitDialog(LResult* result)
{
    buildToolbars();
    const Point cmdSize = commandBar.overallSize(), toolSize = toolBar.overallSize(),
                typeSize = drawTypeBar.overallSize();
    // The widest of the layout and the three bars decides, so a bar with larger buttons widens the
    // window instead of being cut off.
    const int width = std::max({kPanelWidth, cmdSize.x, toolSize.x, typeSize.x});
    moveWindow(commandBar.hwnd, 0, 0, cmdSize.x, cmdSize.y, true);
    moveWindow(toolBar.hwnd, 0, cmdSize.y, toolSize.x, toolSize.y, true);
    // Aligned to the right edge, unlike the two bars above it.
    moveWindow(drawTypeBar.hwnd, width - typeSize.x, cmdSize.y + toolSize.y, typeSize.x, typeSize.y, true);
    const int top = cmdSize.y + toolSize.y + typeSize.y + 2;
    for (const Place& p : kLayout) moveWindow(getDlgItem(hwnd, p.id), p.x, p.y + top, p.w, p.h, false);
    // Handed to create(), which sizes the window from it.
    panelClient_ = Point{width, kPanelHeight + top};

    // The brush list view: exact multiples of the cell size.
    brushView.attach(hwnd, ctlBrushList, model.brushes.list, model.brushes.slots);
    brushView.ctx = this;
    // A lambda without captures converts to the plain function pointer, so the window itself has
    // to travel through ctx.
    brushView.onPick = [](void* ctx, int index, int button) {
        static_cast<ControlWindow*>(ctx)->pickBrush(index, button);
    };
    WindowHandle list = getDlgItem(hwnd, ctlBrushList);
    WinRect lr;
    getWindowRect(list, &lr);
    Point lp{lr.left, lr.top};
    screenToClient(hwnd, &lp);
    // Integer division cuts the size down to three equal columns and two equal rows: 204 x 60
    // stays as it is, while a width of 205 would become 204.
    moveWindow(list, lp.x, lp.y, lr.width() / 3 * 3, lr.height() / 2 * 2, true);
    // Positions are columns, not entries. With the range 0..15 and a page of 3 the thumb stops at
    // 15 - 3 + 1 = 13, which is entry 26, the same as kBrushListMaxFirst.
    setScrollRange(getDlgItem(hwnd, ctlBrushScroll), SB_CTL, 0, kBrushListColumns - 1,
                   kBrushListVisibleColumns, false);

    for (int i = 0; i < 6; ++i)
        sliders[i].attachValueBar(hwnd, kSliders[i].id, kSliders[i].min, kSliders[i].max,
                                  sliderValue(model.brushes.slots.working, kSliders[i].id),
                                  kSliders[i].tenths);
    attachToControl(&smoothing, hwnd, ctlSmoothing);
    smoothing.addString("Default");
    for (int level = 0; level < kSmoothingLevels; ++level) smoothing.addString(std::to_string(level).c_str());
    attachToControl(&smoothingType, hwnd, ctlSmoothingType);
    std::vector<std::string> typesText = loadStringList(kSmoothingTypes, ';');
    // Always adds three items, so the stored index 0..2 has an item even when the string list is
    // short or absent.
    for (size_t i = 0; i < 3; ++i)
        smoothingType.addString(i < typesText.size() ? typesText[i].c_str()
                                                     : localisedText(kSmoothingTypeFallback[i]));
    attachToControl(&shapes, hwnd, ctlBrushShape);
    reloadShapeNames();

    setToolButton(model.input.tool);
    setDrawTypeButton(model.input.drawType);
    syncViewChecks();
    showBrush();
    refreshCaption();
    *result = 0;
    return 1;
}

// Call this after any change to the working brush made outside the controls. It does nothing
// before the window exists.
void ControlWindow::showBrush()
{
    if (!hwnd) return;
    // While this is set onCommand() drops every notification. Otherwise filling one control could
    // write its value back into the brush halfway through.
    filling_ = true;
    const BrushEntry& w = model.brushes.slots.working;
    // Only the displayed value is clamped. An entry outside the range, such as a size of 3 shown
    // as 5, keeps its own number until the user moves the bar.
    for (int i = 0; i < 6; ++i)
        sliders[i].setValue(std::clamp(sliderValue(w, kSliders[i].id), kSliders[i].min, kSliders[i].max),
                            true);
    // The upper bound is 26 and not 25, because "Default" takes item 0.
    smoothing.select(std::clamp<int>(w.smoothing, 0, kSmoothingLevels));
    smoothingType.select(std::clamp<int>(w.smoothingType, 0, 2));
    shapes.select(std::clamp<int>(w.tip, 0, kTipCount - 1));
    checkDlgButton(hwnd, ctlAntialias, (w.flags & kBrushAntialias) ? BST_CHECKED : BST_UNCHECKED);
    checkDlgButton(hwnd, ctlOverpaint, (w.flags & kBrushOverpaint) ? BST_CHECKED : BST_UNCHECKED);
    checkDlgButton(hwnd, ctlCurve, (w.flags & kBrushCurve) ? BST_CHECKED : BST_UNCHECKED);
    enableDlgItem(hwnd, ctlStore, manualSave(model.settings));
    brushView.redraw();
    filling_ = false;
}

// The buttons form a check group, so checking one releases the others. A tool without a button
// leaves the bar as it was.
void ControlWindow::setToolButton(int tool)
{
    for (int i = 0; i < kToolButtonCount; ++i)
        if (kToolOfButton[i] == tool) toolBar.checkButton(ctlToolFirst + i, true);
}

void ControlWindow::setDrawTypeButton(int drawType)
{
    if (drawType >= 0 && drawType < drawTypeCount) drawTypeBar.checkButton(ctlDrawTypeFirst + drawType, true);
}

void ControlWindow::refreshCaption()
{
    if (!hwnd) return;
    char text[80];
    // The translated text must keep the four integer conversions in this order, as the arguments
    // are matched by position. A text longer than the buffer is cut and still terminated.
    std::snprintf(text, sizeof text, localisedText("(%dx%d) [%d%%] [%d度]"), model.document.width,
                  model.document.height, model.view.zoomPercent(), model.view.angleDegrees());
    setWindowText(hwnd, text);
}

// The settings flags decide, not the buttons. A click may flip a check button by itself, so
// commandBarButton() ends here to bring it back in line with the mode actually in force.
void ControlWindow::syncViewChecks()
{
    commandBar.checkButton(ctlCmdAnimEdit, (model.settings.ViewFlag & kViewAnimEdit) != 0);
    commandBar.checkButton(ctlCmdMirror, (model.settings.ViewFlag & kViewMirror) != 0);
}

// Changes nothing when the entry is already visible, which avoids a needless redraw.
void ControlWindow::scrollBrushIntoView(int index)
{
    const int first = firstIndexShowing(brushView.firstIndex, index);
    if (first == brushView.firstIndex) return;
    brushView.firstIndex = first;
    brushView.redraw();
    // Two entries share a column, so first entry 6 is scroll position 3.
    setScrollPos(getDlgItem(hwnd, ctlBrushScroll), SB_CTL, first / 2, true);
}

void ControlWindow::reloadShapeNames()
{
    shapes.clear();
    // A name may fill its whole field without a terminator, so its length is bounded by strnlen
    // before the conversion to UI text.
    for (const BrushShape& s : model.brushes.tips.tips)
        shapes.addString(sjisToUi(std::string(s.name, strnlen(s.name, kTipNameSize))).c_str());
    // The list was emptied above, so the working brush's shape has to be selected again.
    shapes.select(std::clamp<int>(model.brushes.slots.working.tip, 0, kTipCount - 1));
}

bool ControlWindow::expanded() const
{
    return (model.settings.ViewFlag & kViewControlExpanded) != 0;
}

// Records the state in ViewFlag, then resizes the window. The controls are neither hidden nor
// moved; those below the collapse button simply fall outside the compact client.
void ControlWindow::setExpanded(bool on)
{
    if (on)
        model.settings.ViewFlag |= kViewControlExpanded;
    else
        model.settings.ViewFlag = static_cast<uint16_t>(model.settings.ViewFlag & ~kViewControlExpanded);
    WinRect r, client;
    getWindowRect(hwnd, &r);
    getClientRect(hwnd, &client);
    // The height is remembered only while the window is taller than the compact one. With heights
    // of 320 and 180, collapsing stores 320, and collapsing again at 180 leaves it alone; without
    // the test the full height would be lost.
    if (!on && client.height() > compactClientHeight_) fullClientHeight_ = client.height();
    const int frameHeight = r.height() - client.height();
    moveWindow(hwnd, r.left, r.top, r.width(), (on ? fullClientHeight_ : compactClientHeight_) + frameHeight,
               true);
}

// Buttons are 0 left, 1 right and 2 double click, as brushView reports them.
void ControlWindow::pickBrush(int index, int button)
{
    const bool manual = manualSave(model.settings);
    if (button == 2) {
        // The working brush is stored before the dialog opens, so the list already holds the
        // current values by then.
        storeWorking(model.brushes.slots, model.brushes.list, -1, true, manual);
        shell.openBrushListDialog(index);
    } else {
        // A right click picks for the eraser whatever the tool; a left click does so only while
        // the eraser is the current tool.
        const bool forEraser = button == 1 || (button == 0 && model.input.tool == toolEraser);
        selectBrush(model.brushes.slots, model.brushes.list, index, forEraser, manual);
    }
    showBrush();
    afterClick();
}

// Copies the bar's current value into the working brush. It runs for presses as well as for the
// release, so the brush follows the bar during a drag.
void ControlWindow::sliderChanged(int id)
{
    for (int i = 0; i < 6; ++i)
        if (kSliders[i].id == id) setSliderValue(model.brushes.slots.working, id, sliders[i].value);
}

// A combo without a selection gives a negative index. It is skipped because the cast to 8 bits
// would turn -1 into 255.
void ControlWindow::comboChanged(int id)
{
    BrushEntry& w = model.brushes.slots.working;
    if (id == ctlSmoothing && smoothing.selection() >= 0)
        w.smoothing = static_cast<uint8_t>(smoothing.selection());
    if (id == ctlSmoothingType && smoothingType.selection() >= 0)
        w.smoothingType = static_cast<uint8_t>(smoothingType.selection());
    if (id == ctlBrushShape && shapes.selection() >= 0) w.tip = static_cast<uint8_t>(shapes.selection());
}

// Zoom and rotation act on the view directly; the other commands go through the shell.
void ControlWindow::commandBarButton(int id)
{
    const AppSettings& s = model.settings;
    switch (id) {
        case ctlCmdUndo:
            shell.runCommand(shellCmdUndo);
            break;
        case ctlCmdRedo:
            shell.runCommand(shellCmdRedo);
            break;
        case ctlCmdZoomIn:
        case ctlCmdZoomOut:
            model.view.zoomStep(id == ctlCmdZoomIn, s.ScaleDownAdd, s.ScaleUpAdd);
            break;
        case ctlCmdClearLayer:
            shell.runCommand(shellCmdClearLayer);
            break;
        case ctlCmdResetRotation:
            model.view.resetRotation();
            break;
        case ctlCmdAnimEdit:
            shell.runCommand(shellCmdAnimEditMode);
            break;
        case ctlCmdMirror:
            shell.runCommand(shellCmdMirror);
            break;
        default:
            break;
    }
    syncViewChecks();
}

void ControlWindow::afterClick()
{
    shell.releaseKeyboard(hwnd);
}

// Sorts by id range, so the ids within each group must stay consecutive and in order, and a new id
// must not fall inside another group's range. Returns 1 for a notification it takes, even one it
// ignores, and 0 for an id that is not its own.
int ControlWindow::onCommand(int id, int code, WindowHandle)
{
    if (filling_) return 1;
    if (id >= ctlCmdUndo && id <= ctlCmdMirror) {
        commandBarButton(id);
    } else if (id >= ctlToolFirst && id < ctlToolFirst + kToolButtonCount) {
        model.input.selectTool(kToolOfButton[id - ctlToolFirst], false);
        // The tool is read back from the model rather than taken from the button, so the bar shows
        // what selectTool() actually left in force.
        setToolButton(model.input.tool);
        showBrush();
    } else if (id >= ctlDrawTypeFirst && id < ctlDrawTypeFirst + static_cast<int>(drawTypeCount)) {
        // Written to both places so that the input state and the settings agree.
        model.input.drawType = id - ctlDrawTypeFirst;
        model.settings.DrawType = model.input.drawType;
    } else if (id >= ctlSize && id <= ctlPressure) {
        sliderChanged(id);
        // The value is already stored at this point; only afterClick() waits for the release,
        // which comes with code 0.
        if (code != 0) return 1;  // a press: the release follows
    } else if (id == ctlSmoothing || id == ctlSmoothingType || id == ctlBrushShape) {
        // Other combo notifications, such as the list opening, are taken without touching the
        // brush or ending the click.
        if (code != CBN_SELCHANGE) return 1;
        comboChanged(id);
    } else if (id >= ctlAntialias && id <= ctlCurve) {
        const uint8_t bit = id == ctlAntialias   ? kBrushAntialias
                            : id == ctlOverpaint ? kBrushOverpaint
                                                 : kBrushCurve;
        BrushEntry& w = model.brushes.slots.working;
        // Sets or clears the one bit and leaves the other flags alone.
        w.flags = static_cast<uint8_t>(isDlgButtonChecked(hwnd, id) ? (w.flags | bit) : (w.flags & ~bit));
    } else if (id == ctlStore) {
        storeWorking(model.brushes.slots, model.brushes.list, -1, true, manualSave(model.settings));
        // Storing leaves the working brush's controls as they are, so only the list is repainted.
        brushView.redraw();
    } else if (id == ctlCollapse) {
        setExpanded(!expanded());
    } else {
        return 0;
    }
    afterClick();
    return 1;
}

int ControlWindow::onHScroll(unsigned code, unsigned position, WindowHandle scrollBar)
{
    WindowHandle bar = getDlgItem(hwnd, ctlBrushScroll);
    // A negative result means there is no new position to apply, and the message is passed on as
    // unhandled.
    const int p = scrollTo(ScrollBarRef{bar, SB_CTL}, code, static_cast<int>(position), scrollBar);
    if (p < 0) return 0;
    // Column 5 starts at entry 10. The cap of 26 keeps the last three columns in view even if a
    // position beyond 13 arrives.
    brushView.firstIndex = std::min(p * 2, kBrushListMaxFirst);
    brushView.redraw();
    return 1;
}

int ControlWindow::onDrawItem(DrawItemStruct* item)
{
    if (!item || item->ctlId != ctlCollapse) return 0;
    const WinRect& r = item->rcItem;
    surfaceDrawButtonFrame(item->surface, r, (item->itemState & ODS_SELECTED) != 0);
    // A small triangle: up while expanded (collapse), down while collapsed.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Row i runs from cx - i to cx + i + 1, so the rows widen from the tip. Expanded, they go down
    // from cy - 1, which puts the tip on top; collapsed, they go up from cy + 1, which puts it at
    // the bottom.
    for (int i = 0; i < 3; ++i) {
        const int y = expanded() ? cy - 1 + i : cy + 1 - i;
        surfaceLine(item->surface, cx - i, y, cx + i + 1, y, getSysColour(COLOR_BTNTEXT));
    }
    return 1;
}

int ControlWindow::onActivate(unsigned state, WindowHandle, bool)
{
    if (state == WA_INACTIVE) return 0;
    // While a text dialog is shown it takes the foreground back whenever this panel is activated.
    // Deactivation returns earlier, so leaving the panel never triggers this.
    if (WindowHandle text = shell.shownTextDialog()) setForegroundWindow(text);
    return 0;
}
