#pragma once
// Free-hand strokes of the pen and the eraser, and the one-pixel line mode. A session lives from
// pen-down to pen-up; it is given the stroke parameters (brush entry, tip and pressure curve already
// resolved) and hands back the undo record at the end instead of writing the history itself.
#include <cstdint>
#include <vector>

#include "core/document.h"
#include "core/rect.h"
#include "paint/paint_observer.h"
#include "paint/pixel_undo.h"
#include "paint/shape_path.h"
#include "paint/smoothing.h"
#include "paint/stroke_params.h"
#include "paint/stroke_tiles.h"

// What a stroke draws on and with.
struct StrokeContext {
    Document* doc = nullptr;
    StrokeParams params;                // from paramsForStroke (ignored by the one-pixel line)
    PaintObserver* observer = nullptr;  // optional: told of every changed area
    // Symmetry: every segment is drawn also through each of these (isometries; see symmetryCopies).
    // The one-pixel line mirrors its pixels' centres.
    std::vector<PathTransform> copies;
};

class StrokeSession {
public:
    // Starts a pen or eraser stroke at sample (image position, pressure 0..1) at time nowMs. Draws
    // nothing yet. False (nothing started) when the document has no current layer or no working
    // planes, or the sample is not a finite position.
    bool beginStroke(const StrokeContext& ctx, const StrokePoint& sample, bool eraser, uint32_t nowMs);
    // Starts the one-pixel line mode: the brush is ignored, lines of 255 go straight into the layer.
    bool beginPixelLine(const StrokeContext& ctx, const StrokePoint& sample, uint32_t nowMs);
    // A further sample; returns the changed area (empty when none), with copies the union of
    // lastAreas(). A sample at exactly the previous
    // position only replaces that sample's pressure when mergeSamePosition is set (the move and end
    // handlers set it).
    Rect continueStroke(const StrokePoint& sample, uint32_t nowMs, bool mergeSamePosition = true);
    // The final sample: flushes the smoothing window and combines. Returns the stroke's undo record
    // (empty when the stroke changed nothing), its earlier pixels in the document's backup plane.
    PixelUndo endStroke(const StrokePoint& sample, uint32_t nowMs);

    bool active() const { return active_; }
    const StrokeParams& params() const { return params_; }
    // The union of every area changed by the stroke so far (empty when nothing).
    const Rect& unionRect() const { return union_; }
    // The areas changed by the latest begin, continue or end call: the original's area and then each
    // copy's (maybe empty).
    const std::vector<Rect>& lastAreas() const { return lastAreas_; }
    // The last point drawn to (after smoothing and the curve).
    const StrokePoint& lastPoint() const { return last_; }

private:
    StrokePoint smoothedTarget() const;
    // Draws from last_ toward target; adds the changed area of the original and of each copy
    // (maybe empty) to areas, which has one entry per copy and the original.
    void drawToward(const StrokePoint& target, std::vector<Rect>& areas);
    // Stamps the chain of n points, and its copies.
    void stampChain(const StrokePoint* pts, int n, std::vector<Rect>& areas);
    void addSample(const StrokePoint& sample, uint32_t nowMs, bool mergeSamePosition);
    void combine(const std::vector<Rect>& areas);
    Rect pixelLineTo(const StrokePoint& sample);
    void pixelLine(int x0, int y0, int x1, int y1, std::vector<Rect>& areas);
    PixelUndo finish();
    bool stillValid();

    StrokeContext ctx_;
    StrokeTiles tiles_;
    StrokeParams params_;
    SampleRing ring_;
    StrokePoint last_;
    StrokePoint history_[4];
    double carry_ = 0.0;
    Rect union_{};
    Rect lastArea_{};
    std::vector<Rect> lastAreas_;
    std::vector<Rect> step_;  // the areas of the step being drawn, reused
    uint32_t lastTime_ = 0;
    bool active_ = false;
    bool eraser_ = false;
    bool pixelLine_ = false;
    int lastPixelX_ = 0, lastPixelY_ = 0;
    const Layer* layer_ = nullptr;  // the layer and size the stroke began on
    int width_ = 0, height_ = 0;
};
