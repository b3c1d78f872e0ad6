#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "paint/ruler.h"

// Rulers bending the samples of a stroke onto the guide through its start.

namespace {
constexpr double kPi = std::numbers::pi;

RulerSample bend(RulerStroke& r, double x, double y)
{
    return r.constrain({x, y});
}
}  // namespace

TEST(Ruler, ParallelLinesKeepTheDistanceAndTurnOntoTheAngle)
{
    RulerGeometry g;  // initial angle pi/2: vertical lines
    RulerStroke r;
    r.prepare(rulerParallel, g, {50, 50});
    const RulerSample down = bend(r, 58, 56);  // distance 10, roughly along the guide
    EXPECT_NEAR(down.x, 50, 1e-9);
    EXPECT_NEAR(down.y, 60, 1e-9);
    const RulerSample up = bend(r, 44, 42);  // more than a quarter turn away: the other side
    EXPECT_NEAR(up.x, 50, 1e-9);
    EXPECT_NEAR(up.y, 40, 1e-9);

    g.setParallel(0, 0, 30, 30);  // 45 degrees
    r.prepare(rulerParallel, g, {10, 10});
    const RulerSample p = bend(r, 10, 30);
    EXPECT_NEAR(p.x - 10, p.y - 10, 1e-9);
    EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), 20, 1e-9);
    g.setParallel(5, 5, 5, 5);
    EXPECT_EQ(g.parallelAngle, 0.0);
}

TEST(Ruler, ConcentratedLinesPassThroughTheCentre)
{
    RulerGeometry g;
    g.concentratedCentre = {10, 20};
    RulerStroke r;
    r.prepare(rulerConcentrated, g, {40, 60});
    for (RulerSample p : {RulerSample{90, 61}, RulerSample{41, 100}, RulerSample{0, 0}}) {
        const RulerSample q = r.constrain(p);
        // (q - centre) is parallel to (start - centre) = (30, 40).
        EXPECT_NEAR((q.x - 10) * 40 - (q.y - 20) * 30, 0, 1e-6);
    }
    // The centre at the start: atan2(0, 0) = 0, the stroke becomes horizontal.
    r.prepare(rulerConcentrated, g, {10, 20});
    const RulerSample h = bend(r, 13, 24);
    EXPECT_NEAR(h.x, 15, 1e-9);
    EXPECT_NEAR(h.y, 20, 1e-9);
}

TEST(Ruler, GridPicksItsDirectionBeyondTwoPixels)
{
    struct Case {
        RulerSample firstFar;  // first sample beyond 2 pixels
        RulerSample later;
        RulerSample want;
    };
    const Case cases[] = {
        {{50.5, 55}, {53, 62}, {50, 50 + std::hypot(3, 12)}},  // along gridAngle (vertical)
        {{56, 51}, {58, 49}, {50 + std::hypot(8, 1), 50}},     // perpendicular: horizontal
        {{44, 50}, {47, 51}, {50 - std::hypot(3, 1), 50}},     // horizontal, drawn leftward
    };
    RulerGeometry g;
    RulerStroke r;
    for (const Case& c : cases) {
        r.prepare(rulerGrid, g, {50, 50});
        const RulerSample near = bend(r, 51, 51);
        EXPECT_EQ(near.x, 50);
        EXPECT_EQ(near.y, 50);
        const RulerSample decided = r.constrain(c.firstFar);
        EXPECT_EQ(decided.x, 50);  // the deciding sample is still the start
        EXPECT_EQ(decided.y, 50);
        const RulerSample q = r.constrain(c.later);
        EXPECT_NEAR(q.x, c.want.x, 1e-9);
        EXPECT_NEAR(q.y, c.want.y, 1e-9);
    }
}

TEST(Ruler, CircleKeepsTheRadius)
{
    RulerGeometry g;
    g.circleCentre = {100, 100};
    RulerStroke r;
    r.prepare(rulerCircle, g, {150, 100});
    for (RulerSample p : {RulerSample{170, 130}, RulerSample{99, 10}, RulerSample{100.5, 100.5}}) {
        const RulerSample q = r.constrain(p);
        EXPECT_NEAR(std::hypot(q.x - 100, q.y - 100), 50, 1e-9);
        EXPECT_NEAR(std::atan2(q.y - 100, q.x - 100), std::atan2(p.y - 100, p.x - 100), 1e-9);
    }
}

TEST(Ruler, EllipseStaysOnTheEllipseSetOnScreen)
{
    RulerGeometry g;
    // Unturned view, an ellipse twice as wide as high: the guide is x^2/a^2 + y^2/(a/2)^2 = 1.
    g.setEllipse({200, 100}, 80, 40, 1, 0, 1, 0, false);
    RulerStroke r;
    r.prepare(rulerEllipse, g, {240, 100});
    for (RulerSample p : {RulerSample{230, 130}, RulerSample{100, 90}, RulerSample{201, 50}}) {
        const RulerSample q = r.constrain(p);
        const double u = (q.x - 200) / 40, v = (q.y - 100) / 20;
        EXPECT_NEAR(u * u + v * v, 1, 1e-9);
    }
    // Turned and mirrored views: every bent sample lies on the ellipse through the start, so
    // preparing a stroke there gives the same size.
    for (bool mirror : {false, true}) {
        const double a = 30 * kPi / 180;
        g.setEllipse({200, 100}, 90, 30, std::cos(-a), std::sin(-a), std::cos(a), std::sin(a), mirror);
        r.prepare(rulerEllipse, g, {260, 130});
        RulerStroke probe;
        probe.prepare(rulerEllipse, g, {260, 130});
        const RulerSample reference = probe.constrain({260, 130});
        EXPECT_NEAR(reference.x, 260, 1e-9);
        EXPECT_NEAR(reference.y, 130, 1e-9);
        for (RulerSample p : {RulerSample{150, 160}, RulerSample{210, 20}}) {
            const RulerSample q = r.constrain(p);
            RulerStroke again;
            again.prepare(rulerEllipse, g, q);
            const RulerSample back = again.constrain({260, 130});
            EXPECT_NEAR(back.x, 260, 1e-6) << mirror;
            EXPECT_NEAR(back.y, 130, 1e-6) << mirror;
        }
    }
    // A zero-height drag counts as 1 pixel.
    g.setEllipse({0, 0}, 20, 0, 1, 0, 1, 0, false);
    EXPECT_EQ(g.ellipseWidthOverHeight, 20.0);
    EXPECT_EQ(g.ellipseHeightOverWidth, 1 / 20.0);
}

TEST(Ruler, OffLeavesSamplesAlone)
{
    RulerStroke r;
    r.prepare(rulerOff, RulerGeometry{}, {3, 4});
    const RulerSample q = bend(r, 17.25, -3.5);
    EXPECT_EQ(q.x, 17.25);
    EXPECT_EQ(q.y, -3.5);
}
