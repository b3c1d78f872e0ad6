#pragma once
// Samples of the tablet context turned into canvas presses, moves and releases: pen tip, eraser end,
// the two side switches and the tool change when the stylus is turned over. Positions map from tablet
// units to sub-pixel screen positions through the context's extents, once a sample.
#include <cstdint>
#include <functional>

#include "canvas/pointer_sample.h"
#include "platform/tablet.h"

class CanvasInput;

struct TabletContextGeometry {
    int32_t inOrgX = 0, inOrgY = 0, inExtX = 1, inExtY = 1;
    int32_t outOrgX = 0, outOrgY = 0, outExtX = 1, outExtY = 1;
    int32_t sysOrgX = 0, sysOrgY = 0, sysExtX = 1, sysExtY = 1;
};

// What the canvas window adds to a tablet sample to place it in the window.
struct TabletFrame {
    double originX = 0.0;  // screen position of the canvas client origin
    double originY = 0.0;
    double cursorX = 0.0;  // the system cursor in client coordinates (mouse-coordinate option)
    double cursorY = 0.0;
    uint32_t dragKeys = 0;
    // Whether a screen point lies over the canvas window; empty: always.
    std::function<bool(double screenX, double screenY)> overCanvasAt;
    int32_t optFlag = 0;  // settings OptFlag, SideType1, SideType2
    int32_t sideType1 = 0;
    int32_t sideType2 = 0;
};

class TabletInput {
public:
    int32_t maxPressure = 1;
    bool available = false;

    void setGeometry(const TabletContextGeometry& g);
    // Takes the description of an open context: its extents and the maximum of its pressure axis.
    void useContext(const TabletContextInfo& info);
    void packetToScreen(double x, double y, double& sx, double& sy) const;
    // The window sample of a sample from the tablet context (position in tablet units): its screen
    // position minus the client origin (or the cursor with the mouse-coordinate option), the pressure
    // normalised by maxPressure, whether it is over the canvas, the drag keys; the rest as it came.
    PointerSample windowSample(const PointerSample& tablet, const TabletFrame& f) const;

    // One sample from the tablet context: presses, moves and releases for the controller, compared
    // with the previous sample.
    void onSample(const PointerSample& tablet, const TabletFrame& f, CanvasInput& input);

private:
    TabletContextGeometry g_;
    int32_t absInExtX_ = 1, absInExtY_ = 1, absOutExtX_ = 1, absOutExtY_ = 1;
    double outPerInX_ = 1, outPerInY_ = 1, sysPerOutX_ = 1, sysPerOutY_ = 1;
    PointerSample previous_;
    bool havePrevious_ = false;
    bool lastWasEraser_ = false;
};
