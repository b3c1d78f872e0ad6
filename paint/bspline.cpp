/*
 * Tabulates cubic blending weights once, on first use, and shares the table.
 */
#include "paint/bspline.h"

namespace {
BSplineWeights build()
{
    BSplineWeights t{};
    for (int i = 0; i < 20; ++i) {
        // Starts at 0.05 and ends at 1, where the weights are 0, 1/6, 4/6, 1/6.
        const double s = (i + 1) / 20.0;
        const double s2 = s * s, s3 = s2 * s;
        t.w[i][0] = (1 - s) * (1 - s) * (1 - s) / 6;
        t.w[i][1] = (3 * s3 - 6 * s2 + 4) / 6;
        t.w[i][2] = (-3 * s3 + 3 * s2 + 3 * s + 1) / 6;
        t.w[i][3] = s3 / 6;
    }
    return t;
}
}  // namespace

const BSplineWeights& bsplineWeights()
{
    static const BSplineWeights table = build();
    return table;
}
