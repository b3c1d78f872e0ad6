/*
 * Runs the canvas's pointer, key and wheel input as one state machine: a press chooses an
 * interaction, moves and releases feed it, and endInteraction() returns to idle. Scrolling,
 * rotation and the brush size drag are handled here; other interactions run in a CanvasTool held
 * in active_, whose results pass through apply() for redraws, undo and refreshes. The brush circle
 * is inverted, so it is erased by drawing it again with the centre and diameter last used; these
 * may change only while it is off.
 */
#include "canvas/canvas_input.h"

#include <algorithm>
#include <cmath>

#include "core/document.h"
#include "paint/brush_state.h"

namespace {
// A mouse click this soon after the pen left the tablet is the tap's echo, not a new press.
constexpr uint32_t kTabletEchoMs = 500;
// In tenths of a pixel: 0.5 to 100 pixels.
constexpr int32_t kMinBrushSize = 5;
constexpr int32_t kMaxBrushSize = 1000;
constexpr uint32_t kMsPerMinute = 60000;
constexpr int32_t kMinAutoSaveMin = 1;
constexpr int32_t kMaxAutoSaveMin = 60;
// A brush size in tenths of a pixel times the zoom in percent, over this, is window pixels.
constexpr int32_t kTenthsTimesPercent = 1000;

// Floors instead of casting, so -0.5 becomes -1 and fails the bounds test of pointerDown(); a cast
// would make it column 0.
ViewPoint windowPoint(const PointerSample& s)
{
    return {static_cast<int32_t>(std::floor(s.x)), static_cast<int32_t>(std::floor(s.y))};
}
}  // namespace

InputOptions inputOptions(const AppSettings& s)
{
    InputOptions o;
    o.optFlag = s.OptFlag;
    o.rbttFunc = s.RBttFunc;
    o.wheelFunc = s.WheelFunc;
    o.sideType1 = s.SideType1;
    o.sideType2 = s.SideType2;
    o.shiftAdd = s.ShiftAdd;
    o.autoSaveMin = s.AutoSaveMin;
    o.scaleDownAdd = s.ScaleDownAdd;
    o.scaleUpAdd = s.ScaleUpAdd;
    return o;
}

// Tells whether an event belongs to the running interaction. The second half is needed because an
// interaction started with the pen may count as mouse-driven, for example an erasing side button,
// while its moves still arrive as pen samples.
bool CanvasInput::eventMatches(const PointerSample& s) const
{
    return s.fromMouse() == fromMouse() || (tabletDriven_ && !s.fromMouse());
}

// The action is a bit number in dragKeys: action 3 tests the value 8. The range test comes first,
// so the shift never gets a negative count.
bool CanvasInput::keyDragHeld(const PointerSample& s, int action) const
{
    return action >= 0 && action < keyDragCount && (s.dragKeys & (1u << action)) != 0;
}

// Converts to image pixels but keeps the unrounded window position too, which the area tools work
// from. The ruler comes last, because it gets the complete sample. The sample that starts a tool
// is taken without it.
InputSample CanvasInput::imageSample(const PointerSample& s, bool applyRuler)
{
    const ViewPointF p = view_.g.windowToImage(s.x, s.y);
    InputSample out;
    out.x = p.x;
    out.y = p.y;
    // Mouse-driven interactions draw with full pressure whatever device moves the pointer.
    out.pressure = fromMouse() ? 1.0f : s.pressure;
    out.windowX = s.x;
    out.windowY = s.y;
    out.buttons = s.buttons;
    out.modifiers = s.modifiers;
    out.time = s.time;
    out.device = s.device;
    if (applyRuler && tools_.rulerType() != 0) out = tools_.constrainByRuler(out);
    return out;
}

