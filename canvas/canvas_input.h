#pragma once
// The canvas controller: tool model, interaction state machine and the routing of pointer, wheel,
// key and pen side-switch events to drawing operations.
//
// The road of a pen sample from the platform to the screen:
//  1. The tablet context turns each tablet event, while it is delivered, into a PointerSample
//     (position in tablet units, pressure with the device's maximum, buttons, the event's keys and
//     time stamp, device) and hands it to the canvas window (a mouse message becomes one there).
//  2. TabletInput maps the position to the window once, adds the drag keys and pushes the sample
//     into CanvasInput::pointerDown / pointerMove / pointerUp.
//  3. CanvasInput maps the position through the view (ViewGeometry::windowToImage) and the ruler
//     into an InputSample in image coordinates.
//  4. At pen-down the ToolProvider starts a tool (a free stroke: a StrokeSession with the brush's
//     StrokeParams); the tool gets every further sample.
//  5. The tool draws into the document and returns a ToolResult: the changed area, later the undo.
//  6. CanvasInput asks the view to recomposite and re-render that area into the back buffer.
//  7. The canvas window repaints the back buffer on screen (CanvasInputHost::repaintNow).
//  8. At pen-up the undo record goes into the history and the shell refreshes layer row and preview.
#include <cstdint>
#include <memory>

#include "canvas/canvas_tool.h"
#include "canvas/canvas_view.h"
#include "canvas/pointer_sample.h"
#include "canvas/rotation_drag.h"
#include "settings/app_settings.h"

class Document;
struct BrushState;

enum CanvasToolIndex : int32_t {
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
    drawEnclose = 9,
    drawLasso = 10,
    drawTypeCount = 11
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

// Settings of the pen side switches (SideType1, SideType2).
enum SideSwitchFunction : int32_t {
    sideDriver = 0,  // the tablet driver's own mapping applies
    sideErase = 1,
    sideCanvasMove = 2,
    sideCanvasRotation = 3,
    sideUndo = 4,
    sidePenEraserSwitch = 5
};

// Settings of the right button (RBttFunc) and the wheel (WheelFunc).
enum RightButtonFunction : int32_t { rightErase = 0, rightCanvasMove = 1, rightUndo = 2 };
enum WheelFunction : int32_t { wheelZoom = 0, wheelLayer = 1 };

// Virtual-key codes the controller reads.
constexpr int kVkBack = 0x08;
constexpr int kVkReturn = 0x0D;
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkMenu = 0x12;  // Alt
constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;

struct InputOptions {
    int32_t optFlag = kOptConfirmOverwrite | kOptConfirmExit | kOptAutoActivate | kOptBrushCircle |
                      kOptBrushCircleEraserOnly;
    int32_t rbttFunc = rightErase;
    int32_t wheelFunc = wheelZoom;
    int32_t sideType1 = sideDriver;
    int32_t sideType2 = sideDriver;
    int32_t shiftAdd = 10;
    int32_t autoSaveMin = 5;
    int32_t scaleDownAdd = 20;
    int32_t scaleUpAdd = 50;
};
// The controller's options from the settings.
InputOptions inputOptions(const AppSettings& s);

// What the controller needs of the canvas window; implemented by CanvasWindow (and by test fakes).
class CanvasInputHost {
public:
    virtual ~CanvasInputHost() = default;
    // Where inverted previews are drawn (the back buffer); null when there is none.
    virtual CanvasPreview* preview() = 0;
    virtual void captureMouse(bool on) = 0;
    virtual void setCanvasCursor(int32_t tool) = 0;
    // Shows what was rendered into the back buffer now.
    virtual void repaintNow() = 0;
};

// What the controller tells the rest of the program; implemented by the application state.
class CanvasShell {
public:
    virtual ~CanvasShell() = default;
    virtual InputOptions options() = 0;
    virtual void undoOneStep() = 0;
    virtual void autoSave() = 0;
    virtual void selectLayerNeighbour(bool down) = 0;
    // The tool button of the control window; a floating selection is committed.
    virtual void toolChanged(int32_t tool) = 0;
    // The working brush or a slot changed (control window, size slider).
    virtual void brushChanged() = 0;
    // An interaction ended (some read other layers, such as fills with a reference): the document's
    // idle work may run.
    virtual void interactionEnded() = 0;
    // A tool refused its work because the machine cannot give the memory it needs.
    virtual void memoryShort() {}
};

class CanvasInput {
public:
    CanvasInput(CanvasView& view, Document& document, BrushState& brushes, CanvasShell& shell,
                ToolProvider& tools)
        : view_(view), document_(document), brushes_(brushes), shell_(shell), tools_(tools)
    {
    }
    // The canvas window, once it exists (null: nothing is captured, shown or previewed).
    void attachWindow(CanvasInputHost* window) { window_ = window; }

