/*
 * Feeds hand-made samples into a SampleRing and checks the point smoothTarget averages from them,
 * then checks the spline's weight table. The second argument of add is the time since the previous
 * sample; the ring turns it into a speed, which shortens the window for types 1 and 2 but does not
 * enter the linear weights of type 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "paint/bspline.h"
#include "paint/smoothing.h"

TEST(Smoothing, LinearWeightsOverTheWindow)
{
    SampleRing ring;
    for (int i = 0; i < 10; ++i) ring.add(StrokePoint{double(i), 2.0 * i, i / 10.0f}, 5);
    // n = 2: samples 7, 8, 9 with weights 1, 2, 3.
    StrokePoint t = smoothTarget(ring, 2, 0);
    EXPECT_DOUBLE_EQ((7 + 16 + 27) / 6.0, t.x);
    EXPECT_DOUBLE_EQ(2 * (7 + 16 + 27) / 6.0, t.y);
    EXPECT_NEAR((0.7 + 1.6 + 2.7) / 6.0, t.pressure, 1e-6);
    t = smoothTarget(ring, 0, 0);
    EXPECT_EQ(9.0, t.x);
}

TEST(Smoothing, SpeedShortensTheGaussianWindow)
{
    // Samples 2 px apart every millisecond: speed 32 each. Type 1 (sigma 50): the fifth-newest has
    // weight exp(-160^2 / 5000).
    SampleRing ring;
    for (int i = 0; i < 20; ++i) ring.add(StrokePoint{2.0 * i, 0.0, 1.0f}, 1);
    EXPECT_FLOAT_EQ(32.0f, ring.newest().speed);
    double sw = 0, sx = 0;
    for (int k = 0; k <= 10; ++k) {
        // The distance includes the newest sample's own speed, so k = 0 already has d = 32 and
        // weight exp(-32^2 / 5000), about 0.81.
        double d = 32.0 * (k + 1);
        double w = std::exp(-d * d / 5000.0);
        sw += w;
        sx += w * ring.newest(k).x;
    }
    EXPECT_NEAR(std::exp(-160.0 * 160.0 / 5000.0), 0.006, 0.0005);
    StrokePoint t = smoothTarget(ring, 10, 1);
    EXPECT_NEAR(sx / sw, t.x, 1e-9);
    EXPECT_GT(t.x, 36.0);  // close to the newest sample (38)
    // Type 2 (sigma 25) follows even closer.
    EXPECT_GT(smoothTarget(ring, 10, 2).x, t.x);
}

TEST(Smoothing, VanishingWeightsFollowTheNewestSample)
{
    SampleRing ring;
    ring.add(StrokePoint{0, 0, 1.0f}, 0);
    ring.add(StrokePoint{5000, 0, 0.5f}, 1);  // speed 80000: every weight underflows
    // With a weight sum of 0 a plain average would be 0 / 0, so position and pressure must both
    // fall back to the newest sample.
    StrokePoint t = smoothTarget(ring, 1, 2);
    EXPECT_EQ(5000.0, t.x);
    EXPECT_EQ(0.5f, t.pressure);
}

TEST(Smoothing, SpeedIsZeroWithoutElapsedTime)
{
    SampleRing ring;
    ring.add(StrokePoint{0, 0, 1.0f}, 7);
    EXPECT_EQ(0.0f, ring.newest().speed);  // first sample
    ring.add(StrokePoint{3, 4, 1.0f}, 0);
    EXPECT_EQ(0.0f, ring.newest().speed);
    ring.add(StrokePoint{6, 8, 1.0f}, 2);
    EXPECT_FLOAT_EQ(40.0f, ring.newest().speed);  // 16 * 5 / 2
}

TEST(BSpline, WeightsSumToOneAndEndAtTheKnot)
{
    const BSplineWeights& b = bsplineWeights();
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(1.0, b.w[i][0] + b.w[i][1] + b.w[i][2] + b.w[i][3], 1e-12);
    // Row i holds step i + 1 of 20, so this row is s = 1. The next segment starts with the same
    // 1/6, 4/6, 1/6 on the same points, which joins the two without a gap.
    EXPECT_NEAR(0.0, b.w[19][0], 1e-12);
    EXPECT_NEAR(1 / 6.0, b.w[19][1], 1e-12);
    EXPECT_NEAR(4 / 6.0, b.w[19][2], 1e-12);
    EXPECT_NEAR(1 / 6.0, b.w[19][3], 1e-12);
}