void CanvasInput::pointerDown(int32_t kind, const PointerSample& s)
{
    if (state != InteractionState::idle) {
        // A further primary press goes to the running tool, such as another click of a path or a
        // new place for the text. Presses of other buttons are ignored until the interaction ends.
        if (kind == pointerPrimary && active_ && eventMatches(s)) apply(active_->press(imageSample(s, true)));
        return;
    }
    if (!s.overCanvas) return;
    const ViewPoint c = windowPoint(s);
    if (c.x < 0 || c.y < 0 || c.x >= view_.g.viewWidth || c.y >= view_.g.viewHeight) return;
    // The unsigned difference stays right when the tick count wraps: pen up at 0xFFFFFF00 and a
    // click at 0x00000064 are 356 ms apart, so the click is dropped.
    if (kind == pointerPrimary && s.fromMouse() && penUpSeen &&
        static_cast<uint32_t>(s.time - lastPenUpTick) < kTabletEchoMs)
        return;

    lastCursor = c;
    downKind = kind;
    // Each press starts as mouse-driven, and only startFreeStroke() may change that. tabletDriven_
    // remembers that a pen made the press, so that eventMatches() accepts its later samples. Both
    // must be set before the dispatch, which takes samples.
    source = PointerDevice::mouse;
    tabletDriven_ = !s.fromMouse() || kind == pointerSidePen || kind == pointerSideTail;
    altAtDown = s.held(modifierAlt) ? 1 : 0;

    const InputOptions o = shell_.options();
    switch (kind) {
        case pointerPrimary:
            primaryDispatch(s);
            break;
        case pointerRight:
            rightDispatch(s);
            break;
        case pointerMiddle:
            state = InteractionState::canvasMove;
            break;
        case pointerSidePen:
            sideDispatch(o.sideType1, s);
            break;
        case pointerSideTail:
            sideDispatch(o.sideType2, s);
            break;
        default:
            break;
    }
    // Tested after the dispatch, which sets the state. A press that is already done is captured
    // too, since its release has to arrive to return to idle. Text placement is not captured: it
    // outlasts the button, and endTextPlacement() releases no capture.
    if (state != InteractionState::idle && state != InteractionState::textPlacement && window_)
        window_->captureMouse(true);
}

// Returns false and leaves the state alone when the provider makes no tool. Otherwise state,
// stroke flag and active_ are set before the first result is applied, because apply() redraws
// through the view and may ask active_ for its preview.
bool CanvasInput::startTool(ToolOperation op, const PointerSample& s)
{
    ToolStart start;
    start.sample = imageSample(s, false);
    start.erase = eraseMode != 0;
    start.altAtDown = altAtDown != 0;
    start.view = &view_.g;
    start.preview = window_ ? window_->preview() : nullptr;
    std::unique_ptr<CanvasTool> t = tools_.startTool(op, start);
    if (!t) return false;
    state = t->state();
    view_.freeStroke = state == InteractionState::freeStroke;
    if (view_.freeStroke) ++view_.strokeSerial;
    active_ = std::move(t);
    const ToolResult r = active_->begin(start.sample);
    apply(r);
    // The tool finished with its press. The state stays done until the button is released, so no
    // other interaction starts in between.
    if (state == InteractionState::done) active_.reset();
    return true;
}

// Redraws come before the preview, which is drawn over the canvas and would be covered by a later
// redraw. A result with empty rectangles causes no redraw of them and no row refresh.
void CanvasInput::apply(const ToolResult& r)
{
    if (!r.changed.isEmpty()) view_.redrawImageRect(r.changed);
    for (const Rect& a : r.alsoChanged)
        if (!a.isEmpty()) view_.redrawImageRect(a);
    if (r.redrawView) view_.redrawAll(false);
    if (r.previewAfterShow && active_) active_->drawPreview();
    commitUndo(document_, r.undo);
    // The layer's row follows the finished change; the canvas and the preview showed it as it went.
    if (!r.finished.isEmpty()) document_.notify(RefreshLayerRow, document_.currentIndex, r.finished);
    if (r.memoryRefused) shell_.memoryShort();
}

