#pragma once
// Drawing rulers: the guide geometry set on the canvas and the bending of free-hand samples onto
// the guide through the stroke's start. Image coordinates throughout (x right, y down).
#include <cstdint>
#include <numbers>

#include "paint/vanishing_points.h"

enum RulerType : int32_t {
    rulerOff = 0,
    rulerParallel = 1,
    rulerConcentrated = 2,
    rulerCircle = 3,
    rulerEllipse = 4,
    rulerGrid = 5,
    rulerSymmetryAxis = 6,  // no guide for the pen: the setting gesture places the symmetry axes
    rulerPerspective = 7,   // chosen from the line-art menu; the information window lists the others
    rulerTypeCount = 8
};

struct RulerPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The guides; kept for the whole run, across documents.
struct RulerGeometry {
    double parallelAngle = std::numbers::pi / 2;  // radians
    RulerPoint concentratedCentre;
    RulerPoint circleCentre;
    RulerPoint ellipseCentre;
    double ellipseWidthOverHeight = 1.0;
    double ellipseHeightOverWidth = 1.0;
    double ellipseCosNeg = 1.0, ellipseSinNeg = 0.0;  // the view's -angle when the ellipse was set
    double ellipseCos = 1.0, ellipseSin = 0.0;        // and its +angle
    bool ellipseMirror = false;
    double gridAngle = std::numbers::pi / 2;
    PerspectiveGuide perspective;

    // The line-like gestures: the angle of the drag from (x1, y1) to (x2, y2); 0 for no length.
    void setParallel(double x1, double y1, double x2, double y2);
    void setGrid(double x1, double y1, double x2, double y2);
    // The ellipse gesture: the previewed width and height in image pixels (0 becomes 1) and the
    // view's rotation and mirror at that moment.
    void setEllipse(RulerPoint centre, double width, double height, double cosNegA, double sinNegA,
                    double cosA, double sinA, bool mirror);
};

struct RulerSample {
    double x = 0.0;
    double y = 0.0;
};

// The per-stroke state: prepare with the stroke's start, then constrain every later sample.
class RulerStroke {
public:
    void prepare(int32_t type, const RulerGeometry& geometry, RulerSample start);
    RulerSample constrain(RulerSample p);

private:
    RulerSample straightGuide(RulerSample p);
    RulerSample ellipseGuide(RulerSample p) const;
    RulerSample perspectiveGuide(RulerSample p);

    int32_t type_ = rulerOff;
    RulerGeometry g_;
    RulerSample start_;
    double strokeAngle_ = 0.0;
    double strokeRadius_ = 0.0;
    bool gridDirectionDecided_ = false;
    bool perspectiveDecided_ = false;
    double lineX_ = 1.0, lineY_ = 0.0;  // the chosen perspective line's unit direction
};
