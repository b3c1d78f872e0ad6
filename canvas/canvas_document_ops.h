#pragma once
// The document side of the canvas controller: strokes through the stroke engine, the dot line,
// brush slots, layer selection, and the redraw of what the painting engine changed. The window
// side (keys, cursor, capture, tablet) is left to the canvas window.
#include <functional>

#include "canvas/canvas_input.h"
#include "canvas/canvas_view.h"
#include "paint/paint_observer.h"

class AreaTools;
class Document;

class CanvasDocumentOps : public CanvasInputHost, public PaintObserver {
public:
    Document* document = nullptr;
    CanvasView* view = nullptr;
    // The area and text tools; without them those tools are unavailable.
    AreaTools* areaTools = nullptr;

    // Hooks into windows that other parts of the program own; each may be empty.
    std::function<void()> onUndo;                            // undo one step with its refreshes
    std::function<void(const Rect&)> onLayerChangeFinished;  // layer window row, preview
    std::function<void(int32_t)> onToolChanged;              // control window tool button
    std::function<void()> onBrushChanged;                    // control window (working brush, slider)
    std::function<void()> onAutoSave;                        // write AutoSave.lnt
    std::function<void(bool)> onSelectLayerNeighbour;        // wheel: layer above/below

    InputOptions options() override;

    void beginStroke(const InputSample& sample, bool erase) override;
    void continueStroke(const InputSample& sample, uint32_t now) override;
    void endStroke(const InputSample& sample, uint32_t now) override;
    void dotLineBegin(const InputSample& sample, uint32_t now) override;
    void dotLineTo(const InputSample& sample, uint32_t now) override;
    void dotLineEnd(const InputSample& sample, uint32_t now) override;
    void fillAt(int32_t x, int32_t y, bool erase) override;
    void undoOneStep() override;

    int32_t brushSize(bool eraserEntry) override;
    int32_t strokeBrushSize(bool erase) override;
    void setBrushSize(bool eraserEntry, int32_t size) override;
    void switchMode(int32_t tool) override;
    void toolChanged(int32_t tool) override;
    void selectLayerNeighbour(bool down) override;

    bool startOperation(ToolOperation op, InteractionState& state) override;
    void operationMove(InteractionState state, ViewPoint client, ViewPoint screen) override;
    void operationRelease(InteractionState state) override;
    bool toolAvailable(int32_t tool) override;
    int32_t rulerType() override { return 0; }
    InputSample constrainByRuler(const InputSample& s) override { return s; }
    void prepareRulerStroke(const InputSample&) override {}
    void autoSave() override;

    void layerAreaChanged(const Rect& area) override;
    void layerChangeFinished(const Rect& area) override;

private:
    ViewPoint clientCursor();
    bool strokeBegun_ = false;
};
