/*
 * Moves the pixels of one density plane, using its tile marks to pass over parts that hold only
 * zeros. The flips work in place, whereas the operations that can change the size build a local
 * plane and hand it over as their last step, so a failure on the way leaves source and output as
 * they were. The in-place forms wrap the building ones and swap the result in. Canvas resize and
 * crop share copyInk(), which relies on a cleared destination because it writes only the inked
 * spans.
 */
#include "core/transform.h"

#include <algorithm>
#include <cstring>

#include "core/density_plane.h"
#include "core/lanczos.h"

// Tile rows without ink stay as they are (zeros); the others are marked whole, since their ink moves.
void flipHorizontal(DensityPlane& plane)
{
    if (plane.isEmpty()) return;
    const TileOccupancy& tiles = plane.occupancy();
    for (int32_t y = 0; y < plane.height; ++y) {
        // Tested before row(y) is asked for, because writable row access marks the tiles it hands
        // out.
        if (!tiles.rowMayHoldInk(y >> TileOccupancy::TileShift)) continue;
        uint8_t* row = plane.row(y);
        std::reverse(row, row + plane.width);
    }
}

void flipVertical(DensityPlane& plane)
{
    if (plane.isEmpty()) return;
    const TileOccupancy& tiles = plane.occupancy();
    for (int32_t top = 0, bottom = plane.height - 1; top < bottom; ++top, --bottom) {
        // A pair is skipped only when both sides are empty: ink on one side has to move to the
        // other, and the zeros coming back must overwrite it. Where the height is no multiple of
        // 64, tile rows do not pair up one to one, so the test is made for each pair of rows.
        if (!tiles.rowMayHoldInk(top >> TileOccupancy::TileShift) &&
            !tiles.rowMayHoldInk(bottom >> TileOccupancy::TileShift))
            continue;
        std::swap_ranges(plane.row(top), plane.row(top) + plane.stride, plane.row(bottom));
    }
}

bool quarterTurned(const DensityPlane& src, bool clockwise, DensityPlane& out)
{
    if (src.isEmpty()) return false;
    DensityPlane t;
    const int32_t ow = src.width, oh = src.height;
    if (!t.create(oh, ow)) return false;
    // Blocks of one tile keep both the rows read and the rows written in cache; tiles without ink
    // stay zeros in the fresh plane.
    constexpr int32_t B = TileOccupancy::TileSize;
    for (int32_t by = 0; by < oh; by += B) {
        const int32_t ey = std::min(by + B, oh);
        for (int32_t bx = 0; bx < ow; bx += B) {
            const int32_t ex = std::min(bx + B, ow);
            if (!src.occupancy().mayHoldInk(bx / B, by / B)) continue;
            // Marks a rectangle and not one tile, because a turned block need not fall on tile
            // borders. With oh = 100, the block at by = 0 turns clockwise to columns 36 to 99,
            // which touch two tile columns.
            t.markInk(clockwise ? Rect{oh - ey, bx, ey - by, ex - bx} : Rect{by, ow - ex, ey - by, ex - bx});
            // The tile is read where its ink lies, so that a packed layer stays packed.
            for (int32_t y = by; y < ey; ++y) {
                const uint8_t* s = src.rowAt(y, bx);
                if (clockwise) {
                    // One source row becomes one column of the result, so nx is fixed for the
                    // inner loop. In a plane 3 wide and 2 high, pixel (2, 0) goes to column 1 of
                    // row 2 clockwise, and to column 0 of row 0 counter-clockwise.
                    const int32_t nx = oh - 1 - y;
                    for (int32_t x = bx; x < ex; ++x) t.rawRow(x)[nx] = s[x - bx];
                } else {
                    for (int32_t x = bx; x < ex; ++x) t.rawRow(ow - 1 - x)[y] = s[x - bx];
                }
            }
        }
    }
    out = std::move(t);
    return true;
}

bool quarterTurn(DensityPlane& plane, bool clockwise)
{
    DensityPlane t;
    if (!quarterTurned(plane, clockwise, t)) return false;
    // After the swap t holds the old pixels and frees them on return.
    plane.swap(t);
    return true;
}

