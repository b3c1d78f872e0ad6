#pragma once
// The information window: the image size, the zoom and rotation bars with their reset buttons, and
// the ruler list. A modeless dialog; it reads the document and drives the canvas view, and tells
// its owner through the links when it is to be closed.
#include <cstdint>
#include <functional>

#include "canvas/canvas_view.h"
#include "toolkit/control_wrappers.h"
#include "toolkit/drawn_controls.h"
#include "toolkit/window_object.h"

class Document;

// Control identifiers and the dialog template number.
enum InfoWindowId : int {
    infoTemplate = 136,
    infoSizeText = 1100,
    infoZoomBar = 1101,
    infoAngleBar = 1102,
    infoZoomReset = 1150,
    infoAngleReset = 1151,
    infoRulerList = 1200
};

struct InfoWindowLinks {
    const Document* document = nullptr;
    CanvasView* view = nullptr;
    int32_t* rulerType = nullptr;          // the ruler the canvas applies (RulerType)
    std::function<void()> closeRequested;  // the close button: the owner hides the window
    std::function<void()> activated;       // the window became active (may be empty)
};

class InfoWindow : public DialogObject {
public:
    // Creates the hidden dialog owned by owner and fills it from the document and the view.
    bool create(WindowHandle owner, const InfoWindowLinks& links);
    // The size text, the zoom and the rotation bars from the document and the view, the ruler list
    // from the ruler in use.
    void refreshInfo();
    void showZoom();
    void showAngle();
    // The ruler list from the canvas's ruler type.
    void showRuler();

    int onCommand(int id, int code, WindowHandle control) override;
    int onClose() override;
    int onActivate(unsigned state, WindowHandle other, bool minimised) override;

    const ValueBar& zoomBar() const { return zoomBar_; }
    const ValueBar& angleBar() const { return angleBar_; }

private:
    InfoWindowLinks links_;
    ValueBar zoomBar_;
    ValueBar angleBar_;
    KeyboardRefusingControl zoomReset_;
    KeyboardRefusingControl angleReset_;
    ComboBox rulerList_;
};
