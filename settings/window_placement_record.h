#pragma once

#include <cstdint>

// Window geometry from the [Window] section of config.ini, in screen pixels.
// kNoPosition in the first field of a group (the left or x value) means that
// nothing was saved and the group takes its default placement.
struct WindowPlacementRecord {
    static constexpr std::int32_t kNoPosition = -10000;

    // main window normal rectangle and show state (1 normal, 2 minimised, 3 maximised)
    std::int32_t MainWinLeft = kNoPosition;
    std::int32_t MainWinTop = 0;
    std::int32_t MainWinRight = 500;
    std::int32_t MainWinBottom = 500;
    std::int32_t MainShowCmd = 1;
    // control window position
    std::int32_t CtlWinX = kNoPosition;
    std::int32_t CtlWinY = kNoPosition;
    // layer window position and height
    std::int32_t LayerWinX = kNoPosition;
    std::int32_t LayerWinY = kNoPosition;
    std::int32_t LayerWinH = 290;
    // preview window rectangle
    std::int32_t PrevWinLeft = kNoPosition;
    std::int32_t PrevWinTop = kNoPosition;
    std::int32_t PrevWinRight = 0;
    std::int32_t PrevWinBottom = 0;
    // image view window rectangle
    std::int32_t ImgVWinLeft = kNoPosition;
    std::int32_t ImgVWinTop = kNoPosition;
    std::int32_t ImgVWinRight = 0;
    std::int32_t ImgVWinBottom = 0;
    // information window position
    std::int32_t InfoWinX = kNoPosition;
    std::int32_t InfoWinY = kNoPosition;
    // size list window rectangle
    std::int32_t SListWinLeft = kNoPosition;
    std::int32_t SListWinTop = kNoPosition;
    std::int32_t SListWinRight = 0;
    std::int32_t SListWinBottom = 0;
    // text dialog position
    std::int32_t TextWinX = kNoPosition;
    std::int32_t TextWinY = kNoPosition;
};