namespace {

// What a primary press starts: a tool the provider makes, or the canvas rotation.
struct PressStart {
    bool rotation = false;
    ToolOperation op = ToolOperation::freeStroke;
};
// Its op keeps the default value, which is not read when rotation is set.
constexpr PressStart kRotationStart{true};
constexpr PressStart toolStart(ToolOperation op)
{
    return PressStart{false, op};
}

// The tools that take every primary press.
struct ToolPress {
    int32_t tool;
    PressStart start;
};
// Searched right after the Space gestures, so with one of these tools neither a drag key nor Shift
// starts anything else.
constexpr ToolPress kToolPresses[] = {
    {toolImageMove, toolStart(ToolOperation::imageMove)},
    {toolAreaMove, toolStart(ToolOperation::areaMoveCopy)},
    {toolAreaErase, toolStart(ToolOperation::areaErase)},
    {toolTrimming, toolStart(ToolOperation::trimming)},
    {toolCanvasRotation, kRotationStart},
    {toolText, toolStart(ToolOperation::textPlacement)},
};

// Keys held for a drag that start a tool of their own, in the order they are asked.
struct KeyDragPress {
    int32_t action;
    PressStart start;
};
// With the keys of image move and rotation both held, image move starts.
constexpr KeyDragPress kKeyDragPresses[] = {
    {keyDragImageMove, toolStart(ToolOperation::imageMove)},
    {keyDragRotation, kRotationStart},
    {keyDragAreaErase, toolStart(ToolOperation::areaErase)},
    {keyDragTrimming, toolStart(ToolOperation::trimming)},
};

// Marks a row that only its drag key starts. Plain Bezier presses are found in kDrawTypePresses
// instead.
constexpr int32_t kNoDrawType = -1;
// The shapes: started by their drag key, or by a plain press in their draw type; in this order.
struct ShapePress {
    int32_t action;
    int32_t drawType;
    ToolOperation op;
};
constexpr ShapePress kShapePresses[] = {
    {keyDragLine, drawLine, ToolOperation::straightLine},
    {keyDragRectangle, drawRectangle, ToolOperation::rectangle},
    {keyDragEllipse, drawEllipse, ToolOperation::ellipse},
    {keyDragBezier, kNoDrawType, ToolOperation::bezier},
};

// The draw types whose plain presses start a tool; a plain press in any other draws freely.
struct DrawTypePress {
    int32_t drawType;
    ToolOperation op;
};
constexpr DrawTypePress kDrawTypePresses[] = {
    {drawPolyline, ToolOperation::polyline}, {drawConcentrated, ToolOperation::concentrated},
    {drawBezier, ToolOperation::bezier},     {drawSpline, ToolOperation::spline},
    {drawFill, ToolOperation::fill},         {drawEnclose, ToolOperation::enclose},
    {drawLasso, ToolOperation::lassoFill},
};

}  // namespace

