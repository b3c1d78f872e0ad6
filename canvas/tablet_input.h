#pragma once
// Tablet packets turned into pointer samples and those into canvas presses, moves and releases: pen
// tip, eraser end, the two side switches and the tool change when the stylus is turned over.
// Coordinates map from tablet units to sub-pixel screen positions through the context's extents.
#include <cstdint>

#include "canvas/pointer_sample.h"

class CanvasInput;

// Cursor number of the eraser end; any other cursor is the pen tip.
constexpr uint32_t kTabletEraserCursor = 2;

// Packet button bits.
enum TabletButton : uint32_t {
    tabletTip = 1u << 0,
    tabletSideLower = 1u << 1,  // setting SideType1
    tabletSideUpper = 1u << 2,  // setting SideType2
};

struct CanvasTabletPacket {
    uint32_t cursor = 0;   // kTabletEraserCursor = eraser end
    uint32_t buttons = 0;  // TabletButton bits
    int32_t x = 0;
    int32_t y = 0;
    int32_t pressure = 0;
};

struct TabletContextGeometry {
    int32_t inOrgX = 0, inOrgY = 0, inExtX = 1, inExtY = 1;
    int32_t outOrgX = 0, outOrgY = 0, outExtX = 1, outExtY = 1;
    int32_t sysOrgX = 0, sysOrgY = 0, sysExtX = 1, sysExtY = 1;
};

// What the canvas window adds to a packet to make a sample.
struct TabletFrame {
    double originX = 0.0;  // screen position of the canvas client origin
    double originY = 0.0;
    double cursorX = 0.0;  // the system cursor in client coordinates (mouse-coordinate option)
    double cursorY = 0.0;
    uint32_t modifiers = 0;
    uint32_t dragKeys = 0;
    uint32_t time = 0;
    bool overCanvas = true;
    int32_t optFlag = 0;  // settings OptFlag, SideType1, SideType2
    int32_t sideType1 = 0;
    int32_t sideType2 = 0;
};

class TabletInput {
public:
    int32_t maxPressure = 1;
    bool available = false;

    void setGeometry(const TabletContextGeometry& g);
    void packetToScreen(int32_t x, int32_t y, double& sx, double& sy) const;
    // The sample of a packet: its screen position minus the client origin (or the cursor with the
    // mouse-coordinate option), the normalised and raw pressure, buttons, keys, time and device.
    PointerSample sampleFor(const CanvasTabletPacket& p, const TabletFrame& f) const;

    // One packet: presses, moves and releases for the controller, compared with the previous packet.
    void onPacket(const CanvasTabletPacket& p, const TabletFrame& f, CanvasInput& input);

private:
    TabletContextGeometry g_;
    int32_t absInExtX_ = 1, absInExtY_ = 1, absOutExtX_ = 1, absOutExtY_ = 1;
    double outPerInX_ = 1, outPerInY_ = 1, sysPerOutX_ = 1, sysPerOutY_ = 1;
    PointerSample previous_;
    bool havePrevious_ = false;
    bool lastWasEraser_ = false;
};
