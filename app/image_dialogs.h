#pragma once
// The image dialogs: new image (115), image size (119), scale (118), grid settings (114), and the
// version dialog (104).
#include <cstdint>

#include "platform/win_types.h"

struct AppSettings;

struct CanvasSizeChoice {
    int32_t width = 0;
    int32_t height = 0;
    int anchorX = 0;  // 0 left, 1 centre, 2 right
    int anchorY = 0;  // 0 top, 1 middle, 2 bottom
};

// (width << 16) | height, or 0 when cancelled. Starts from LastImgW x LastImgH and keeps the recent
// sizes in the settings.
uint32_t askNewImageSize(WindowHandle owner, AppSettings& settings);
bool askCanvasSize(WindowHandle owner, int32_t currentW, int32_t currentH, CanvasSizeChoice& out);
bool askScaleSize(WindowHandle owner, int32_t currentW, int32_t currentH, int32_t& width, int32_t& height);
// On confirmation GridW, GridH and GridCol are already updated.
bool editGridSettings(WindowHandle owner, AppSettings& settings);
void showVersionDialog(WindowHandle owner);