// The first match wins: Space, tool, drag keys, Shift, ruler, dot line, shapes, draw type, and a
// free stroke if nothing else fits. Moving a test changes what a combination of keys does.
void CanvasInput::primaryDispatch(const PointerSample& s)
{
    if (s.held(modifierSpace)) {
        if (s.held(modifierControl))
            startCanvasRotation(s);
        else
            state = InteractionState::canvasMove;
        return;
    }
    // Settled before any tool starts, because startTool() copies it into the ToolStart.
    eraseMode =
        (tool == toolEraser || s.device == PointerDevice::penEraser || keyDragHeld(s, keyDragErase)) ? 1 : 0;
    const auto start = [&](const PressStart& p) {
        if (p.rotation)
            startCanvasRotation(s);
        else
            startTool(p.op, s);
    };

    for (const ToolPress& p : kToolPresses)
        if (p.tool == tool) {
            start(p.start);
            return;
        }
    for (const KeyDragPress& p : kKeyDragPresses)
        if (keyDragHeld(s, p.action)) {
            start(p.start);
            return;
        }
    if (keyDragHeld(s, keyDragFillPen) || keyDragHeld(s, keyDragFillEraser)) {
        // The fill keys overrule the tool: the pen key fills even with the eraser chosen, and it
        // wins when both keys are held.
        eraseMode = keyDragHeld(s, keyDragFillPen) ? 0 : 1;
        startTool(ToolOperation::fill, s);
        return;
    }
    if (s.held(modifierShift)) {
        startBrushSizeDrag(s);
        return;
    }
    if (tools_.rulerType() != 0 && s.held(modifierAlt)) {
        startTool(ToolOperation::rulerSetting, s);
        return;
    }
    // When erasing, the dot line tool falls through to the tests below and, with no shape key
    // held, ends as a free stroke.
    if (tool == toolDotLine && eraseMode == 0) {
        tools_.prepareRulerStroke(imageSample(s, false));
        startTool(ToolOperation::dotLine, s);
        return;
    }

    const bool anyKey = s.dragKeys != 0;
    // Erasing shapes need the eraser tool itself. With the rectangle draw type, the eraser tool
    // erases a rectangle, while the eraser end of the pen under the pen tool makes the press not
    // plain and erases freehand.
    const bool plain = (tool == toolEraser) ? !anyKey : (!anyKey && eraseMode == 0);
    for (const ShapePress& p : kShapePresses)
        if (keyDragHeld(s, p.action) || (plain && drawType == p.drawType)) {
            startTool(p.op, s);
            return;
        }
    // Enclosing fills with the pen only: with the eraser the press draws nothing.
    if (plain && drawType == drawEnclose && eraseMode != 0) return;
    if (plain)
        for (const DrawTypePress& p : kDrawTypePresses)
            if (drawType == p.drawType) {
                startTool(p.op, s);
                return;
            }
    startFreeStroke(s, s.fromMouse());
}

void CanvasInput::rightDispatch(const PointerSample& s)
{
    if (tool == toolCanvasRotation || (s.held(modifierSpace) && s.held(modifierControl))) {
        view_.resetRotation();
        // Done rather than idle, so that the button is held as an interaction of its own until its
        // release.
        state = InteractionState::done;
        return;
    }
    switch (shell_.options().rbttFunc) {
        case rightErase:
            // The state stays idle, so the press has no effect with the area move tool.
            if (tool == toolAreaMove) return;
            eraseMode = 1;
            startFreeStroke(s, true);
            break;
        case rightCanvasMove:
            state = InteractionState::canvasMove;
            break;
        case rightUndo:
            shell_.undoOneStep();
            state = InteractionState::done;
            break;
        default:
            break;
    }
}

void CanvasInput::sideDispatch(int32_t setting, const PointerSample& s)
{
    switch (setting) {
        case sideErase:
            if (tool == toolAreaMove) return;
            eraseMode = 1;
            // Started as mouse-driven, so the stroke has full pressure whatever the pen reports.
            startFreeStroke(s, true);
            break;
        case sideCanvasMove:
            state = InteractionState::canvasMove;
            break;
        case sideCanvasRotation:
            startCanvasRotation(s);
            break;
        case sideUndo:
            shell_.undoOneStep();
            state = InteractionState::done;
            break;
        case sidePenEraserSwitch:
            // Only the pen changes to the eraser; from the eraser or any other tool this goes to
            // the pen.
            selectTool(tool == toolPen ? toolEraser : toolPen, false);
            state = InteractionState::done;
            break;
        default:
            break;
    }
}

void CanvasInput::startCanvasRotation(const PointerSample& s)
{
    state = InteractionState::canvasRotation;
    // Recentred first, because the rotation is measured around the middle of the view, whose half
    // sizes are passed to begin().
    view_.recentre();
    const ViewPoint c = windowPoint(s);
    rotation_.begin(view_.g.angleDegrees, c.x, c.y, view_.g.halfW(), view_.g.halfH());
}

