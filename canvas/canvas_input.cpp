#include "canvas/canvas_input.h"

#include <algorithm>

namespace {
// A mouse click this soon after the pen left the tablet is the tap's echo, not a new press.
constexpr uint32_t kTabletEchoMs = 500;
constexpr int32_t kMinBrushSize = 5;
constexpr int32_t kMaxBrushSize = 1000;
}  // namespace

bool CanvasInput::eventMatches(bool fromMouse) const
{
    const uint16_t src = fromMouse ? 1 : 0;
    return src == source || (tabletDriven_ && !fromMouse);
}

ViewPoint CanvasInput::clientCursor()
{
    const ViewPoint s = host_.cursorScreen();
    const ViewPoint o = host_.clientOriginScreen();
    return {s.x - o.x, s.y - o.y};
}

bool CanvasInput::keyDragHeld(int action)
{
    if (action < 0 || action >= keyDragCount) return false;
    const int key = host_.keyPlusDragKey(action);
    return key != 0 && host_.keyHeld(key);
}

bool CanvasInput::anyKeyDragHeld()
{
    for (int i = 0; i < keyDragCount; ++i)
        if (keyDragHeld(i)) return true;
    return false;
}

InputSample CanvasInput::currentSample(bool applyRuler)
{
    double wx;
    double wy;
    float pressure = 1.0f;
    if (source == 1) {
        const ViewPoint c = clientCursor();
        wx = c.x;
        wy = c.y;
    } else {
        double sx = 0.0;
        double sy = 0.0;
        host_.tabletPacket(sx, sy, pressure);
        if (host_.options().optFlag & kOptMouseCoordinates) {
            const ViewPoint c = clientCursor();
            wx = c.x;
            wy = c.y;
        } else {
            const ViewPoint o = host_.clientOriginScreen();
            wx = sx - o.x;
            wy = sy - o.y;
        }
    }
    const ViewPointF p = view_.g.windowToImage(wx, wy);
    InputSample s{p.x, p.y, pressure};
    if (applyRuler && host_.rulerType() != 0) s = host_.constrainByRuler(s);
    return s;
}

void CanvasInput::pointerDown(int32_t kind, bool tabletEraser, bool fromMouse)
{
    if (state != InteractionState::idle && state != InteractionState::textPlacement) {
        // Further clicks of the multi-click tools come through their own operations; every other
        // state ignores presses until it ends.
        return;
    }
    if (!host_.cursorOverCanvas()) return;
    const ViewPoint c = clientCursor();
    if (c.x < 0 || c.y < 0 || c.x >= view_.g.viewWidth || c.y >= view_.g.viewHeight) return;
    if (state == InteractionState::textPlacement) {
        // Clicks while the text dialog is open move the text.
        if (kind == pointerPrimary) startOp(ToolOperation::textPlacement);
        return;
    }
    if (kind == pointerPrimary && fromMouse && penUpSeen &&
        static_cast<uint32_t>(host_.tickCount() - lastPenUpTick) < kTabletEchoMs)
        return;

    lastCursor = host_.cursorScreen();
    downKind = kind;
    source = 1;
    tabletDriven_ = !fromMouse || kind == pointerSidePen || kind == pointerSideTail;
    altAtDown = host_.keyHeld(kVkMenu) ? 1 : 0;

    switch (kind) {
        case pointerPrimary:
            primaryDispatch(tabletEraser, fromMouse);
            break;
        case pointerRight:
            rightDispatch();
            break;
        case pointerMiddle:
            startCanvasMove();
            break;
        case pointerSidePen:
            sideDispatch(host_.options().sideType1);
            break;
        case pointerSideTail:
            sideDispatch(host_.options().sideType2);
            break;
        default:
            break;
    }
    if (state != InteractionState::idle && state != InteractionState::textPlacement) host_.captureMouse();
}

bool CanvasInput::startOp(ToolOperation op)
{
    InteractionState next = InteractionState::idle;
    if (!host_.startOperation(op, next)) return false;
    state = next;
    return true;
}

