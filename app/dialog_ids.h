#pragma once
// Numbers of the program's resources: the menu and dialog templates, and the control ids of the
// dialogs built from them (shared between the template table and the dialog code).

// Templates.
enum ResourceId : int {
    resMainMenu = 102,
    dlgVersion = 104,
    dlgGrid = 114,
    dlgNewImage = 115,
    dlgScale = 118,
    dlgImageSize = 119,
    dlgProgress = 124,
    dlgAnimationTest = 125,
    resAnimationTestMenu = 126,
    dlgAnimationTestSettings = 127,
    dlgAnimatedGifOutput = 128,
    dlgSequenceOutput = 129,
    dlgMediaOutput = 138,
    dlgColorize = 140,
    dlgColorizeProgress = 141,
};

// Controls of the image dialogs (new image, image size, scale, grid).
enum ImageDialogControl : int {
    idcWidth = 1000,
    idcHeight = 1001,
    idcWidthPercent = 1002,   // scale
    idcHeightPercent = 1003,  // scale
    idcGridDensity = 1002,    // grid
    idcWidthSpin = 1050,
    idcHeightSpin = 1051,
    idcWidthPercentSpin = 1052,
    idcHeightPercentSpin = 1053,
    idcGridDensitySpin = 1052,
    idcCurrentSize = 1100,
    idcRecentSizes = 1150,  // new image: the arrow button with the recent sizes
    idcGridColour = 1150,   // grid: the colour button
    idcKeepAspect = 1250,
    idcAnchorFirst = 1400,  // image size: the nine anchor buttons, row by row
    idcAnchorLast = 1408,
};

// Controls of the progress dialog.
enum ProgressDialogControl : int { idcProgressBar = 1001 };

// Commands of the recent-sizes menu of the new image dialog: the first, and one per entry after it.
constexpr int kRecentSizeCommand = 3000;
