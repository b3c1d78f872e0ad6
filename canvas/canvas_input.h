#pragma once
// The canvas controller: tool model, interaction state machine and the routing of pointer,
// wheel, key and pen side-switch events to drawing operations. Everything it needs from the
// window system, the document and the other palettes is behind CanvasInputHost.
#include <cstdint>

#include "canvas/canvas_view.h"
#include "canvas/rotation_drag.h"
#include "settings/app_settings.h"

enum CanvasTool : int32_t {
    toolPen = 0,
    toolEraser = 1,
    toolImageMove = 2,
    toolAreaMove = 3,
    toolAreaErase = 4,
    toolTrimming = 5,
    toolCanvasRotation = 6,
    toolText = 7,
    toolDotLine = 8,
    toolCount = 9
};

enum DrawType : int32_t {
    drawFree = 0,
    drawLine = 1,
    drawRectangle = 2,
    drawEllipse = 3,
    drawPolyline = 4,
    drawConcentrated = 5,
    drawBezier = 6,
    drawSpline = 7,
    drawFill = 8,
    drawTypeCount = 9
};

enum KeyDragAction : int32_t {
    keyDragErase = 0,
    keyDragLine = 1,
    keyDragRectangle = 2,
    keyDragAreaErase = 3,
    keyDragTrimming = 4,
    keyDragBezier = 5,
    keyDragEllipse = 6,
    keyDragImageMove = 7,
    keyDragFillPen = 8,
    keyDragRotation = 9,
    keyDragFillEraser = 10,
    keyDragCount = 11
};

enum PointerKind : int32_t {
    pointerPrimary = 0,
    pointerRight = 1,
    pointerMiddle = 2,
    pointerSidePen = 3,
    pointerSideTail = 4
};

enum class InteractionState {
    idle,
    freeStroke,
    canvasMove,
    canvasRotation,
    imageMove,
    areaSelection,
    areaDrag,
    brushSizeDrag,
    lineLikeDrag,
    bezierHandle,
    ellipseDrag,
    rectangleDrag,
    spline,
    multiClick,
    rulerCentre,
    textPlacement,
    dotLine,
    done
};

// Operations started by the primary dispatch that other parts of the canvas provide (shapes,
// curves, area tools, text, rulers). Each may be unavailable; then the press does nothing.
enum class ToolOperation {
    imageMove,
    areaMoveCopy,
    areaErase,
    trimming,
    textPlacement,
    straightLine,
    rectangle,
    ellipse,
    polyline,
    concentrated,
    bezier,
    spline,
    rulerSetting
};

struct InputSample {
    double x = 0.0;
    double y = 0.0;
    float pressure = 1.0f;
};

// Virtual-key codes the controller reads.
constexpr int kVkBack = 0x08;
constexpr int kVkReturn = 0x0D;
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkMenu = 0x12;  // Alt
constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;

struct InputOptions {
    int32_t optFlag = 0x6E;
    int32_t rbttFunc = 0;
    int32_t wheelFunc = 0;
    int32_t sideType1 = 0;
    int32_t sideType2 = 0;
    int32_t shiftAdd = 10;
    int32_t autoSaveMin = 5;
    int32_t scaleDownAdd = 20;
    int32_t scaleUpAdd = 50;
};

class CanvasInputHost {
public:
    virtual ~CanvasInputHost() = default;

    // Environment.
    virtual InputOptions options() = 0;
    virtual bool keyHeld(int virtualKey) = 0;
    // Virtual key assigned to a key-plus-drag action, 0 when none.
    virtual int keyPlusDragKey(int action) = 0;
    virtual ViewPoint cursorScreen() = 0;
    virtual ViewPoint clientOriginScreen() = 0;
    // The window under the cursor is the canvas window.
    virtual bool cursorOverCanvas() = 0;
    virtual uint32_t tickCount() = 0;
    // Last tablet packet: position in screen coordinates (sub-pixel) and normalised pressure.
    virtual void tabletPacket(double& screenX, double& screenY, float& pressure) = 0;

    // Window effects.
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    virtual void setCanvasCursor(int32_t tool) = 0;
    virtual void repaintNow() = 0;
    virtual void xorBrushCircle(int32_t x, int32_t y, int32_t diameter) = 0;

    // Free-hand strokes (the stroke engine).
    virtual void beginStroke(const InputSample& sample, bool erase) = 0;
    virtual void continueStroke(const InputSample& sample, uint32_t now) = 0;
    virtual void endStroke(const InputSample& sample, uint32_t now) = 0;
    // One-pixel dot line on the current layer; the sample's position is truncated to a pixel.
    virtual void dotLineBegin(const InputSample& sample, uint32_t now) = 0;
    virtual void dotLineTo(const InputSample& sample, uint32_t now) = 0;
    virtual void dotLineEnd(const InputSample& sample, uint32_t now) = 0;
    // Flood fill at an image pixel: ink with the working density, or erase.
    virtual void fillAt(int32_t x, int32_t y, bool erase) = 0;
    virtual void undoOneStep() = 0;

