#pragma once

#include <cstdint>
#include <string>

#include "paint/text_render.h"
#include "settings/key_table.h"
#include "settings/window_placement_record.h"

// ViewFlag bits
// The undo budgets the environment dialog takes, in MB.
constexpr std::int32_t kMinUndoMB = 16;
constexpr std::int32_t kMaxUndoMB = 1 << 20;

constexpr std::uint16_t kViewControlWindow = 0x0001;
constexpr std::uint16_t kViewLayerWindow = 0x0002;
constexpr std::uint16_t kViewPreviewWindow = 0x0004;
constexpr std::uint16_t kViewImageViewWindow = 0x0008;
constexpr std::uint16_t kViewInfoWindow = 0x0010;
constexpr std::uint16_t kViewSizeListWindow = 0x0020;
constexpr std::uint16_t kViewControlExpanded = 0x0080;
constexpr std::uint16_t kViewGrid = 0x0100;
constexpr std::uint16_t kViewOpenPreview = 0x0200;
constexpr std::uint16_t kViewWindowsHidden = 0x0400;
constexpr std::uint16_t kViewScrollBars = 0x0800;
constexpr std::uint16_t kViewAnimEdit = 0x1000;
constexpr std::uint16_t kViewMirror = 0x2000;
constexpr std::uint16_t kViewFullScreen = 0x4000;
// Mirror display and full screen never survive a restart.
constexpr std::uint16_t kViewFlagLoadMask = 0x9FFF;

// OptFlag bits
constexpr std::int32_t kOptAutoSave = 0x001;
constexpr std::int32_t kOptConfirmOverwrite = 0x002;
constexpr std::int32_t kOptConfirmExit = 0x004;
constexpr std::int32_t kOptAutoActivate = 0x008;
constexpr std::int32_t kOptTitleFileNameOnly = 0x010;
constexpr std::int32_t kOptBrushCircle = 0x020;
constexpr std::int32_t kOptBrushCircleEraserOnly = 0x040;
constexpr std::int32_t kOptManualBrushSave = 0x080;
constexpr std::int32_t kOptStylusSwitchesTool = 0x100;
constexpr std::int32_t kOptMouseCoordinates = 0x200;

// [Text] Flag bits: kTextBold .. kTextPreview of paint/text_render.h.

constexpr int kFontNameSize = 32;
constexpr int kNewSizeRecentCount = 5;
constexpr int kPaletteCount = 16;
constexpr int kAnimEditColourCount = 6;
constexpr std::int32_t kSymAxisUnplaced = -1;
constexpr std::int32_t kMaxSymAxis = 16 * 18000;  // sixteenths: twice the largest image
// The perspective ruler's points in image pixels: past twenty widths of the largest image they are
// at infinity anyway.
constexpr std::int32_t kMaxPerspCoord = 21 * 9000;
constexpr std::int32_t kPerspUnplaced = -kMaxPerspCoord - 1;  // then placed by the image's size

// Every persistent setting of config.ini, named by its key. Colours are
// 0x00RRGGBB; where the top byte is used it holds a density. 16-bit values
// hold the low 16 bits of what the file says.
struct AppSettings {
    // [Env]
    std::uint16_t ViewFlag = 0x0A83;
    std::int32_t OptFlag = 0x6E;
    std::uint16_t PrevFlag = 0;
    std::uint16_t ImgVFlag = 0;
    std::int16_t DefImgW = 400;
    std::int16_t DefImgH = 400;
    std::int16_t DefScale = 100;
    std::uint32_t CanvasBkCol = 0xB4B4B4;
    std::uint32_t ImageBkCol = 0xFFFFFF;
    std::int16_t ScaleDownAdd = 20;
    std::int16_t ScaleUpAdd = 50;
    std::int16_t DefHosei = 2;
    std::int32_t GridW = 100;
    std::int32_t GridH = 100;
    std::uint32_t GridCol = 0x400040FF;
    std::int32_t UndoCnt = 30;
    // Megabytes the undo records may hold; 0: a quarter of the machine's memory (at least 256 MB).
    std::int32_t UndoMB = 0;
    std::int16_t PNGComp = 6;
    std::int16_t JPEGQua = 85;
    std::int32_t AutoSaveMin = 5;
    std::int16_t RBttFunc = 0;
    std::int16_t WheelFunc = 0;
    std::int16_t SideType1 = 0;
    std::int16_t SideType2 = 0;
    std::int16_t ShiftAdd = 10;
    std::uint16_t SaveFlag = 0;
    // AnimEditCol1..AnimEditCol6: colour | density (0..128) << 24 of the
    // layer above, the current layer, the layer below, the background
    // layers, two above, two below.
    std::uint32_t AnimEditCol[kAnimEditColourCount] = {0x40FF0000, 0x80000000, 0x400000FF,
                                                       0x26000000, 0x00FF0000, 0x000000FF};
    std::uint16_t AnimEditFlag = 0;
    std::int32_t LineInLen = 0;
    std::int32_t LineOutLen = 0;
    std::int32_t LineInLen2 = 0;
    std::int32_t LineOutLen2 = 0;
    std::int32_t BezInLen = 0;
    std::int32_t BezOutLen = 0;
    std::int32_t BezInLen2 = 0;
    std::int32_t BezOutLen2 = 0;
    std::int32_t PrevScale = 100;
    std::int32_t ImgVScale = 100;
    std::int16_t LastImgW = 400;
    std::int16_t LastImgH = 400;
    std::uint16_t ViewBkFlag = 3;
    std::string OpenDir;
    std::string SaveDir;
    std::string ImgViewDir;
    std::string Language = "auto";  // "auto", "ja" or "en" (settings/ui_language.h); read at start-up

