/*
 * Carries out what the canvas controller asks of the document: strokes and dot lines go to the
 * shared stroke engine, fills to the fill tool, brush changes to the shared slots and list, and
 * much of the rest to optional hooks. The object passes itself along as paint observer, so reports
 * of changed areas come back through layerAreaChanged, which redraws that part of the view, and
 * layerChangeFinished. strokeBegun_ ties the calls of one stroke together: a begin sets it to the
 * engine's answer, and continue and end reach the engine only while it is true.
 */
#include "canvas/canvas_document_ops.h"

#include <algorithm>

#include "core/document.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/fill.h"
#include "paint/stroke.h"
#include "settings/app_settings.h"

namespace {
StrokePoint toPoint(const InputSample& s)
{
    return StrokePoint{s.x, s.y, s.pressure};
}
bool manualSave()
{
    return (appSettings().OptFlag & kOptManualBrushSave) != 0;
}

// What the stroke engine needs for a stroke or dot line on doc: the brush state and settings.
StrokeContext strokeContext(Document* doc, PaintObserver* observer)
{
    StrokeContext ctx;
    ctx.doc = doc;
    // Slots, list and tips go in by address, while DefHosei is read from the settings at each
    // begin.
    ctx.slots = &brushSlots();
    ctx.list = &brushList();
    ctx.tips = &tipSet();
    ctx.defHosei = appSettings().DefHosei;
    ctx.observer = observer;
    return ctx;
}
}  // namespace

InputOptions CanvasDocumentOps::options()
{
    const AppSettings& s = appSettings();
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

void CanvasDocumentOps::beginStroke(const InputSample& sample, bool erase)
{
    // Cleared first, so that a begin without a document leaves the later continue and end calls
    // without effect.
    strokeBegun_ = false;
    if (!document) return;
    strokeBegun_ =
        strokeEngine().beginStroke(strokeContext(document, this), toPoint(sample), erase, tickCount());
}

void CanvasDocumentOps::continueStroke(const InputSample& sample, uint32_t now)
{
    // strokeBegun_ tells that this object started the stroke, active() that the shared engine is
    // still running it; both must hold.
    if (strokeBegun_ && strokeEngine().active()) strokeEngine().continueStroke(toPoint(sample), now, true);
}

void CanvasDocumentOps::endStroke(const InputSample& sample, uint32_t now)
{
    if (strokeBegun_ && strokeEngine().active()) strokeEngine().endStroke(toPoint(sample), now);
    strokeBegun_ = false;
}

void CanvasDocumentOps::dotLineBegin(const InputSample& sample, uint32_t now)
{
    strokeBegun_ = false;
    if (!document) return;
    // The dot line shares strokeBegun_ with ordinary strokes, which is why its move and end can go
    // through continueStroke and endStroke.
    strokeBegun_ = strokeEngine().beginPixelLine(strokeContext(document, this), toPoint(sample), now);
}

void CanvasDocumentOps::dotLineTo(const InputSample& sample, uint32_t now)
{
    continueStroke(sample, now);
}

void CanvasDocumentOps::dotLineEnd(const InputSample& sample, uint32_t now)
{
    endStroke(sample, now);
}

void CanvasDocumentOps::fillAt(int32_t x, int32_t y, bool erase)
{
    if (!document || !document->current) return;
    // The density comes from the working brush even when erase is true.
    fillTool(*document, x, y, erase, brushSlots().working.density, this);
}

void CanvasDocumentOps::undoOneStep()
{
    if (onUndo) onUndo();
}

int32_t CanvasDocumentOps::brushSize(bool eraserEntry)
{
    BrushSlots& slots = brushSlots();
    if (eraserEntry) {
        const int i = slots.eraserIndex;
        if (i >= 0 && i < kBrushCount) return brushList().entries[i].size;
        return slots.working.size;
    }
    return slots.working.size;
}

int32_t CanvasDocumentOps::strokeBrushSize(bool erase)
{
    return entryForStroke(brushSlots(), brushList(), erase).size;
}

void CanvasDocumentOps::setBrushSize(bool eraserEntry, int32_t size)
{
    BrushSlots& slots = brushSlots();
    // Clamped before the cast, since the narrowing to 16 bits would wrap: 70000 becomes 1000 here
    // instead of 4464.
    const uint16_t v = static_cast<uint16_t>(std::clamp(size, 5, 1000));
    if (eraserEntry) {
        const int i = slots.eraserIndex;
        // An eraser index outside the list stores nothing, yet onBrushChanged still runs below.
        if (i >= 0 && i < kBrushCount) brushList().entries[i].size = v;
        // The working copy is the eraser's own copy while the eraser is the tool.
        if (slots.workingIndex == i && slots.mode == BrushModeEraser) slots.working.size = v;
    } else {
        slots.working.size = v;
    }
    if (onBrushChanged) onBrushChanged();
}

void CanvasDocumentOps::switchMode(int32_t tool)
{
    // The leading :: reaches the free function; inside the class the plain name would find this
    // member instead.
    if (::switchMode(brushSlots(), brushList(), tool, manualSave()) && onBrushChanged) onBrushChanged();
}

void CanvasDocumentOps::toolChanged(int32_t tool)
{
    if (onToolChanged) onToolChanged(tool);
}

void CanvasDocumentOps::selectLayerNeighbour(bool down)
{
    // A set hook replaces the document's own selection, so the layer is not moved twice.
    if (onSelectLayerNeighbour)
        onSelectLayerNeighbour(down);
    else if (document)
        document->selectNeighbour(down);
}

bool CanvasDocumentOps::startOperation(ToolOperation, InteractionState&)
{
    // Shapes, curves, rulers, the area tools and text are not part of this build.
    return false;
}

bool CanvasDocumentOps::toolAvailable(int32_t tool)
{
    // Every tool can be chosen; the presses of those whose operations are not built yet draw nothing.
    return tool >= 0 && tool < toolCount;
}

void CanvasDocumentOps::autoSave()
{
    if (onAutoSave) onAutoSave();
}

void CanvasDocumentOps::layerAreaChanged(const Rect& area)
{
    if (view) view->redrawImageRect(ViewRect{area.x, area.y, area.w, area.h});
}

void CanvasDocumentOps::layerChangeFinished(const Rect& area)
{
    if (onLayerChangeFinished) onLayerChangeFinished(area);
}