    // Brush slots.
    // Size in tenths of a pixel of the working brush, or of the eraser's list entry.
    virtual int32_t brushSize(bool eraserEntry) = 0;
    // Size of the brush a stroke in this mode would use.
    virtual int32_t strokeBrushSize(bool erase) = 0;
    virtual void setBrushSize(bool eraserEntry, int32_t size) = 0;
    virtual void switchMode(int32_t tool) = 0;
    virtual void toolChanged(int32_t tool) = 0;  // control window button; commit a floating selection
    virtual void selectLayerNeighbour(bool down) = 0;

    // Operations of the other tools; false when the operation is not available or refused.
    virtual bool startOperation(ToolOperation op, InteractionState& state) = 0;
    // Move and release steps of the image move, area selection and area drag that startOperation
    // began; the cursor in client and screen pixels.
    virtual void operationMove(InteractionState, ViewPoint /*client*/, ViewPoint /*screen*/) {}
    virtual void operationRelease(InteractionState) {}
    virtual bool toolAvailable(int32_t tool) = 0;
    // Ruler selected in the information window (0 = off).
    virtual int32_t rulerType() = 0;
    virtual InputSample constrainByRuler(const InputSample& s) = 0;
    virtual void prepareRulerStroke(const InputSample& s) = 0;

    virtual void autoSave() = 0;
};

class CanvasInput {
public:
    CanvasInput(CanvasView& view, CanvasInputHost& host) : view_(view), host_(host) {}

    int32_t tool = toolPen;
    int32_t drawType = drawFree;
    InteractionState state = InteractionState::idle;
    int32_t subMode = 0;
    int32_t downKind = 0;
    uint16_t source = 1;  // 1 mouse, 0 tablet
    uint16_t eraseMode = 0;
    uint16_t altAtDown = 0;
    ViewPoint lastCursor;
    ViewPoint pointA;
    uint32_t lastPenUpTick = 0;
    bool penUpSeen = false;
    uint32_t lastAutoSaveTick = 0;
    int32_t circleDiameter = -1;
    InputSample strokeStart;

    void pointerDown(int32_t kind, bool tabletEraser, bool fromMouse);
    void pointerMove(bool fromMouse);
    void pointerUp(int32_t kind, bool fromMouse);
    // Returns true when the key was consumed by a waiting multi-click interaction.
    bool keyDown(int virtualKey);
    void wheel(int32_t delta);
    void selectTool(int32_t index, bool fromKey);
    InputSample currentSample(bool applyRuler);
    // Tablet pen tip released (for the 500 ms rule).
    void notePenUp(uint32_t tick)
    {
        lastPenUpTick = tick;
        penUpSeen = true;
    }
    void resetAutoSaveClock() { lastAutoSaveTick = host_.tickCount(); }
    bool idle() const { return state == InteractionState::idle; }
    // The text dialog closed: text placement is over.
    void endTextPlacement()
    {
        if (state == InteractionState::textPlacement) state = InteractionState::idle;
    }
    bool waitingForClicks() const
    {
        return state == InteractionState::bezierHandle || state == InteractionState::spline ||
               state == InteractionState::multiClick;
    }

    // Key-plus-drag queries.
    bool keyDragHeld(int action);
    bool anyKeyDragHeld();

private:
    void primaryDispatch(bool tabletEraser, bool fromMouse);
    void rightDispatch();
    void sideDispatch(int32_t setting);
    void startFreeStroke(bool fromMouse);
    void startCanvasMove();
    void startCanvasRotation();
    void startBrushSizeDrag();
    void startDotLine();
    void fillClick();
    bool startOp(ToolOperation op);
    void endInteraction();
    void autoSaveCheck();
    ViewPoint clientCursor();
    bool eventMatches(bool fromMouse) const;

    CanvasView& view_;
    CanvasInputHost& host_;
    RotationDrag rotation_;
    bool sizeForEraserEntry_ = false;
    ViewPoint sizeCentre_;
    ViewPoint circleCentre_;
    ViewPoint dotPoint_;
    InputSample dotLast_;
    // The press came through the tablet's packets (the pen tip or a side switch). The window layer
    // does not deliver mouse messages while the pen is near, so such interactions also follow the
    // tablet's moves and releases.
    bool tabletDriven_ = false;
};