void CanvasInput::primaryDispatch(bool tabletEraser, bool fromMouse)
{
    if (host_.keyHeld(kVkSpace)) {
        if (host_.keyHeld(kVkControl))
            startCanvasRotation();
        else
            startCanvasMove();
        return;
    }
    eraseMode = (tool == toolEraser || tabletEraser || keyDragHeld(keyDragErase)) ? 1 : 0;

    switch (tool) {
        case toolImageMove:
            startOp(ToolOperation::imageMove);
            return;
        case toolAreaMove:
            startOp(ToolOperation::areaMoveCopy);
            return;
        case toolAreaErase:
            startOp(ToolOperation::areaErase);
            return;
        case toolTrimming:
            startOp(ToolOperation::trimming);
            return;
        case toolCanvasRotation:
            startCanvasRotation();
            return;
        case toolText:
            startOp(ToolOperation::textPlacement);
            return;
        default:
            break;
    }

    if (keyDragHeld(keyDragImageMove)) {
        startOp(ToolOperation::imageMove);
        return;
    }
    if (keyDragHeld(keyDragRotation)) {
        startCanvasRotation();
        return;
    }
    if (keyDragHeld(keyDragAreaErase)) {
        startOp(ToolOperation::areaErase);
        return;
    }
    if (keyDragHeld(keyDragTrimming)) {
        startOp(ToolOperation::trimming);
        return;
    }
    if (keyDragHeld(keyDragFillPen)) {
        eraseMode = 0;
        fillClick();
        return;
    }
    if (keyDragHeld(keyDragFillEraser)) {
        eraseMode = 1;
        fillClick();
        return;
    }
    if (host_.keyHeld(kVkShift)) {
        startBrushSizeDrag();
        return;
    }
    if (host_.rulerType() != 0 && host_.keyHeld(kVkMenu)) {
        startOp(ToolOperation::rulerSetting);
        return;
    }
    if (tool == toolDotLine && eraseMode == 0) {
        startDotLine();
        return;
    }

    const bool anyKey = anyKeyDragHeld();
    const bool plain = (tool == toolEraser) ? !anyKey : (!anyKey && eraseMode == 0);
    if (keyDragHeld(keyDragLine) || (plain && drawType == drawLine)) {
        startOp(ToolOperation::straightLine);
        return;
    }
    if (keyDragHeld(keyDragRectangle) || (plain && drawType == drawRectangle)) {
        startOp(ToolOperation::rectangle);
        return;
    }
    if (keyDragHeld(keyDragEllipse) || (plain && drawType == drawEllipse)) {
        startOp(ToolOperation::ellipse);
        return;
    }
    if (keyDragHeld(keyDragBezier)) {
        startOp(ToolOperation::bezier);
        return;
    }
    if (plain) {
        switch (drawType) {
            case drawPolyline:
                startOp(ToolOperation::polyline);
                return;
            case drawConcentrated:
                startOp(ToolOperation::concentrated);
                return;
            case drawBezier:
                startOp(ToolOperation::bezier);
                return;
            case drawSpline:
                startOp(ToolOperation::spline);
                return;
            case drawFill:
                fillClick();
                return;
            default:
                break;
        }
    }
    startFreeStroke(fromMouse);
}

void CanvasInput::rightDispatch()
{
    if (tool == toolCanvasRotation || (host_.keyHeld(kVkSpace) && host_.keyHeld(kVkControl))) {
        view_.resetRotation();
        state = InteractionState::done;
        return;
    }
    switch (host_.options().rbttFunc) {
        case 0:
            if (tool == toolAreaMove) return;
            eraseMode = 1;
            startFreeStroke(true);
            break;
        case 1:
            startCanvasMove();
            break;
        case 2:
            host_.undoOneStep();
            state = InteractionState::done;
            break;
        default:
            break;
    }
}

void CanvasInput::sideDispatch(int32_t setting)
{
    switch (setting) {
        case 1:
            if (tool == toolAreaMove) return;
            eraseMode = 1;
            startFreeStroke(true);
            break;
        case 2:
            startCanvasMove();
            break;
        case 3:
            startCanvasRotation();
            break;
        case 4:
            host_.undoOneStep();
            state = InteractionState::done;
            break;
        case 5:
            selectTool(tool == toolPen ? toolEraser : toolPen, false);
            state = InteractionState::done;
            break;
        default:
            break;
    }
}

