#pragma once
// Command identifiers of the main menu and of the commands other windows forward to it.
#include <cstdint>

enum CommandId : uint16_t {
    // Ten consecutive ids; id - cmdRecentFirst gives 0 to 9.
    cmdRecentFirst = 8000,
    cmdRecentLast = 8009,

    cmdNew = 40001,
    cmdOpen = 40002,
    cmdSave = 40003,
    cmdSaveAs = 40004,
    cmdOpenAutoSave = 40005,
    cmdAnimatedGif = 40006,
    cmdSequentialOutput = 40007,
    cmdExit = 40010,
    cmdRecentPlaceholder = 40011,
    cmdSaveAlphaPng = 40012,
    cmdMediaOutput = 40013,

    cmdUndo = 40050,
    cmdRedo = 40051,
    cmdCopyWhole = 40052,
    cmdClearLayer = 40053,
    cmdImageSize = 40054,
    cmdFlipAllHorizontal = 40055,
    cmdFlipAllVertical = 40056,
    cmdTurnAllRight = 40057,
    cmdTurnAllLeft = 40058,
    cmdScaleAll = 40059,
    cmdFlipLayerHorizontal = 40060,
    cmdFlipLayerVertical = 40061,
    cmdInvertLayer = 40062,
    cmdCopyLayer = 40063,
    cmdPasteRgb = 40064,
    cmdPaste32 = 40065,

    cmdControlWindow = 40100,
    cmdLayerWindow = 40101,
    cmdPreviewWindow = 40102,
    cmdImageViewWindow = 40103,
    cmdAnimationTest = 40104,
    // Keep these eight in step with kZoomPresets: cmdZoom100 - cmdZoom25 = 3, and entry 3 is 100.
    cmdZoom25 = 40105,
    cmdZoom50 = 40106,
    cmdZoom75 = 40107,
    cmdZoom100 = 40108,
    cmdZoom150 = 40109,
    cmdZoom200 = 40110,
    cmdZoom400 = 40111,
    cmdZoom500 = 40112,
    cmdGrid = 40120,
    cmdHideAll = 40121,
    cmdScrollBars = 40122,
    cmdAnimEditMode = 40123,
    cmdInfoWindow = 40124,
    cmdMirror = 40125,
    cmdScrollReset = 40126,
    cmdSizeListWindow = 40127,
    cmdFullScreen = 40128,

    cmdHelp = 40150,
    cmdHomePage = 40151,
    cmdVersion = 40152,

    cmdEnvironment = 40200,
    cmdKeySettings = 40201,
    cmdGridSettings = 40202,
    cmdBrushList = 40203,
    cmdBrushShapes = 40204,
    cmdLineSettings = 40205,

    // The line-art submenu: each choice list is a run of consecutive ids.
    cmdFillReferVisible = 40250,
    cmdFillGapOff = 40251,      // .. 40258
    cmdSymmetryOff = 40260,     // .. 40264
    cmdSymmetryCount2 = 40270,  // .. 40280
    cmdSymmetryCentre = 40290,
    cmdSymmetryPlace = 40291,
    cmdPerspectiveTwo = 40293,
    cmdPerspectiveThree = 40294,
    cmdColorize = 40295,     // colour from hints (dialog)
    cmdDrawEnclose = 40296,  // the enclose-and-fill draw type
    cmdDrawLasso = 40297,    // the lasso fill draw type

    cmdLayerNew = 41300,
    cmdLayerDuplicate = 41301,
    cmdLayerDelete = 41302,
    cmdLayerMergeDownMove = 41303,
    cmdLayerMergeDown = 41304,
};

// The zoom presets of the view menu, in command order.
constexpr int32_t kZoomPresets[8] = {25, 50, 75, 100, 150, 200, 400, 500};