    // [Anim]
    std::int32_t fps = 10;
    std::int32_t scale = 1;
    std::int32_t AreaType = 0;
    std::int32_t AreaCnt = 10;

    // [ExOut]
    std::int16_t GIF_fps = 10;
    std::int16_t GIF_scale = 100;
    std::int16_t GIF_shift = 0;
    std::uint32_t GIF_color = 0;
    std::uint32_t GIF_bkcol = 0xFFFFFF;
    std::string Succ_Dir;
    std::string Succ_FileName;
    std::int32_t Succ_TopNo = 0;
    std::int16_t Succ_Dig = 0;
    std::int16_t Succ_Format = 0;
    std::int16_t Succ_Type = 0;
    std::int16_t Succ_Scale = 100;
    // The video and full-colour animation output (with GIF_fps, GIF_scale, GIF_color, GIF_bkcol):
    // format 0 APNG, 1 WebP, 2 MP4, 3 WebM; transparent background (APNG, WebP); lossless WebP;
    // lossy WebP quality 0..100; the rate factors of H.264 (0..51) and VP9 (0..63); loop on/off.
    std::int16_t Anim_Format = 0;
    std::int16_t Anim_Alpha = 0;
    std::int16_t Anim_Lossless = 1;
    std::int16_t Anim_Quality = 75;
    std::int16_t Anim_CRF264 = 18;
    std::int16_t Anim_CRFVP9 = 24;
    std::int16_t Anim_Loop = 1;

    // [Draw]
    std::int32_t PenBrushNo = 0;
    std::int32_t EraseBrushNo = 1;
    std::int32_t DrawType = 0;

    // [Text] (UTF-8 font name, at most 31 bytes)
    char FontName[kFontNameSize] = "ＭＳ Ｐゴシック";
    std::int32_t CharSet = 1;
    std::int32_t FontSize = 12;
    std::int32_t CharSpace = 0;
    std::int32_t LineSpace = 0;
    std::int32_t Flag = kTextPreview;

    // [NewSizeRecent] "0".."4": width << 16 | height
    std::int32_t NewSizeRecent[kNewSizeRecentCount] = {0x01900190, 0x01900190, 0x01900190, 0x01900190,
                                                       0x01900190};
    // [Palette] "0".."15"
    std::uint32_t Palette[kPaletteCount] = {};

    // [LineArt] the fill and symmetry options of line-art colouring, all off by default.
    std::int32_t FillRefer = 0;            // 1: the fills take their boundary from every visible layer
    std::int32_t FillGap = 0;              // 0..kMaxFillGap: gaps up to this many pixels count as closed
    std::int32_t SymMode = 0;              // SymmetryMode of paint/symmetry.h
    std::int32_t SymX = kSymAxisUnplaced;  // the axes or centre in sixteenths of a pixel, or unplaced
    std::int32_t SymY = kSymAxisUnplaced;  // (then the image's centre)
    std::int32_t SymCount = 6;             // radial copies, kMinRadialCopies..kMaxRadialCopies
    // The perspective ruler: the two horizon points and the third, each kPerspUnplaced or a
    // position; PerspThird 1 when the third point serves the verticals.
    std::int32_t PerspX1 = kPerspUnplaced, PerspY1 = kPerspUnplaced;
    std::int32_t PerspX2 = kPerspUnplaced, PerspY2 = kPerspUnplaced;
    std::int32_t PerspX3 = kPerspUnplaced, PerspY3 = kPerspUnplaced;
    std::int32_t PerspThird = 0;

    // [Input] the key that plays Alt's part besides Alt (settings/alt_substitute.h), none by default.
    std::int32_t AltSubstitute = 0;

    // [Key]
    KeyTable keyTable;

    AppSettings() { loadDefaultKeyTable(keyTable); }
};

// Brings the values that other code relies on into the ranges the settings
// dialogs allow (a hand-edited file can hold anything). DefImgW and DefImgH
// stay as read: a start-up size above 9000 makes the start-up document fail.
// A Succ_FileName holding characters that checkFileName refuses is emptied.
void clampSettingsToRanges(AppSettings& settings);

// Reads a settings file. Every value not found keeps its default; a missing,
// empty or unreadable file gives all defaults. Returns whether the file was
// read. `settings` and `placement` are filled in any case.
bool loadSettings(const std::string& path, AppSettings& settings, WindowPlacementRecord& placement);
// Reads config.ini from the program's folder.
bool loadSettings(AppSettings& settings, WindowPlacementRecord& placement);

// The complete settings file text, in the order it is written.
std::string settingsFileText(const AppSettings& settings, const WindowPlacementRecord& placement);
// Writes the settings file anew; on failure the old file stays as it was.
bool saveSettings(const std::string& path, const AppSettings& settings,
                  const WindowPlacementRecord& placement);
// Writes config.ini in the program's folder.
bool saveSettings(const AppSettings& settings, const WindowPlacementRecord& placement);
