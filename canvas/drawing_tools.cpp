/*
 * Turns an operation into the tool object that carries it out, and answers the controller's
 * questions about rulers, symmetry and tool availability. startTool reads the brushes and settings
 * at that moment and hands the tool its parameters, so free strokes, dots and fills run in the
 * classes here while shapes, lassos and area work go to tools made elsewhere. Symmetry and
 * perspective points live in the settings, and the ruler guides live in this object; shape tools
 * write back to both through a pointer and callbacks. A ruler stroke is set up by
 * prepareRulerStroke, and its samples then pass through constrainByRuler.
 */
#include "canvas/drawing_tools.h"

#include <algorithm>

#include "canvas/area_canvas_tool.h"
#include "core/memory_room.h"
#include "canvas/canvas_input.h"
#include "canvas/lasso_tool.h"
#include "canvas/shape_tools.h"
#include "core/document.h"
#include "paint/brush_state.h"
#include "paint/fill_options.h"
#include "paint/stroke.h"
#include "settings/app_settings.h"

namespace {

StrokePoint toPoint(const InputSample& s)
{
    return StrokePoint{s.x, s.y, s.pressure};
}

// Free-hand strokes and the one-pixel dot line: a stroke session from press to release.
class StrokeTool : public CanvasTool {
public:
    // The parameters and symmetry copies are held for the whole stroke, so a setting changed
    // during the drag does not alter it.
    StrokeTool(Document& doc, StrokeParams params, bool eraser, bool dotLine,
               std::vector<PathTransform> copies)
        : doc_(doc),
          params_(std::move(params)),
          eraser_(eraser),
          dotLine_(dotLine),
          copies_(std::move(copies))
    {
    }
    InteractionState state() const override
    {
        return dotLine_ ? InteractionState::dotLine : InteractionState::freeStroke;
    }
    ToolResult begin(const InputSample& s) override
    {
        StrokeContext ctx;
        ctx.doc = &doc_;
        ctx.copies = copies_;
        ToolResult r;
        // The dot line starts without brush parameters and reports its areas from the press on; a
        // free stroke's areas are first collected on a move or on the release.
        if (dotLine_) {
            session_.beginPixelLine(ctx, toPoint(s), s.time);
            takeAreas(r);
        } else {
            ctx.params = params_;
            session_.beginStroke(ctx, toPoint(s), eraser_, s.time);
        }
        return r;
    }
    ToolResult move(const InputSample& s) override
    {
        ToolResult r;
        // Moves and releases without a running session give an empty result, so a stray release
        // records no undo step.
        if (!session_.active()) return r;
        session_.continueStroke(toPoint(s), s.time, true);
        takeAreas(r);
        return r;
    }
    ToolResult release(const InputSample& s) override
    {
        ToolResult r;
        if (!session_.active()) return r;
        r.undo = session_.endStroke(toPoint(s), s.time);
        takeAreas(r);
        // The changed areas cover what this last sample touched, while finished is the rectangle
        // of the undo step for the stroke.
        r.finished = r.undo.rect;
        return r;
    }

private:
    // The original's area, then each copy's on its own.
    void takeAreas(ToolResult& r) const
    {
        const std::vector<Rect>& areas = session_.lastAreas();
        // Without areas the result keeps its defaults, and areas[0] below is not read from an
        // empty vector.
        if (areas.empty()) return;
        r.changed = areas[0];
        r.alsoChanged.assign(areas.begin() + 1, areas.end());
    }

    Document& doc_;
    StrokeParams params_;
    bool eraser_;
    bool dotLine_;
    std::vector<PathTransform> copies_;
    StrokeSession session_;
};

// A single click: the flood fill records its own undo step.
class FillTool : public CanvasTool {
public:
    FillTool(Document& doc, bool eraser, int density, FillOptions options)
        : doc_(doc), eraser_(eraser), density_(density), options_(options)
    {
    }
    InteractionState state() const override { return InteractionState::done; }
    ToolResult begin(const InputSample& s) override
    {
        ToolResult r;
        if (!doc_.current) return r;
        // A fill may write and record the whole layer.
        if (!makeRoom(doc_.history, layerBytes(doc_))) {
            r.memoryRefused = true;
            return r;
        }
        // No value means the fill changed nothing, and the result then stays empty. The undo field
        // is not set here because the fill has recorded its step already.
        const std::optional<Rect> changed =
            fillToolWith(doc_, s.x, s.y, eraser_, density_, options_, nullptr);
        if (changed) r.changed = r.finished = *changed;
        return r;
    }
    ToolResult move(const InputSample&) override { return {}; }
    ToolResult release(const InputSample&) override { return {}; }

private:
    Document& doc_;
    bool eraser_;
    int density_;
    FillOptions options_;
};

}  // namespace

