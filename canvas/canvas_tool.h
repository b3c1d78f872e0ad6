#pragma once
// The contract between the canvas controller and a drawing tool. A tool receives samples in image
// coordinates and returns what it changed; the controller shows the changes, adds the undo record
// to the history and refreshes the layer row and preview. Live previews go through CanvasPreview,
// which inverts pixels of the view's back buffer and never touches the document.
#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/pointer_sample.h"
#include "core/rect.h"
#include "paint/pixel_undo.h"

class DensityPlane;
struct ViewGeometry;
struct Rect;

// Interaction states (what a pointer move or release means while an interaction runs).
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
    lassoPath,
    done
};

// Operations the primary dispatch starts through the tool provider.
enum class ToolOperation {
    freeStroke,
    dotLine,
    fill,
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
    rulerSetting,
    enclose,
    lassoFill
};

struct ToolResult {
    // The tool's live preview is drawn again once the changed areas are shown (they cover it).
    bool previewAfterShow = false;
    Rect changed{};  // image area of the current layer to recomposite and show now
    // Further areas to show now, each on its own (the symmetric copies of a stroke step), so
    // that copies far apart cost their own areas rather than the span between them.
    std::vector<Rect> alsoChanged;
    PixelUndo undo;           // the record to add to the history (empty: none)
    Rect finished{};          // the layer row and the preview are refreshed for this area (empty: no)
    bool done = true;         // from release(): false keeps the interaction going (multi-stage tools)
    bool redrawView = false;  // the view is drawn again from the composite (the guides changed)
    bool memoryRefused = false;  // refused, the document unchanged: the machine lacks the memory

    bool anyChanged() const
    {
        if (!changed.isEmpty()) return true;
        for (const Rect& r : alsoChanged)
            if (!r.isEmpty()) return true;
        return false;
    }
};

// Inverted outlines in window pixels; drawing one twice restores the buffer.
class CanvasPreview {
public:
    virtual ~CanvasPreview() = default;
    virtual void xorLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void xorRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void xorImageRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void xorEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void xorCrosshair(int32_t x, int32_t y) = 0;
    virtual void xorBrushCircle(int32_t x, int32_t y, int32_t diameter) = 0;
    // Blue, green and red XOR-ed with the overlay's bytes inside r (window pixels): the curve
    // tools' previews.
    virtual void xorOverlay(const DensityPlane& overlay, const Rect& r) = 0;
};

class CanvasTool {
public:
    virtual ~CanvasTool() = default;
    // The state the interaction runs in; done for single-click tools.
    virtual InteractionState state() const = 0;
    virtual ToolResult begin(const InputSample& s) = 0;
    virtual ToolResult move(const InputSample& s) = 0;
    virtual ToolResult release(const InputSample& s) = 0;
    // A further press of the interaction's own source (multi-click tools).
    virtual ToolResult press(const InputSample&) { return {}; }
    // Right-button release, Esc or Enter while the tool waits for clicks: it ends.
    virtual ToolResult finish() { return {}; }
    // Other keys while the tool waits for clicks (Backspace in the spline); true when used.
    virtual bool key(int virtualKey, ToolResult&) { return (void)virtualKey, false; }
    // Draws the live preview again, after a result with previewAfterShow was shown.
    virtual void drawPreview() {}
};

// What a tool is started with.
struct ToolStart {
    InputSample sample;  // the press, without ruler
    bool erase = false;
    bool altAtDown = false;
    const ViewGeometry* view = nullptr;
    CanvasPreview* preview = nullptr;  // null when no window shows the canvas
};

// Makes the tools. The application's provider knows the document and the brushes; new tools are
// added to it and to nothing else.
class ToolProvider {
public:
    virtual ~ToolProvider() = default;
    // Null when the operation is not available (the press then does nothing).
    virtual std::unique_ptr<CanvasTool> startTool(ToolOperation op, const ToolStart& start) = 0;
    virtual bool toolAvailable(int32_t tool) = 0;
    // Ruler selected in the information window (0 = off), its constraint and its stroke start.
    virtual int32_t rulerType() { return 0; }
    virtual InputSample constrainByRuler(const InputSample& s) { return s; }
    virtual void prepareRulerStroke(const InputSample&) {}
};
