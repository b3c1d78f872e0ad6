// The perspective ruler's points as the settings keep them, and its guides on the canvas.
#include <algorithm>
#include <cmath>

#include "canvas/drawing_tools.h"
#include "core/document.h"
#include "settings/app_settings.h"

namespace {
constexpr int kPointCount = 3;
// Where unplaced points go, in parts of the document's size: the horizon a third of the way
// down with a point on each side edge, the third point far below the middle.
constexpr double kDefaults[kPointCount][2] = {{0.0, 1.0 / 3}, {1.0, 1.0 / 3}, {0.5, 3.0}};
// The horizon reaches this many image sizes past its points, beyond any view of the image.
constexpr double kHorizonReach = 2 * kPerspectiveReachWidths;

std::int32_t* coordinate(AppSettings& s, int i, int axis)
{
    std::int32_t* const c[kPointCount][2] = {
        {&s.PerspX1, &s.PerspY1}, {&s.PerspX2, &s.PerspY2}, {&s.PerspX3, &s.PerspY3}};
    return c[i][axis];
}

void addCross(std::vector<GuideLine>& out, const VanishingPoint& p, double half)
{
    if (p.atInfinity) return;
    out.push_back({p.x - half, p.y, p.x + half, p.y});
    out.push_back({p.x, p.y - half, p.x, p.y + half});
}
}  // namespace

std::vector<RulerPoint> DrawingTools::perspectivePoints() const
{
    std::vector<RulerPoint> out;
    const int count = settings_.PerspThird ? kPointCount : kPointCount - 1;
    AppSettings& s = settings_;
    for (int i = 0; i < count; ++i) {
        RulerPoint p;
        const std::int32_t x = *coordinate(s, i, 0), y = *coordinate(s, i, 1);
        p.x = x == kPerspUnplaced ? std::int32_t(std::lround(kDefaults[i][0] * document_.width)) : x;
        p.y = y == kPerspUnplaced ? std::int32_t(std::lround(kDefaults[i][1] * document_.height)) : y;
        out.push_back(p);
    }
    return out;
}

void DrawingTools::placePerspectivePoint(int index, int32_t x, int32_t y)
{
    if (index < 0 || index >= kPointCount) return;
    // The unplaced marker is one below the range, so a placed point never reads as unplaced.
    *coordinate(settings_, index, 0) = std::clamp(x, -kMaxPerspCoord, kMaxPerspCoord);
    *coordinate(settings_, index, 1) = std::clamp(y, -kMaxPerspCoord, kMaxPerspCoord);
}

PerspectiveGuide DrawingTools::perspectiveGuide() const
{
    PerspectiveGuide g;
    const std::vector<RulerPoint> points = perspectivePoints();
    for (size_t i = 0; i < points.size(); ++i)
        g.points[i] = vanishingPointAt(points[i].x, points[i].y, document_.width, document_.height);
    g.useThird = points.size() == kPointCount;
    return g;
}

std::vector<GuideLine> DrawingTools::perspectiveGuideLines(double handleHalf) const
{
    std::vector<GuideLine> out;
    if (selectedRuler != rulerPerspective) return out;
    const PerspectiveGuide g = perspectiveGuide();
    const VanishingPoint& a = g.points[0];
    const VanishingPoint& b = g.points[1];
    const double reach = kHorizonReach * std::max(document_.width, document_.height);
    if (!a.atInfinity || !b.atInfinity) {
        const VanishingPoint& from = a.atInfinity ? b : a;
        double dx = 0, dy = 0;
        // The horizon runs along family 0's line through the second point, or the other way round.
        if (g.lineDirection(a.atInfinity ? 0 : 1, from.x, from.y, dx, dy)) {
            out.push_back(
                {from.x - dx * reach, from.y - dy * reach, from.x + dx * reach, from.y + dy * reach});
        }
    }
    for (int i = 0; i < (g.useThird ? 3 : 2); ++i) addCross(out, g.points[size_t(i)], handleHalf);
    return out;
}