    int32_t tool = toolPen;
    int32_t drawType = drawFree;
    InteractionState state = InteractionState::idle;
    int32_t downKind = 0;
    PointerDevice source = PointerDevice::mouse;  // the device class that runs the interaction
    uint16_t eraseMode = 0;
    uint16_t altAtDown = 0;
    ViewPoint lastCursor;  // window position at the previous event
    uint32_t lastPenUpTick = 0;
    bool penUpSeen = false;
    uint32_t lastAutoSaveTick = 0;
    int32_t circleDiameter = -1;
    InputSample strokeStart;

    void pointerDown(int32_t kind, const PointerSample& s);
    void pointerMove(const PointerSample& s);
    void pointerUp(int32_t kind, const PointerSample& s);
    // A key at tick now; true when a waiting multi-click interaction consumed it (Esc and Enter end
    // it like a right-button release).
    bool keyDown(int virtualKey, uint32_t now);
    void wheel(int32_t delta);
    void selectTool(int32_t index, bool fromKey);
    // Tablet pen tip released (for the 500 ms rule).
    void notePenUp(uint32_t tick)
    {
        lastPenUpTick = tick;
        penUpSeen = true;
    }
    void resetAutoSaveClock(uint32_t now) { lastAutoSaveTick = now; }
    bool idle() const { return state == InteractionState::idle; }
    // The text dialog closed: the text placement interaction ends.
    void endTextPlacement();
    bool waitingForClicks() const
    {
        return state == InteractionState::bezierHandle || state == InteractionState::spline ||
               state == InteractionState::multiClick;
    }
    bool fromMouse() const { return source == PointerDevice::mouse; }

private:
    void primaryDispatch(const PointerSample& s);
    void rightDispatch(const PointerSample& s);
    void sideDispatch(int32_t setting, const PointerSample& s);
    bool keyDragHeld(const PointerSample& s, int action) const;
    void startFreeStroke(const PointerSample& s, bool mouseDriven);
    void startCanvasRotation(const PointerSample& s);
    void startBrushSizeDrag(const PointerSample& s);
    bool startTool(ToolOperation op, const PointerSample& s);
    void apply(const ToolResult& r);
    void endInteraction(uint32_t now);
    void autoSaveCheck(uint32_t now);
    InputSample imageSample(const PointerSample& s, bool applyRuler);
    bool eventMatches(const PointerSample& s) const;
    int32_t brushSize(bool eraserEntry) const;
    void setBrushSize(bool eraserEntry, int32_t size);

    CanvasView& view_;
    Document& document_;
    BrushState& brushes_;
    CanvasShell& shell_;
    ToolProvider& tools_;
    CanvasInputHost* window_ = nullptr;
    // The brush circle inverted in the window's preview (nothing without a window).
    void xorBrushCircle(int32_t x, int32_t y, int32_t diameter);
    std::unique_ptr<CanvasTool> active_;
    RotationDrag rotation_;
    bool sizeForEraserEntry_ = false;
    ViewPoint sizeCentre_;
    ViewPoint circleCentre_;
    // The press came through the tablet's packets (the pen tip or a side switch). The window layer
    // does not deliver mouse messages while the pen is near, so such interactions also follow the
    // tablet's moves and releases.
    bool tabletDriven_ = false;
};
