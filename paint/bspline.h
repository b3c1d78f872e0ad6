#pragma once
// Weights of the uniform cubic B-spline at s = 0.05, 0.10, ..., 1.00, built once.

struct BSplineWeights {
    double w[20][4];  // [step][B0..B3]
};

const BSplineWeights& bsplineWeights();
