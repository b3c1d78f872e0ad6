#pragma once
// The layer settings dialog "レイヤ設定": name, opacity, animation role and the line colour with RGB
// sliders, an HSV picker and the 16-colour palette. Edits a copy; OK stores it into the layer.
#include <cstdint>

#include "platform/win_types.h"
#include "toolkit/drawn_controls.h"

struct Layer;

enum LayerSettingsControl : int {
    lsName = 1000,
    lsOpacity = 1001,
    lsRedEdit = 1002,
    lsGreenEdit = 1003,
    lsBlueEdit = 1004,
    lsOpacitySpin = 1051,
    lsRedSpin = 1052,
    lsGreenSpin = 1053,
    lsBlueSpin = 1054,
    lsRedBar = 1100,
    lsGreenBar = 1101,
    lsBlueBar = 1102,
    lsPreview = 1150,
    lsPicker = 1151,
    lsPalette = 1152,
    lsRole = 1200,
};
constexpr int kLayerSettingsTemplate = 109;

// The picker: a saturation/value square of the control's height and a hue bar from x = side + 10.
class HsvPicker : public SubclassedControl {
public:
    int hue = 0, saturation = 0, value = 0;
    bool dragging = false;

    bool attachPicker(WindowHandle dialog, int id);
    void setRgb(uint32_t rgb);  // places the markers
    uint32_t rgb() const;
    int side() const;

    int onLButtonDown(unsigned keys, int x, int y) override;
    int onMouseMove(unsigned keys, int x, int y) override;
    int onLButtonUp(unsigned keys, int x, int y) override;
    int onPaint() override;

private:
    bool inBar_ = false;
    void pick(int x, int y);
};

// 8 x 2 palette cells; notifies the dialog with code 1 (left click) or 2 (right click) and the cell.
class PaletteCells : public SubclassedControl {
public:
    static constexpr int kColumns = 8, kRows = 2;
    static constexpr int kPickCode = 1, kStoreCode = 2;
    static constexpr int kCellGap = 1;  // face colour between a cell's edge and its frame
    uint32_t* colours = nullptr;        // 16 colours 0xRRGGBB, owned by the caller
    int clicked = -1;

    bool attachCells(WindowHandle dialog, int id, uint32_t* palette);
    int cellAt(int x, int y) const;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onRButtonDown(unsigned keys, int x, int y) override;
    int onPaint() override;
};

// Runs the dialog for the layer; the palette's right-click stores land in `palette` at once. True
// when confirmed (the layer then holds the new settings).
bool editLayerSettings(WindowHandle owner, Layer& layer, uint32_t* palette);
// Registers the dialog's template (done by editLayerSettings). Idempotent.
void registerLayerSettingsTemplate();
