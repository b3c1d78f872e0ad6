/*
 * Works out the constrained end points and outlines of shape drags from the press point and the
 * cursor alone, keeping no state.
 */
#include "canvas/shape_constraints.h"

#include <algorithm>
#include <cstdlib>

ViewPoint constrainLine(ViewPoint a, ViewPoint p)
{
    const int32_t dx = std::abs(p.x - a.x), dy = std::abs(p.y - a.y);
    const int32_t half = std::max(dx, dy) / 2;
    // Offsets 10 and 7 differ by 3, under half of 10, so the longer shrinks to 7; 10 and 4 differ
    // by 6 and go horizontal.
    if (std::abs(dx - dy) < half) {
        if (dx < dy)
            p.y = a.y + (p.y < a.y ? -dx : dx);
        else
            p.x = a.x + (p.x < a.x ? -dy : dy);
    } else if (dy < dx) {
        p.y = a.y;
    } else {
        p.x = a.x;
    }
    return p;
}

ViewCorners dragRectangle(ViewPoint a, ViewPoint c, bool square)
{
    ViewCorners r{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    if (!square) return r;
    // The longer side wins, and the anchor's corner stays fixed while the opposite side moves.
    const int32_t w = r.x2 - r.x1, h = r.y2 - r.y1;
    if (w < h) {
        if (c.x < a.x)
            r.x1 = r.x2 - h;
        else
            r.x2 = r.x1 + h;
    } else {
        if (c.y < a.y)
            r.y1 = r.y2 - w;
        else
            r.y2 = r.y1 + w;
    }
    return r;
}

ViewCorners dragEllipse(ViewPoint centre, ViewPoint cursor, bool circle)
{
    int32_t dx = std::abs(cursor.x - centre.x), dy = std::abs(cursor.y - centre.y);
    if (circle) dx = dy = std::max(dx, dy);
    return {centre.x - dx, centre.y - dy, centre.x + dx + 1, centre.y + dy + 1};
}