std::unique_ptr<CanvasTool> DrawingTools::startTool(ToolOperation op, const ToolStart& start)
{
    switch (op) {
        case ToolOperation::freeStroke: {
            // The erase flag takes part in choosing the brush entry, so a stroke that erases can
            // run with a different brush from one that paints.
            const BrushEntry& entry = entryForStroke(brushes_.slots, brushes_.list, start.erase);
            return std::make_unique<StrokeTool>(document_,
                                                paramsForStroke(entry, brushes_.tips, settings_.DefHosei),
                                                start.erase, false, symmetryCopies(symmetry()));
        }
        case ToolOperation::dotLine:
            // The default parameters are never handed to the session, because StrokeTool's
            // dot-line branch leaves them out.
            return std::make_unique<StrokeTool>(document_, StrokeParams{}, false, true,
                                                symmetryCopies(symmetry()));
        case ToolOperation::fill:
            return std::make_unique<FillTool>(document_, start.erase, brushes_.slots.working.density,
                                              fillOptions());
        case ToolOperation::straightLine:
        case ToolOperation::rectangle:
        case ToolOperation::ellipse:
        case ToolOperation::polyline:
        case ToolOperation::concentrated:
        case ToolOperation::bezier:
        case ToolOperation::spline:
        case ToolOperation::rulerSetting: {
            // ShapeTool's constructor dereferences the view, so a start without one has to be
            // turned away here.
            if (!start.view) return nullptr;
            ShapeToolSetup setup;
            setup.doc = &document_;
            const BrushEntry& entry = entryForStroke(brushes_.slots, brushes_.list, start.erase);
            setup.brush = {paramsForShape(entry, brushes_.tips), start.erase};
            const AppSettings& s = settings_;
            // The order is line, line with Alt, Bezier, Bezier with Alt; the tool picks between
            // the plain and the Alt pair by whether Alt was down at the press.
            setup.tapers = {{s.LineInLen, s.LineOutLen},
                            {s.LineInLen2, s.LineOutLen2},
                            {s.BezInLen, s.BezOutLen},
                            {s.BezInLen2, s.BezOutLen2}};
            // The tool keeps this pointer, and the callbacks below capture this, so the
            // DrawingTools object must outlive the tools it makes.
            setup.rulers = &rulers;
            setup.rulerType = selectedRuler;
            setup.copies = symmetryCopies(symmetry());
            setup.placeCentre = [this](int32_t x, int32_t y) { placeSymmetryCentre(x, y); };
            // The tool gets a list of the points as they are now and reports a moved one through
            // the callback, which stores it in the settings.
            if (selectedRuler == rulerPerspective) {
                setup.perspectivePoints = perspectivePoints();
                setup.placePerspectivePoint = [this](int i, int32_t x, int32_t y) {
                    placePerspectivePoint(i, x, y);
                };
            }
            // With no ruler chosen there is nothing to place, so no tool starts.
            if (op == ToolOperation::rulerSetting && selectedRuler == rulerOff) return nullptr;
            return std::make_unique<ShapeTool>(op, start, setup);
        }
        case ToolOperation::enclose:
            return startLassoTool(document_, LassoUse::enclose, start, brushes_.slots.working.density, false);
        case ToolOperation::lassoFill: {
            const BrushEntry& entry = entryForStroke(brushes_.slots, brushes_.list, start.erase);
            return startLassoTool(document_, LassoUse::fill, start, entry.density, start.erase);
        }
        case ToolOperation::imageMove:
        case ToolOperation::areaMoveCopy:
        case ToolOperation::areaErase:
        case ToolOperation::trimming:
        case ToolOperation::textPlacement:
            return areaTools ? startAreaTool(*areaTools, op, start) : nullptr;
        default:
            return nullptr;
    }
}

Symmetry DrawingTools::symmetry() const
{
    const AppSettings& s = settings_;
    Symmetry out;
    out.mode = SymmetryMode(s.SymMode);
    // The settings hold the axes in sixteenths of a pixel: 168 gives 168 / 16 = 10.5, the centre
    // of pixel column 10.
    out.x = s.SymX == kSymAxisUnplaced ? snapToSixteenth(document_.width / 2.0) : s.SymX / 16.0;
    out.y = s.SymY == kSymAxisUnplaced ? snapToSixteenth(document_.height / 2.0) : s.SymY / 16.0;
    out.count = s.SymCount;
    return out;
}

FillOptions DrawingTools::fillOptions() const
{
    return FillOptions{settings_.FillRefer != 0, settings_.FillGap};
}

void DrawingTools::placeSymmetryCentre(int32_t x, int32_t y)
{
    // Through the pixel's centre: that column and row are their own mirror images.
    settings_.SymX = int32_t(std::clamp<int64_t>(int64_t(x) * 16 + 8, 0, kMaxSymAxis));
    settings_.SymY = int32_t(std::clamp<int64_t>(int64_t(y) * 16 + 8, 0, kMaxSymAxis));
}

std::vector<GuideLine> DrawingTools::symmetryGuideLines() const
{
    return symmetryGuides(symmetry(), document_.width, document_.height);
}

InputSample DrawingTools::constrainByRuler(const InputSample& s)
{
    // Only the position is replaced; pressure, window position, buttons and time pass through
    // unchanged.
    InputSample out = s;
    const RulerSample r = rulerStroke_.constrain({s.x, s.y});
    out.x = r.x;
    out.y = r.y;
    return out;
}

void DrawingTools::prepareRulerStroke(const InputSample& s)
{
    // The perspective guide is rebuilt for each stroke, since its points live in the settings and
    // may have moved since the last one. This has to happen before prepare, which is given rulers.
    if (selectedRuler == rulerPerspective) rulers.perspective = perspectiveGuide();
    rulerStroke_.prepare(selectedRuler, rulers, {s.x, s.y});
}

bool DrawingTools::toolAvailable(int32_t tool)
{
    switch (tool) {
        case toolPen:
        case toolEraser:
        case toolCanvasRotation:
        case toolDotLine:
            return true;
        case toolImageMove:
        case toolAreaMove:
        case toolAreaErase:
        case toolTrimming:
        case toolText:
            return areaTools != nullptr;
        default:
            return false;
    }
}
