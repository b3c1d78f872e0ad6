#pragma once
// How the painting engine tells the views what it changed. The canvas implements it.
#include "core/rect.h"

class PaintObserver {
public:
    virtual ~PaintObserver() = default;
    // The current layer changed inside area (image pixels, inside the document): recomposite the
    // area and show it on the canvas.
    virtual void layerAreaChanged(const Rect& area) = 0;
    // A tool has finished changing the current layer over area: refresh the layer window's row of
    // the current layer and, while it is shown, the preview window.
    virtual void layerChangeFinished(const Rect& area) = 0;
};
