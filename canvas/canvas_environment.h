#pragma once
// The complete controller host: the document side of CanvasDocumentOps plus the window services
// and the tablet's last packet.
#include "canvas/canvas_document_ops.h"
#include "canvas/tablet_input.h"
#include "canvas/window_services.h"

class CanvasEnvironment : public CanvasDocumentOps {
public:
    CanvasWindowServices services;
    TabletInput* tablet = nullptr;
    int32_t keyDragKeys[keyDragCount] = {};

    bool keyHeld(int virtualKey) override;
    int keyPlusDragKey(int action) override;
    ViewPoint cursorScreen() override;
    ViewPoint clientOriginScreen() override;
    bool cursorOverCanvas() override;
    uint32_t tickCount() override;
    void tabletPacket(double& screenX, double& screenY, float& pressure) override;
    void captureMouse() override;
    void releaseMouse() override;
    void setCanvasCursor(int32_t tool) override;
    void repaintNow() override;
    void xorBrushCircle(int32_t x, int32_t y, int32_t diameter) override;

    // Draws the inverted brush circle (set by the owner of the renderer).
    std::function<void(int32_t, int32_t, int32_t)> drawBrushCircle;
};
