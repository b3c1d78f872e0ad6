#include "core/transform.h"

#include <algorithm>
#include <cstring>

#include "core/density_plane.h"
#include "core/lanczos.h"

void flipHorizontal(DensityPlane& plane)
{
    if (plane.isEmpty()) return;
    for (int32_t y = 0; y < plane.height; ++y) {
        uint8_t* row = plane.row(y);
        std::reverse(row, row + plane.width);
    }
}

void flipVertical(DensityPlane& plane)
{
    if (plane.isEmpty()) return;
    for (int32_t top = 0, bottom = plane.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(plane.row(top), plane.row(top) + plane.stride, plane.row(bottom));
}

bool quarterTurned(const DensityPlane& src, bool clockwise, DensityPlane& out)
{
    if (src.isEmpty()) return false;
    DensityPlane t;
    const int32_t ow = src.width, oh = src.height;
    if (!t.create(oh, ow)) return false;
    std::memset(t.data, 0, t.byteSize());
    // Blocks of 64 x 64 keep both the rows read and the rows written in cache.
    constexpr int32_t B = 64;
    for (int32_t by = 0; by < oh; by += B) {
        const int32_t ey = std::min(by + B, oh);
        for (int32_t bx = 0; bx < ow; bx += B) {
            const int32_t ex = std::min(bx + B, ow);
            for (int32_t y = by; y < ey; ++y) {
                const uint8_t* s = src.row(y);
                if (clockwise) {
                    const int32_t nx = oh - 1 - y;
                    for (int32_t x = bx; x < ex; ++x) t.row(x)[nx] = s[x];
                } else {
                    for (int32_t x = bx; x < ex; ++x) t.row(ow - 1 - x)[y] = s[x];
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
    plane.swap(t);
    return true;
}

bool reallocate(DensityPlane& plane, int32_t w, int32_t h)
{
    return plane.create(w, h);
}

bool resizedCanvas(const DensityPlane& src, int32_t w, int32_t h, int anchorX, int anchorY, DensityPlane& out)
{
    if (src.isEmpty()) return false;
    DensityPlane t;
    if (!t.create(w, h)) return false;
    t.clear();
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
    const int32_t cw = std::min(src.width, w), ch = std::min(src.height, h);
    for (int32_t y = 0; y < ch; ++y) std::memcpy(t.row(dy + y) + dx, src.row(sy + y) + sx, size_t(cw));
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
    if (src.isEmpty() || !rectInside(r, src.width, src.height)) return false;
    DensityPlane t;
    if (!t.create(r.w, r.h)) return false;
    for (int32_t y = 0; y < r.h; ++y) {
        uint8_t* d = t.row(y);
        std::memcpy(d, src.row(r.y + y) + r.x, size_t(r.w));
        std::memset(d + r.w, 0, size_t(t.stride - r.w));
    }
    out = std::move(t);
    return true;
}

bool crop(DensityPlane& plane, const Rect& r)
{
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
    t.clear();
    if (!lanczosScale(src.data, src.width, src.height, src.stride, t.data, w, h, t.stride)) return false;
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
