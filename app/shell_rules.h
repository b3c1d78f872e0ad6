#pragma once
// Small rules of the application shell that do not need a window: the title, the hide-all
// toggles, the sizing limits and the command-line path.
#include <cstdint>
#include <string>
#include <vector>

// "Linetta - " followed by "新規作成", the file name alone, or the whole path.
std::string windowTitle(const std::string& documentPath, bool fileNameOnly);

// The part after the last '\' or '/'.
std::string fileNamePart(const std::string& path);

// The toggle commands the hide-all command runs, in order, and the new flag values.
struct HideAllResult {
    std::vector<uint16_t> toggles;
    uint16_t viewBkFlag = 0;
};
HideAllResult hideAllToggles(uint16_t viewFlag, uint16_t viewBkFlag);

// The edges of a sizing drag, numbered as the window layer's WMSZ_ values.
enum SizingEdge : int {
    kSizingLeft = 1,
    kSizingRight = 2,
    kSizingTop = 3,
    kSizingTopLeft = 4,
    kSizingTopRight = 5,
    kSizingBottom = 6,
    kSizingBottomLeft = 7,
    kSizingBottomRight = 8
};

// Sizing limits of the main window: the edge being dragged (a SizingEdge) moves.
struct SizingRect {
    int32_t left, top, right, bottom;
};
void clampSizing(int edge, SizingRect& r, int32_t maxW, int32_t maxH, int32_t minW = 200, int32_t minH = 200);