void CanvasInput::startCanvasMove()
{
    state = InteractionState::canvasMove;
}

void CanvasInput::startCanvasRotation()
{
    state = InteractionState::canvasRotation;
    view_.recentre();
    const ViewPoint c = clientCursor();
    rotation_.begin(view_.g.angleDegrees, c.x, c.y, view_.g.halfW(), view_.g.halfH());
}

void CanvasInput::startBrushSizeDrag()
{
    state = InteractionState::brushSizeDrag;
    sizeForEraserEntry_ = (tool == toolPen && host_.keyHeld(kVkReturn));
    const int32_t size = host_.brushSize(sizeForEraserEntry_);
    circleDiameter = view_.g.zoomPercent * size / 1000;
    sizeCentre_ = clientCursor();
    host_.xorBrushCircle(sizeCentre_.x, sizeCentre_.y, circleDiameter);
}

void CanvasInput::startFreeStroke(bool fromMouse)
{
    state = InteractionState::freeStroke;
    source = fromMouse ? 1 : 0;
    const InputSample s = currentSample(false);
    strokeStart = s;
    host_.prepareRulerStroke(s);
    host_.beginStroke(s, eraseMode != 0);
    const uint32_t opt = host_.options().optFlag;
    if ((opt & kOptBrushCircle) && (!(opt & kOptBrushCircleEraserOnly) || eraseMode)) {
        const int32_t size = host_.strokeBrushSize(eraseMode != 0);
        circleDiameter = static_cast<int32_t>(size * view_.g.scale * 0.1 + 0.5);
        circleCentre_ = clientCursor();
        host_.xorBrushCircle(circleCentre_.x, circleCentre_.y, circleDiameter);
    } else {
        circleDiameter = -1;
    }
}

void CanvasInput::startDotLine()
{
    state = InteractionState::dotLine;
    const InputSample s = currentSample(false);
    host_.prepareRulerStroke(s);
    dotPoint_ = {static_cast<int32_t>(s.x), static_cast<int32_t>(s.y)};
    dotLast_ = s;
    host_.dotLineBegin(s, host_.tickCount());
}

void CanvasInput::fillClick()
{
    state = InteractionState::done;
    const ViewPoint c = clientCursor();
    const ViewPoint p = view_.g.windowToImageInt(c.x, c.y);
    host_.fillAt(p.x, p.y, eraseMode != 0);
}

void CanvasInput::pointerMove(bool fromMouse)
{
    if (state == InteractionState::idle || !eventMatches(fromMouse)) return;
    const bool shift = host_.keyHeld(kVkShift);
    const ViewPoint cur = host_.cursorScreen();
    switch (state) {
        case InteractionState::canvasMove:
            if (cur.x != lastCursor.x || cur.y != lastCursor.y)
                view_.scrollBy(lastCursor.x - cur.x, lastCursor.y - cur.y);
            break;
        case InteractionState::canvasRotation: {
            const ViewPoint c = clientCursor();
            const int32_t applied = rotation_.move(c.x, c.y, view_.g.halfW(), view_.g.halfH(), shift);
            view_.setAngle(applied, false);
            break;
        }
        case InteractionState::brushSizeDrag: {
            const int32_t size = host_.brushSize(sizeForEraserEntry_);
            const int64_t next = static_cast<int64_t>(size) +
                                 static_cast<int64_t>(host_.options().shiftAdd) * (cur.x - lastCursor.x);
            const int32_t clamped =
                static_cast<int32_t>(std::clamp<int64_t>(next, kMinBrushSize, kMaxBrushSize));
            host_.xorBrushCircle(sizeCentre_.x, sizeCentre_.y, circleDiameter);
            if (clamped != size) host_.setBrushSize(sizeForEraserEntry_, clamped);
            circleDiameter = view_.g.zoomPercent * clamped / 1000;
            host_.xorBrushCircle(sizeCentre_.x, sizeCentre_.y, circleDiameter);
            break;
        }
        case InteractionState::dotLine: {
            const InputSample s = currentSample(true);
            const ViewPoint p{static_cast<int32_t>(s.x), static_cast<int32_t>(s.y)};
            if (!(p == dotPoint_)) {
                host_.dotLineTo(s, host_.tickCount());
                dotPoint_ = p;
                dotLast_ = s;
                host_.repaintNow();
            }
            break;
        }
        case InteractionState::imageMove:
        case InteractionState::areaSelection:
        case InteractionState::areaDrag:
            host_.operationMove(state, clientCursor(), cur);
            break;
        case InteractionState::freeStroke: {
            const InputSample s = currentSample(true);
            if (circleDiameter >= 0) host_.xorBrushCircle(circleCentre_.x, circleCentre_.y, circleDiameter);
            host_.continueStroke(s, host_.tickCount());
            if (circleDiameter >= 0) {
                circleCentre_ = clientCursor();
                host_.xorBrushCircle(circleCentre_.x, circleCentre_.y, circleDiameter);
            }
            host_.repaintNow();
            break;
        }
        default:
            break;
    }
    lastCursor = cur;
}

