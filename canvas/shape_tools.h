#pragma once
// The interactions of the shape tools, the curve tools and the ruler gestures: inverted previews
// in window pixels while the pointer moves, the shape drawn in image pixels when the gesture is
// complete. Window effects go through ShapePreview, changes of the layer through the shape engines
// (paint/shape_draw.h); nothing here knows the window system.
#include <cstdint>

#include "canvas/canvas_input.h"
#include "canvas/view_geometry.h"
#include "core/density_plane.h"
#include "paint/paint_observer.h"
#include "paint/ruler.h"
#include "paint/shape_draw.h"
#include "paint/shape_geometry.h"

class Document;

// Inverted drawing on the view's back buffer; drawing the same thing twice restores it.
class ShapePreview {
public:
    virtual ~ShapePreview() = default;
    virtual void xorLine(ViewPoint a, ViewPoint b) = 0;
    virtual void xorRect(const ViewCorners& r) = 0;
    // The ellipse inscribed in r, right and bottom exclusive.
    virtual void xorEllipse(const ViewCorners& r) = 0;
    virtual void xorCrosshair(ViewPoint p) = 0;
    // Inverts blue, green and red by the overlay's value inside r (window pixels, inside the view).
    virtual void xorOverlay(const DensityPlane& overlay, const ViewRect& r) = 0;
    virtual void repaint() = 0;
};

// Taper settings: LineInLen/LineOutLen, the +Alt pair, BezInLen/BezOutLen and its +Alt pair.
struct ShapeTapers {
    Taper line, lineAlt, bezier, bezierAlt;
};

// What the interactions act on; set once, all must outlive the tools.
struct ShapeTargets {
    Document* doc = nullptr;
    const ViewGeometry* view = nullptr;
    ShapePreview* preview = nullptr;
    PaintObserver* observer = nullptr;  // redraws and refreshes after a change (may be null)
    RulerGeometry* rulers = nullptr;    // set by the ruler gestures
};

// A press that starts a shape, curve or ruler gesture.
struct ShapeStart {
    ViewPoint cursor;  // window pixels
    bool alt = false;  // Alt held at the press
    ShapeBrush brush;  // the brush of the current mode
    ShapeTapers tapers;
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

class ShapeTools {
public:
    void attach(const ShapeTargets& targets) { t_ = targets; }

    // Starts op (a shape or curve operation) at the press; returns the interaction state, idle when
    // op is none of these.
    InteractionState begin(ToolOperation op, const ShapeStart& start);
    // Starts setting the ruler of type (not off) at the press.
    InteractionState beginRuler(int32_t type, ViewPoint cursor);

    // The pointer moved (ctrl: Ctrl held).
    void move(ViewPoint cursor, bool ctrl);
    // A further primary press of the polyline or the concentrated lines.
    void press(ViewPoint cursor, bool ctrl);
    // The primary button was released; returns the state the interaction goes on in, idle when it
    // has ended.
    InteractionState release(ViewPoint cursor);
    // Right-button release, Esc or Enter while waiting for clicks: cancels the Bezier curve,
    // draws the spline, finishes the polyline or the concentrated lines.
    void finish();
    // Backspace in the spline: drops the last point; with only one point the spline is cancelled.
    // Returns the state the interaction goes on in.
    InteractionState backspace();

    InteractionState state() const { return state_; }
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
        rulerEllipse
    };

    void startLineDrag(ViewPoint p);
    // The rectangle or an ellipse drag (shape or ruler) from the press point.
    void startOutline(Kind kind, ViewPoint p);
    void moveLineEnd(ViewPoint cursor, bool ctrl);
    void endLineLike();
    void endRectangle();
    void endEllipse();
    void multiClick(ViewPoint cursor, bool ctrl);
    void finishMultiClick();
    PointF toImage(ViewPoint p) const;
    void drawOne(const ShapePath& path);
    InteractionState ended();

    // Curves (curve_tools.cpp).
    void startBezierHandles();
    void moveBezierHandle(ViewPoint cursor);
    InteractionState releaseBezierHandle();
    void drawBezierPreview();
    void eraseBezierPreview();
    void drawBezier();
    void startSpline(ViewPoint p);
    void addSplinePoint(ViewPoint p);
    void rebuildSplineOverlay();
    void invertSplineOverlay();
    void drawSpline();
    void freeOverlay();
    void overlaySquare(ViewPoint p);
    void overlayLine(ViewPoint a, ViewPoint b);

    ShapeTargets t_;
    ShapeStart start_;
    InteractionState state_ = InteractionState::idle;
    Kind kind_ = Kind::none;
    int32_t rulerType_ = rulerOff;
    ViewPoint pointA_;
    ViewPoint lineEnd_;     // rectA's end for the line-like drags
    ViewCorners rect_;      // the rectangle or ellipse outline
    ShapeSession session_;  // polyline and concentrated lines
    ViewPoint bezier_[4];   // S, E, C1, C2
    int handle_ = 0;
    ViewRect bezierBox_;  // the inverted part of the overlay
    bool bezierShown_ = false;
    SplinePoints spline_;
    bool splineArmed_ = false;
    ViewCorners splineBox_{0, 0, -1, -1};  // inclusive bounds of the overlay's pixels
    DensityPlane overlay_;
};
