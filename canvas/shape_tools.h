#pragma once
// The interactions of the shape tools, the curve tools and the ruler gestures as one canvas tool:
// inverted previews in window pixels while the pointer moves, the shape drawn in image pixels when
// the gesture is complete (paint/shape_draw.h). One object lives for one interaction.
#include <cstdint>
#include <functional>
#include <vector>

#include "canvas/canvas_tool.h"
#include "canvas/view_geometry.h"
#include "core/density_plane.h"
#include "paint/ruler.h"
#include "paint/shape_draw.h"
#include "paint/shape_geometry.h"

class Document;

// Taper settings: LineInLen/LineOutLen, the +Alt pair, BezInLen/BezOutLen and its +Alt pair.
struct ShapeTapers {
    Taper line, lineAlt, bezier, bezierAlt;
};

// The spline's points: at most 100, never two neighbours at the same window position.
class SplinePoints {
public:
    static constexpr int kCapacity = 100;
    bool append(ViewPoint p);
    void removeLast();
    void clear() { count_ = 0; }
    int size() const { return count_; }
    ViewPoint operator[](int i) const { return points_[i]; }

private:
    ViewPoint points_[kCapacity];
    int count_ = 0;
};

// What a shape interaction is made with.
struct ShapeToolSetup {
    Document* doc = nullptr;
    ShapeBrush brush;  // the brush of the current mode
    ShapeTapers tapers;
    RulerGeometry* rulers = nullptr;    // set by the ruler gestures
    int32_t rulerType = rulerOff;       // the ruler a rulerSetting gesture sets
    std::vector<PathTransform> copies;  // symmetry: every shape is drawn again through these
    // The rulerSymmetryAxis gesture: places the axes through the centre of an image pixel.
    std::function<void(int32_t x, int32_t y)> placeCentre;
    // The rulerPerspective gesture: the ruler's points (image pixels); the one under the press, else
    // the nearest, follows the drag and is placed on release.
    std::vector<RulerPoint> perspectivePoints;
    std::function<void(int index, int32_t x, int32_t y)> placePerspectivePoint;
};

class ShapeTool : public CanvasTool {
public:
    // op is a shape or curve operation, or rulerSetting. start.view must be set; without a preview
    // the gestures run unseen.
    ShapeTool(ToolOperation op, const ToolStart& start, const ShapeToolSetup& setup);

    InteractionState state() const override { return state_; }
    ToolResult begin(const InputSample& s) override;
    ToolResult move(const InputSample& s) override;
    // A further primary press of the polyline or the concentrated lines.
    ToolResult press(const InputSample& s) override;
    // done is false while the interaction waits for more (the curves, the multi-click tools).
    ToolResult release(const InputSample& s) override;
    // Right-button release, Esc or Enter: cancels the Bezier curve, draws the spline, finishes the
    // polyline or the concentrated lines.
    ToolResult finish() override;
    // Backspace in the spline drops the last point; with only one point it cancels (done).
    bool key(int virtualKey, ToolResult& r) override;
    void drawPreview() override;

    const SplinePoints& splinePoints() const { return spline_; }

private:
    enum class Kind {
        none,
        line,
        rectangle,
        ellipse,
        polyline,
        concentrated,
        bezierChord,
        bezierHandles,
        spline,
        rulerLine,
        rulerCentre,
        rulerEllipse,
        rulerPerspective
    };

    void beginRuler(ViewPoint p);
    // The perspective handle drag (vanishing_point_gesture.cpp).
    void beginPerspectiveHandle(ViewPoint p);
    void movePerspectiveHandle(ViewPoint cursor);
    ToolResult placePerspectiveHandle();
    void invertPerspectiveHandle();
    void startLineDrag(ViewPoint p);
    // The rectangle or an ellipse drag (shape or ruler) from the press point.
    void startOutline(Kind kind, ViewPoint p);
    void moveLineEnd(ViewPoint cursor, bool ctrl);
    ToolResult endLineLike();
    ToolResult endRectangle();
    ToolResult endEllipse();
    ToolResult multiClick(ViewPoint cursor, bool ctrl);
    PointF toImage(ViewPoint p) const;
    ToolResult drawOne(const ShapePath& path);
    ToolResult ended(ToolResult r = {});
    ToolResult waiting();

    // Curves (curve_tools.cpp).
    void startBezierHandles();
    void moveBezierHandle(ViewPoint cursor);
    ToolResult releaseBezierHandle();
    void drawBezierPreview();
    void eraseBezierPreview();
    ToolResult drawBezier();
    void startSpline(ViewPoint p);
    void addSplinePoint(ViewPoint p);
    void rebuildSplineOverlay();
    void invertSplineOverlay();
    ToolResult drawSpline();
    void freeOverlay();
    void overlaySquare(ViewPoint p);
    void overlayLine(ViewPoint a, ViewPoint b);

    ToolOperation op_;
    ToolStart start_;
    ShapeToolSetup setup_;
    const ViewGeometry& view_;
    CanvasPreview& preview_;
    InteractionState state_ = InteractionState::idle;
    Kind kind_ = Kind::none;
    ViewPoint pointA_;
    ViewPoint lineEnd_;     // rectA's end for the line-like drags
    ViewCorners rect_;      // the rectangle or ellipse outline
    ShapeSession session_;  // polyline and concentrated lines
    ViewPoint bezier_[4];   // S, E, C1, C2
    int handle_ = 0;
    Rect bezierBox_;  // the inverted part of the overlay
    bool bezierShown_ = false;
    SplinePoints spline_;
    bool splineArmed_ = false;
    ViewCorners splineBox_{0, 0, -1, -1};  // inclusive bounds of the overlay's pixels
    DensityPlane overlay_;
    int handleIndex_ = -1;          // the perspective point being moved
    PointF handleFrom_, handleAt_;  // its position at the press and now (image pixels)
    PointF pressImage_;
};
