#pragma once
// The rest of the program as the canvas controller sees it, for tests where nothing happens there.
#include "canvas/canvas_input.h"

struct QuietCanvasShell : CanvasShell {
    InputOptions options() override { return {}; }
    void undoOneStep() override {}
    void autoSave() override {}
    void selectLayerNeighbour(bool) override {}
    void toolChanged(int32_t) override {}
    void brushChanged() override {}
    void interactionEnded() override {}
};
