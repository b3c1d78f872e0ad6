#pragma once
// Ink for the benchmarks of sparse layers: lines of width 3 written through span(), so that only
// their tiles are marked, as a stroke marks them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "core/density_plane.h"

// A line of width 3 from (x0, y0) to (x1, y1).
inline void drawInkLine(DensityPlane& p, double x0, double y0, double x1, double y1)
{
    const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const int x = int(x0 + (x1 - x0) * i / steps), y = int(y0 + (y1 - y0) * i / steps);
        for (int dy = -1; dy <= 1; ++dy)
            if (y + dy >= 0 && y + dy < p.height && x >= 1 && x + 2 < p.width)
                std::memset(p.span(y + dy, x - 1, 3), 255, 3);
    }
}

// About one pixel in a hundred of the plane: lines of random direction inside the w x h box at
// (bx, by).
inline void drawInkFigure(DensityPlane& p, std::mt19937& rng, int bx, int by, int w, int h)
{
    const double target = double(p.width) * p.height / 100.0;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double inked = 0;
    while (inked < target) {
        const double x0 = bx + u(rng) * w, y0 = by + u(rng) * h;
        const double x1 = bx + u(rng) * w, y1 = by + u(rng) * h;
        drawInkLine(p, x0, y0, x1, y1);
        inked += 3 * std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
    }
}
