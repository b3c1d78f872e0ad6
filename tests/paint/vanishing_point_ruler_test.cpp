#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "paint/ruler.h"

// Strokes under the perspective ruler: each lands on the line through its start and the vanishing
// point of the family its first movement follows, and keeps the pointer's distance from the start.

namespace {
constexpr int kWidth = 200, kHeight = 100;

RulerGeometry perspective(std::vector<RulerSample> points)
{
    RulerGeometry g;
    for (size_t i = 0; i < points.size(); ++i)
        g.perspective.points[i] = vanishingPointAt(points[i].x, points[i].y, kWidth, kHeight);
    g.perspective.useThird = points.size() == 3;
    return g;
}

// How far q lies off the line through s along (dx, dy), in pixels.
double offLine(RulerSample q, RulerSample s, double dx, double dy)
{
    return std::fabs((q.x - s.x) * dy - (q.y - s.y) * dx) / std::hypot(dx, dy);
}
}  // namespace

TEST(PerspectiveRuler, StrokesLandOnTheLineThroughTheirFamilysPoint)
{
    const RulerGeometry twoPoint = perspective({{-100, 40}, {300, 40}});  // both outside the image
    const RulerGeometry farThree = perspective({{-3000, 50}, {500, 50}, {40, 2500}});  // 15 widths away
    const RulerGeometry infinite = perspective({{-100, 50}, {100 + 4500, 50}, {100, 50 + 30000}});
    const RulerGeometry onPoint = perspective({{60, 50}, {180, 50}});
    struct Case {
        const char* what;
        const RulerGeometry& g;
        RulerSample start;
        std::vector<RulerSample> moves;  // relative to the start; the last ones after the decision
        double lineX, lineY;             // the expected line's direction
    };
    const Case cases[] = {
        {"towards the left point", twoPoint, {50, 90}, {{-9, -3}, {-40, -10}, {-60, -30}}, 150, 50},
        {"towards the right point", twoPoint, {50, 90}, {{10, -2}, {80, -10}, {120, 0}}, 250, -50},
        {"two points: down is square to the horizon", twoPoint, {50, 90}, {{0.5, 8}, {3, -30}}, 0, 1},
        {"a point 15 widths out", farThree, {40, 60}, {{-8, 0}, {-30, 5}}, 3040, 10},
        {"the third point takes the verticals", farThree, {80, 60}, {{0, 8}, {5, 40}, {-2, -20}}, -40, 2440},
        {"the right point at infinity: horizontals", infinite, {50, 80}, {{9, 0.3}, {70, 12}}, 1, 0},
        {"the same family elsewhere", infinite, {150, 20}, {{-8, -1}, {-90, 9}}, 1, 0},
        {"the third point at infinity: verticals", infinite, {120, 10}, {{1, 9}, {8, 70}}, 0, 1},
        {"a start on the left point follows another family", onPoint, {60, 50}, {{-8, -1}, {-30, 9}}, 1, 0},
        {"a tie goes to the earlier family", onPoint, {60, 50}, {{6, 6}, {10, 30}}, 1, 0},
        {"jitter under four pixels decides nothing",
         twoPoint,
         {50, 90},
         {{3, 0}, {0, -3}, {0, 9}, {10, 40}},
         0,
         1},
    };
    for (const Case& c : cases) {
        RulerStroke r;
        r.prepare(rulerPerspective, c.g, c.start);
        bool decided = false;
        for (RulerSample m : c.moves) {
            const RulerSample q = r.constrain({c.start.x + m.x, c.start.y + m.y});
            if (!decided && std::hypot(m.x, m.y) < 4) {
                EXPECT_EQ(q.x, c.start.x) << c.what;  // held on the start
                EXPECT_EQ(q.y, c.start.y) << c.what;
                continue;
            }
            decided = true;
            EXPECT_LT(offLine(q, c.start, c.lineX, c.lineY), 1e-9) << c.what << " at " << m.x << "," << m.y;
            EXPECT_NEAR(std::hypot(q.x - c.start.x, q.y - c.start.y), std::hypot(m.x, m.y), 1e-9) << c.what;
            // On the side of the start the pointer is on.
            EXPECT_GE((q.x - c.start.x) * m.x + (q.y - c.start.y) * m.y, 0) << c.what;
        }
    }
}

TEST(PerspectiveRuler, PointsBeyondTheReachLieAtInfinity)
{
    const VanishingPoint near = vanishingPointAt(100 + 20 * kWidth, 50, kWidth, kHeight);
    EXPECT_FALSE(near.atInfinity);
    EXPECT_EQ(near.x, 100 + 20 * kWidth);
    const VanishingPoint far = vanishingPointAt(100 - 3000, 50 - 4000 - 1, kWidth, kHeight);
    ASSERT_TRUE(far.atInfinity);
    EXPECT_NEAR(far.x * 4000 - far.y * 3000, 0, 1);  // along its way from the centre
    EXPECT_NEAR(std::hypot(far.x, far.y), 1, 1e-12);
}
