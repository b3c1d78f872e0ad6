/*
 * Turns a pressure setting into a cached 256-entry power table, rebuilt only when the clamped
 * setting changes.
 */
#include "paint/pressure_curve.h"

#include <cmath>

double PressureCurve::exponentFor(int p)
{
    // Setting 50 gives 1 / (0.97 + 0.03) = 1, a linear response.
    if (p <= 50) return 1.0 / (p * 0.0194 + 0.03);
    return 1.0 / ((p - 50) * 0.04 + 1.0);
}

void PressureCurve::build(int p)
{
    p = p < 0 ? 0 : (p > 100 ? 100 : p);
    if (p == builtFor_) return;
    const double e = exponentFor(p);
    for (int i = 0; i < 256; ++i) values_[i] = static_cast<float>(std::pow(i / 255.0, e));
    builtFor_ = p;
}