// Falls back to the working brush when the eraser entry is asked for but its index is outside the
// list.
int32_t CanvasInput::brushSize(bool eraserEntry) const
{
    const BrushSlots& slots = brushes_.slots;
    const int i = slots.eraserIndex;
    if (eraserEntry && i >= 0 && i < kBrushCount) return brushes_.list.entries[i].size;
    return slots.working.size;
}

void CanvasInput::setBrushSize(bool eraserEntry, int32_t size)
{
    BrushSlots& slots = brushes_.slots;
    // Clamped before it is narrowed: 70000 becomes 1000, whereas the cast alone would wrap it to
    // 4464.
    const uint16_t v = static_cast<uint16_t>(std::clamp(size, kMinBrushSize, kMaxBrushSize));
    if (eraserEntry) {
        const int i = slots.eraserIndex;
        if (i >= 0 && i < kBrushCount) brushes_.list.entries[i].size = v;
        // The working copy is the eraser's own copy while the eraser is the tool.
        if (slots.workingIndex == i && slots.mode == BrushModeEraser) slots.working.size = v;
    } else {
        slots.working.size = v;
    }
    shell_.brushChanged();
}

void CanvasInput::startBrushSizeDrag(const PointerSample& s)
{
    state = InteractionState::brushSizeDrag;
    // Decided once at the press, so letting go of Enter during the drag does not switch to the
    // other brush.
    sizeForEraserEntry_ = (tool == toolPen && s.held(modifierEnter));
    // Size 50 (5 pixels) at 200 percent gives 200 * 50 / 1000 = 10 window pixels.
    circleDiameter = view_.g.zoomPercent * brushSize(sizeForEraserEntry_) / kTenthsTimesPercent;
    sizeCentre_ = windowPoint(s);
    if (window_) xorBrushCircle(sizeCentre_.x, sizeCentre_.y, circleDiameter);
}

void CanvasInput::startFreeStroke(const PointerSample& s, bool mouseDriven)
{
    // Must precede imageSample(), which takes the pressure from it.
    source = mouseDriven ? PointerDevice::mouse : s.device;
    const InputSample first = imageSample(s, false);
    strokeStart = first;
    tools_.prepareRulerStroke(first);
    if (!startTool(ToolOperation::freeStroke, s)) return;
    const uint32_t opt = static_cast<uint32_t>(shell_.options().optFlag);
    // Shown for strokes of both kinds, or for erasing ones only when the second option bit is set
    // as well.
    if ((opt & kOptBrushCircle) && (!(opt & kOptBrushCircleEraserOnly) || eraseMode)) {
        const int32_t size = entryForStroke(brushes_.slots, brushes_.list, eraseMode != 0).size;
        // Rounded to the nearest pixel: size 25 at scale 1.5 is 3.75, plus 0.5 is 4.25, which
        // gives 4.
        circleDiameter = static_cast<int32_t>(size * view_.g.scale * 0.1 + 0.5);
        circleCentre_ = windowPoint(s);
        if (window_) xorBrushCircle(circleCentre_.x, circleCentre_.y, circleDiameter);
    } else {
        // A negative diameter means that no circle is on the screen; moves and the release then
        // skip it.
        circleDiameter = -1;
    }
}

