#pragma once
// The video and animation output of the main menu (dialog 138, "動画・アニメーション出力"): the
// format (APNG, WebP, MP4, WebM), the frame range, fps, scale and colours shared with the GIF
// output's [ExOut] settings, the quality of the lossy formats and the loop; then a file name
// filtered by the format, and the output under the progress dialog, which Escape cancels (the
// partial file is removed). A failure names its reason.
#include <string>

#include "anim/anim_output.h"
#include "platform/win_types.h"

class Document;
struct AppSettings;

constexpr int kMediaFpsField = 1000, kMediaScaleField = 1001, kMediaFirstField = 1002, kMediaLastField = 1003,
              kMediaQualityField = 1004, kMediaSizeText = 1100, kMediaFrameCountText = 1101,
              kMediaQualityNote = 1102, kMediaInkButton = 1150, kMediaPaperButton = 1151,
              kMediaFormatCombo = 1200, kMediaAlphaCheck = 1250, kMediaLosslessCheck = 1251,
              kMediaLoopCheck = 1252;
constexpr int kMediaFpsSpin = 1050, kMediaScaleSpin = 1051, kMediaFirstSpin = 1052, kMediaLastSpin = 1053,
              kMediaQualitySpin = 1054;

// The frames chosen in the dialog (not kept in the settings: they belong to the document).
struct MediaFrameRange {
    int first = 1, last = 0;  // 1 = the bottom frame; 0 = the top frame
};

// The output's settings from [ExOut] and the range.
AnimOutputSettings mediaOutputSettingsFrom(const AppSettings& s, const MediaFrameRange& range);

// The dialog alone; true when confirmed, the fields then stored in settings and range.
bool editMediaOutputSettings(WindowHandle owner, const Document& doc, AppSettings& settings,
                             MediaFrameRange& range);

// The message for an output's failure ("" for success and cancel).
const char* mediaOutputMessage(AnimStatus status);

// The command: refused with a message for a document without frames; then the dialog, the file
// name (proposed beside the document; documentPath may be empty) and the output.
void mediaOutputCommand(WindowHandle owner, const Document& doc, AppSettings& settings,
                        const std::string& documentPath);
