#pragma once
// The perspective ruler: two vanishing points on a horizon line and a third for the verticals. Each
// family holds the lines through its point; a point at infinity stands for one direction and its
// family for parallel lines. Image coordinates (x right, y down).
#include <array>

// A vanishing point, or at infinity the direction (x, y) its lines all run along.
struct VanishingPoint {
    double x = 0.0;
    double y = 0.0;
    bool atInfinity = false;
};

// How far a vanishing point may lie from the image's centre, in image widths; beyond it the point
// is at infinity in its direction from the centre.
constexpr double kPerspectiveReachWidths = 20.0;

// The point (x, y) for an image of width x height.
VanishingPoint vanishingPointAt(double x, double y, int width, int height);

struct PerspectiveGuide {
    static constexpr int kFamilies = 3;
    // The two horizon points, then the third; with useThird false the third family is the lines
    // square to the horizon, as in two-point perspective.
    std::array<VanishingPoint, kFamilies> points;
    bool useThird = false;

    // The unit direction of family f's line through (x, y); false where there is none (at the
    // point itself).
    bool lineDirection(int f, double x, double y, double& dx, double& dy) const;
    // The family whose line through (x, y) runs closest to the movement (mx, my): the smallest angle
    // between the lines wins, the earlier family on a tie; -1 when none has a line there.
    int bestFamily(double x, double y, double mx, double my) const;
};