namespace {

// The part r of src into the fresh plane dst at (dx, dy), only where src may hold ink, read where
// it lies.
void copyInk(const DensityPlane& src, const Rect& r, DensityPlane& dst, int32_t dx, int32_t dy)
{
    if (r.isEmpty()) return;
    src.forEachInkedSpan(r, [&](int32_t y, int32_t x, int32_t n, const uint8_t* d) {
        // From source to destination coordinates: with r.x = 30 and dx = 0, a span at x = 40 lands
        // at 10.
        const int32_t tx = dx + x - r.x, ty = dy + y - r.y;
        std::memcpy(dst.rawRow(ty) + tx, d, size_t(n));
        dst.markInk(Rect{tx, ty, n, 1});
    });
}

}  // namespace

bool reallocate(DensityPlane& plane, int32_t w, int32_t h)
{
    return plane.create(w, h);
}

bool resizedCanvas(const DensityPlane& src, int32_t w, int32_t h, int anchorX, int anchorY, DensityPlane& out)
{
    if (src.isEmpty()) return false;
    DensityPlane t;
    if (!t.create(w, h)) return false;
    // For one axis, so is where reading starts in the old size o and d where writing starts in the
    // new size n; at most one of them is non-zero. From 100 to 60 the surplus is 40, so reading
    // starts at 0, 20 or 40 for anchors 0, 1 and 2. From 100 to 161 with anchor 1, d = 61 / 2 =
    // 30, and the odd pixel goes to the far side.
    auto offsets = [](int32_t o, int32_t n, int anchor, int32_t& so, int32_t& d) {
        so = std::max(o - n, 0);
        d = std::max(n - o, 0);
        if (anchor <= 0) {
            so = 0;
            d = 0;
        } else if (anchor == 1) {
            so /= 2;
            d /= 2;
        }
    };
    int32_t sx, dx, sy, dy;
    offsets(src.width, w, anchorX, sx, dx);
    offsets(src.height, h, anchorY, sy, dy);
    // The smaller size on each axis keeps the copied rectangle inside both planes, also when one
    // axis grows and the other shrinks.
    const int32_t cw = std::min(src.width, w), ch = std::min(src.height, h);
    copyInk(src, Rect{sx, sy, cw, ch}, t, dx, dy);
    out = std::move(t);
    return true;
}

bool resizeCanvas(DensityPlane& plane, int32_t w, int32_t h, int anchorX, int anchorY)
{
    if (w == plane.width && h == plane.height) return true;
    DensityPlane t;
    if (!resizedCanvas(plane, w, h, anchorX, anchorY, t)) return false;
    plane.swap(t);
    return true;
}

bool cropped(const DensityPlane& src, const Rect& r, DensityPlane& out)
{
    // Checked before anything is allocated, as copyInk() reads r without a check of its own.
    if (src.isEmpty() || !rectInside(r, src.width, src.height)) return false;
    DensityPlane t;
    if (!t.create(r.w, r.h)) return false;
    copyInk(src, r, t, 0, 0);
    out = std::move(t);
    return true;
}

bool crop(DensityPlane& plane, const Rect& r)
{
    // The origin counts too: a rectangle of the plane's size at another position is left to
    // cropped() to judge.
    if (r.w == plane.width && r.h == plane.height && r.x == 0 && r.y == 0) return true;
    DensityPlane t;
    if (!cropped(plane, r, t)) return false;
    plane.swap(t);
    return true;
}

bool scaled(const DensityPlane& src, int32_t w, int32_t h, DensityPlane& out)
{
    if (src.isEmpty()) return false;
    DensityPlane t;
    if (!t.create(w, h)) return false;
    // The scaler delivers its rows through the callback, so t may be partly filled when it reports
    // failure; t is then dropped and out keeps its contents.
    if (!lanczosScaleRows(src.data, src.width, src.height, src.stride, w, h,
                          [&](int y, const uint8_t* bytes) { t.storeSpan(y, 0, w, bytes); }))
        return false;
    out = std::move(t);
    return true;
}

bool scale(DensityPlane& plane, int32_t w, int32_t h)
{
    if (w == plane.width && h == plane.height) return true;
    DensityPlane t;
    if (!scaled(plane, w, h, t)) return false;
    plane.swap(t);
    return true;
}
