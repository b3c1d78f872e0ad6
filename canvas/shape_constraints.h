#pragma once
// The window-pixel rules of the shape drags: the Ctrl constraint of lines, the rectangle and
// square of the frame drag, and the rectangle of the ellipse drag around its centre.
#include "canvas/view_geometry.h"

// With Ctrl: snaps p to the horizontal, vertical or 45-degree line through anchor, whichever the
// offsets are nearest to.
ViewPoint constrainLine(ViewPoint anchor, ViewPoint p);

// The normalised rectangle spanned by anchor and cursor; with square, widened or heightened to a
// square toward the cursor.
ViewCorners dragRectangle(ViewPoint anchor, ViewPoint cursor, bool square);

// The previewed ellipse around centre reaching the cursor's offsets (both the larger with circle):
// (cx - dx, cy - dy) to (cx + dx + 1, cy + dy + 1), right and bottom exclusive.
ViewCorners dragEllipse(ViewPoint centre, ViewPoint cursor, bool circle);
