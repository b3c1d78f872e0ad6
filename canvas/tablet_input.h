#pragma once
// Tablet packets turned into canvas presses, moves and releases: pen tip, eraser end, the two
// side switches and the tool change when the stylus is turned over. Coordinates map from tablet
// units to sub-pixel screen positions through the context's extents.
#include <cstdint>

class CanvasInput;

struct CanvasTabletPacket {
    uint32_t cursor = 0;   // 2 = eraser end
    uint32_t buttons = 0;  // bit 0 tip, bit 1 lower side switch, bit 2 upper side switch
    int32_t x = 0;
    int32_t y = 0;
    int32_t pressure = 0;
};

struct TabletContextGeometry {
    int32_t inOrgX = 0, inOrgY = 0, inExtX = 1, inExtY = 1;
    int32_t outOrgX = 0, outOrgY = 0, outExtX = 1, outExtY = 1;
    int32_t sysOrgX = 0, sysOrgY = 0, sysExtX = 1, sysExtY = 1;
};

class TabletInput {
public:
    int32_t maxPressure = 1;
    bool available = false;

    void setGeometry(const TabletContextGeometry& g);
    void packetToScreen(int32_t x, int32_t y, double& sx, double& sy) const;
    float pressure() const;
    const CanvasTabletPacket& current() const { return current_; }
    // Screen position of the current packet.
    void currentScreen(double& sx, double& sy) const { packetToScreen(current_.x, current_.y, sx, sy); }

    // One packet; calls the controller. optFlag, sideType1 and sideType2 are the settings.
    void onPacket(const CanvasTabletPacket& p, CanvasInput& input, int32_t optFlag, int32_t sideType1,
                  int32_t sideType2, uint32_t nowTick);

private:
    TabletContextGeometry g_;
    int32_t absInExtX_ = 1, absInExtY_ = 1, absOutExtX_ = 1, absOutExtY_ = 1;
    double outPerInX_ = 1, outPerInY_ = 1, sysPerOutX_ = 1, sysPerOutY_ = 1;
    CanvasTabletPacket current_;
    CanvasTabletPacket previous_;
    bool havePrevious_ = false;
    bool lastWasEraser_ = false;
};