void CanvasInput::pointerMove(const PointerSample& s)
{
    if (state == InteractionState::idle || !eventMatches(s)) return;
    const ViewPoint cur = windowPoint(s);
    switch (state) {
        case InteractionState::canvasMove:
            // Last minus current, so the image follows the pointer: from 100 to 110 scrolls by
            // -10.
            if (!(cur == lastCursor)) view_.scrollBy(lastCursor.x - cur.x, lastCursor.y - cur.y);
            break;
        case InteractionState::canvasRotation: {
            const int32_t applied =
                rotation_.move(cur.x, cur.y, view_.g.halfW(), view_.g.halfH(), s.held(modifierShift));
            view_.setAngle(applied, false);
            break;
        }
        case InteractionState::brushSizeDrag: {
            const int32_t size = brushSize(sizeForEraserEntry_);
            // Each window pixel to the right adds shiftAdd tenths: with shiftAdd 2, a move of 5
            // takes size 100 to 110. The sum is 64-bit so that a large setting times a long move
            // cannot overflow before the clamp.
            const int64_t next = static_cast<int64_t>(size) +
                                 static_cast<int64_t>(shell_.options().shiftAdd) * (cur.x - lastCursor.x);
            const int32_t clamped =
                static_cast<int32_t>(std::clamp<int64_t>(next, kMinBrushSize, kMaxBrushSize));
            // Erased with the old diameter before circleDiameter changes, otherwise the old ring
            // would remain. The centre stays at the press point throughout the drag.
            if (window_) xorBrushCircle(sizeCentre_.x, sizeCentre_.y, circleDiameter);
            if (clamped != size) setBrushSize(sizeForEraserEntry_, clamped);
            circleDiameter = view_.g.zoomPercent * clamped / kTenthsTimesPercent;
            if (window_) xorBrushCircle(sizeCentre_.x, sizeCentre_.y, circleDiameter);
            break;
        }
        default:
            if (active_) {
                // The circle is taken off before the stroke is shown so it never ends up in the image.
                if (circleDiameter >= 0 && window_)
                    xorBrushCircle(circleCentre_.x, circleCentre_.y, circleDiameter);
                const ToolResult r = active_->move(imageSample(s, true));
                apply(r);
                if (circleDiameter >= 0 && window_) {
                    circleCentre_ = cur;
                    xorBrushCircle(circleCentre_.x, circleCentre_.y, circleDiameter);
                }
                if (window_ && (r.anyChanged() || circleDiameter >= 0)) window_->repaintNow();
            }
            break;
    }
    // Updated last, since the scroll and size branches use it as the previous position.
    lastCursor = cur;
}

void CanvasInput::pointerUp(int32_t kind, const PointerSample& s)
{
    if (state == InteractionState::idle) return;
    // A right release ends a tool that waits for clicks. It is tested before downKind, because
    // such a tool was started by another button.
    if (kind == pointerRight && waitingForClicks() && active_) {
        apply(active_->finish());
        endInteraction(s.time);
        return;
    }
    if (kind != downKind || !eventMatches(s)) return;
    switch (state) {
        case InteractionState::canvasMove:
        case InteractionState::canvasRotation:
            // Redraws once more after the drag when the image is rotated or shown below 100
            // percent; upright at 100 percent or more, the view is left as it is.
            if (view_.g.angleDegrees != 0 || view_.g.zoomPercent < 100) view_.redrawAll(true);
            break;
        case InteractionState::brushSizeDrag:
            if (window_) xorBrushCircle(sizeCentre_.x, sizeCentre_.y, circleDiameter);
            circleDiameter = -1;
            break;
        default:
            if (active_) {
                if (circleDiameter >= 0 && window_)
                    xorBrushCircle(circleCentre_.x, circleCentre_.y, circleDiameter);
                circleDiameter = -1;
                // The last rectangle of a stroke takes the full compose, which lets go of what the
                // renderer kept for the stroke.
                view_.freeStroke = false;
                const ToolResult r = active_->release(imageSample(s, true));
                apply(r);
                if (window_) window_->repaintNow();
                // The tool wants more input, so active_ and the mouse capture are kept and the
                // interaction goes on in the tool's new state.
                if (!r.done) {
                    state = active_->state();  // e.g. the Bezier chord goes on to its handles
                    return;
                }
            }
            break;
    }
    endInteraction(s.time);
}

