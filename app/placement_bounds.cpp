/*
 * Clamps saved window geometry in place, first the main window and then each entry of the window
 * table, whose member pointers say which fields of the record to treat. Differences and limits are
 * computed in 64 bits, so extreme saved values cannot overflow before they are clamped.
 */
#include "app/placement_bounds.h"

#include <algorithm>
#include <cstdint>

#include "app/window_table.h"

namespace {

using R = WindowPlacementRecord;

struct Span {
    int64_t low, high;
};

int32_t clampTo(int64_t v, Span s)
{
    return static_cast<int32_t>(std::clamp(v, s.low, s.high));
}

// A corner coordinate; never turned into the "nothing saved" mark by the clamp.
int32_t boundCorner(int32_t v, int64_t low, int64_t extent)
{
    // With low 0 and extent 1920 the corner may lie from -1920 to 3840.
    const int32_t c = clampTo(v, {low - extent, low + 2 * extent});
    return c == R::kNoPosition ? c + 1 : c;
}

// left/top and right/bottom of one axis: the far edge at most one screen from the near one.
void boundEdges(int32_t& nearEdge, int32_t& farEdge, int64_t low, int64_t extent)
{
    // The size is taken before the near edge moves. With extent 1920, edges 100 and 5000 become
    // 100 and 2020; reversed edges give size 1.
    const int32_t size = clampTo(int64_t{farEdge} - nearEdge, {1, extent});
    nearEdge = boundCorner(nearEdge, low, extent);
    farEdge = static_cast<int32_t>(nearEdge + size);
}

}  // namespace

void boundPlacement(WindowPlacementRecord& saved, const WinRect& v)
{
    // At least 1, because std::clamp needs its lower limit not above the upper one.
    const int64_t vw = std::max<int64_t>(1, int64_t{v.right} - v.left);
    const int64_t vh = std::max<int64_t>(1, int64_t{v.bottom} - v.top);
    if (saved.MainWinLeft != R::kNoPosition) {
        boundEdges(saved.MainWinLeft, saved.MainWinRight, v.left, vw);
        boundEdges(saved.MainWinTop, saved.MainWinBottom, v.top, vh);
    }
    for (int i = 0; i < kPlacedWindowCount; ++i) {
        const WindowPlacementEntry& e = placementEntry(static_cast<PlacedWindow>(i));
        if (saved.*e.x == R::kNoPosition) continue;
        switch (e.saved) {
            case SavedGeometry::position:
                saved.*e.x = boundCorner(saved.*e.x, v.left, vw);
                saved.*e.y = boundCorner(saved.*e.y, v.top, vh);
                break;
            case SavedGeometry::positionHeight:
                saved.*e.x = boundCorner(saved.*e.x, v.left, vw);
                saved.*e.y = boundCorner(saved.*e.y, v.top, vh);
                // For this kind the right field holds a height, hence the limit vh.
                saved.*e.right = clampTo(saved.*e.right, {1, vh});
                break;
            case SavedGeometry::rectangle:
                boundEdges(saved.*e.x, saved.*e.right, v.left, vw);
                boundEdges(saved.*e.y, saved.*e.bottom, v.top, vh);
                break;
        }
    }
}