void CanvasInput::pointerUp(int32_t kind, bool fromMouse)
{
    if (state == InteractionState::idle) return;
    if (kind != downKind || !eventMatches(fromMouse)) return;
    switch (state) {
        case InteractionState::freeStroke: {
            const InputSample s = currentSample(true);
            if (circleDiameter >= 0) host_.xorBrushCircle(circleCentre_.x, circleCentre_.y, circleDiameter);
            circleDiameter = -1;
            host_.endStroke(s, host_.tickCount());
            host_.repaintNow();
            break;
        }
        case InteractionState::canvasMove:
        case InteractionState::canvasRotation:
            if (view_.g.angleDegrees != 0 || view_.g.zoomPercent < 100) view_.redrawAll(true);
            break;
        case InteractionState::brushSizeDrag:
            host_.xorBrushCircle(sizeCentre_.x, sizeCentre_.y, circleDiameter);
            circleDiameter = -1;
            break;
        case InteractionState::dotLine:
            host_.dotLineEnd(dotLast_, host_.tickCount());
            break;
        case InteractionState::imageMove:
        case InteractionState::areaSelection:
        case InteractionState::areaDrag:
            host_.operationRelease(state);
            break;
        case InteractionState::textPlacement:
            return;  // ends when the text dialog closes
        default:
            break;
    }
    endInteraction();
}

void CanvasInput::endInteraction()
{
    state = InteractionState::idle;
    host_.releaseMouse();
    autoSaveCheck();
}

void CanvasInput::autoSaveCheck()
{
    const InputOptions o = host_.options();
    if (!(o.optFlag & kOptAutoSave)) return;
    const uint32_t now = host_.tickCount();
    const uint32_t interval = static_cast<uint32_t>(std::clamp(o.autoSaveMin, 1, 60)) * 60000u;
    if (static_cast<uint32_t>(now - lastAutoSaveTick) > interval) {
        host_.autoSave();
        lastAutoSaveTick = host_.tickCount();
    }
}

bool CanvasInput::keyDown(int virtualKey)
{
    // Only the interactions that wait for further clicks take keys; none of them is available
    // without the shape and curve tools, so keys pass on to the main window.
    (void)virtualKey;
    return false;
}

void CanvasInput::wheel(int32_t delta)
{
    // A wheel message without a vertical step (touch pads send such) neither zooms nor changes layer.
    if (state != InteractionState::idle || delta == 0) return;
    const InputOptions o = host_.options();
    if (o.wheelFunc == 1) {
        host_.selectLayerNeighbour(delta < 0);
        return;
    }
    view_.zoomStep(delta > 0, o.scaleDownAdd, o.scaleUpAdd);
}

void CanvasInput::selectTool(int32_t index, bool fromKey)
{
    (void)fromKey;
    if (index < 0 || index >= toolCount || !host_.toolAvailable(index)) return;
    host_.toolChanged(index);
    host_.switchMode(index);
    tool = index;
    host_.setCanvasCursor(index);
}