// Tool and state are cleared first, so interactionEnded() and a due automatic save run when the
// canvas is already idle.
void CanvasInput::endInteraction(uint32_t now)
{
    active_.reset();
    state = InteractionState::idle;
    view_.freeStroke = false;
    if (window_) window_->captureMouse(false);
    shell_.interactionEnded();
    autoSaveCheck(now);
}

// Leaves only text placement and does nothing in other states. Unlike endInteraction() it neither
// releases the mouse nor checks for an automatic save.
void CanvasInput::endTextPlacement()
{
    if (state != InteractionState::textPlacement) return;
    active_.reset();
    state = InteractionState::idle;
}

void CanvasInput::autoSaveCheck(uint32_t now)
{
    const InputOptions o = shell_.options();
    if (!(o.optFlag & kOptAutoSave)) return;
    // A setting of 0 counts as 1 minute, or 60000 ms, and one of 90 as 60 minutes. The save needs
    // strictly more than the interval since the last one, and the unsigned difference survives a
    // wrap of the tick count.
    const uint32_t interval =
        static_cast<uint32_t>(std::clamp(o.autoSaveMin, kMinAutoSaveMin, kMaxAutoSaveMin)) * kMsPerMinute;
    if (static_cast<uint32_t>(now - lastAutoSaveTick) > interval) {
        shell_.autoSave();
        lastAutoSaveTick = now;
    }
}

void CanvasInput::xorBrushCircle(int32_t x, int32_t y, int32_t diameter)
{
    if (CanvasPreview* p = window_ ? window_->preview() : nullptr) p->xorBrushCircle(x, y, diameter);
}

// Returns true when the key was used. Only a lasso path being dragged and tools that wait for
// clicks take keys here.
bool CanvasInput::keyDown(int virtualKey, uint32_t now)
{
    if (state == InteractionState::lassoPath && active_) {
        // Esc drops the path being dragged; other keys (Shift) are read from the samples.
        if (virtualKey != kVkEscape) return false;
        apply(active_->finish());
        if (window_) window_->repaintNow();
        endInteraction(now);
        return true;
    }
    if (!waitingForClicks() || !active_) return false;
    ToolResult r;
    // Esc and Enter both finish the tool. Other keys are offered to it, and one it does not take
    // is left to the caller.
    if (virtualKey == kVkEscape || virtualKey == kVkReturn)
        r = active_->finish();
    else if (!active_->key(virtualKey, r))
        return false;
    apply(r);
    if (window_) window_->repaintNow();
    if (!r.done) {
        state = active_->state();
        return true;
    }
    endInteraction(now);
    return true;
}

// One message makes one step whatever the size of delta. While an interaction runs the wheel is
// ignored, so the zoom and the layer cannot change under a tool.
void CanvasInput::wheel(int32_t delta)
{
    // A wheel message without a vertical step (touch pads send such) neither zooms nor changes layer.
    if (state != InteractionState::idle || delta == 0) return;
    const InputOptions o = shell_.options();
    if (o.wheelFunc == wheelLayer) {
        shell_.selectLayerNeighbour(delta < 0);
        return;
    }
    view_.zoomStep(delta > 0, o.scaleDownAdd, o.scaleUpAdd);
}

void CanvasInput::selectTool(int32_t index, bool fromKey)
{
    (void)fromKey;
    if (index < 0 || index >= toolCount || !tools_.toolAvailable(index)) return;
    // Told while tool still holds the old index, and only after the range and availability tests,
    // so a refused choice changes nothing.
    shell_.toolChanged(index);
    const bool manualSave = (shell_.options().optFlag & kOptManualBrushSave) != 0;
    const bool brushSwitched = switchMode(brushes_.slots, brushes_.list, index, manualSave);
    tool = index;  // before the palettes refresh: they read the tool back
    if (brushSwitched) shell_.brushChanged();
    if (window_) window_->setCanvasCursor(index);
}
