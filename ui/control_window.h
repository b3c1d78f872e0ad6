#pragma once
// The control window (dialog 110, modeless, owned by the main window): command bar, tool and draw type
// bars, the brush list and the controls that edit the working copy of the current brush.
#include "toolkit/control_wrappers.h"
#include "toolkit/drawn_controls.h"
#include "ui/brush_list_view.h"
#include "ui/palette_context.h"
#include "ui/palette_window.h"

enum ControlWindowControl : int {
    ctlBrushList = 1100,
    ctlSize = 1101,
    ctlDensity = 1102,
    ctlMinSize = 1103,
    ctlMinDensity = 1104,
    ctlInterval = 1105,
    ctlPressure = 1106,
    ctlCollapse = 1150,
    ctlStore = 1151,
    ctlSmoothing = 1200,
    ctlBrushShape = 1201,
    ctlSmoothingType = 1202,
    ctlAntialias = 1250,
    ctlOverpaint = 1251,
    ctlCurve = 1252,
    ctlBrushScroll = 1350,
    // Toolbars and their buttons.
    ctlCommandBar = 1400,
    ctlToolBar = 1401,
    ctlDrawTypeBar = 1402,
    ctlCmdUndo = 1500,
    ctlCmdRedo,
    ctlCmdZoomIn,
    ctlCmdZoomOut,
    ctlCmdClearLayer,
    ctlCmdResetRotation,
    ctlCmdAnimEdit,
    ctlCmdMirror,
    ctlToolFirst = 1520,      // + button 0..8
    ctlDrawTypeFirst = 1540,  // + draw type 0..8
};
constexpr int kControlWindowTemplate = 110;
constexpr int kToolButtonCount = 9;
// The tool of each tool bar button.
extern const int kToolOfButton[kToolButtonCount];

class ControlWindow : public PaletteWindow<DialogObject> {
public:
    ControlWindow(PaletteModel& m, PaletteShell& s) : PaletteWindow(s, shellCmdControlWindow), model(m) {}

    PaletteModel& model;
    Toolbar commandBar, toolBar, drawTypeBar;
    BrushListView brushView;
    ValueBar sliders[6];  // size, density, min size, min density, interval, pressure
    ComboBox smoothing, smoothingType, shapes;

    bool create(WindowHandle owner);
    void showBrush();
    void setToolButton(int tool);
    void setDrawTypeButton(int drawType);
    void refreshCaption();
    // The two check buttons of the command bar follow the view flags.
    void syncViewChecks();
    void scrollBrushIntoView(int index);
    void reloadShapeNames();
    bool expanded() const;
    void setExpanded(bool on);

    int onInitDialog(LResult* result) override;
    int onCommand(int id, int code, WindowHandle control) override;
    int onHScroll(unsigned code, unsigned position, WindowHandle scrollBar) override;
    int onDrawItem(DrawItemStruct* item) override;
    // While the text dialog is shown, an activation of this window goes on to it.
    int onActivate(unsigned state, WindowHandle other, bool minimised) override;

private:
    int fullClientHeight_ = 0, compactClientHeight_ = 0;
    Point panelClient_{};
    bool filling_ = false;
    void buildToolbars();
    void pickBrush(int index, int button);
    void sliderChanged(int id);
    void comboChanged(int id);
    void commandBarButton(int id);
    void afterClick();
};
