#pragma once

#include <algorithm>
#include <cstdint>

// A rectangle (x, y, width, height) in image or window pixels. An empty dirty rectangle has x = -1.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    constexpr int32_t right() const { return x + w; }   // one past the last column
    constexpr int32_t bottom() const { return y + h; }  // one past the last row
    constexpr bool isEmpty() const { return w <= 0 || h <= 0; }
    constexpr bool operator==(const Rect&) const = default;
};

// The empty dirty rectangle (left = -1).
constexpr Rect emptyDirtyRect()
{
    return Rect{-1, 0, 0, 0};
}
constexpr bool isEmptyDirty(const Rect& r)
{
    return r.x == -1;
}

// Intersection; empty (all zero) when the two do not overlap.
constexpr Rect rectIntersect(const Rect& a, const Rect& b)
{
    int32_t l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    int32_t r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (r <= l || btm <= t) return Rect{};
    return Rect{l, t, r - l, btm - t};
}

// Smallest rectangle holding both; an empty rectangle adds nothing.
constexpr Rect rectUnion(const Rect& a, const Rect& b)
{
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    int32_t l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    int32_t r = std::max(a.right(), b.right()), btm = std::max(a.bottom(), b.bottom());
    return Rect{l, t, r - l, btm - t};
}

// The rectangle clipped to (0, 0, width, height).
constexpr Rect rectClip(const Rect& r, int32_t width, int32_t height)
{
    return rectIntersect(r, Rect{0, 0, width, height});
}

// True when r is non-empty and lies completely inside (0, 0, width, height).
constexpr bool rectInside(const Rect& r, int32_t width, int32_t height)
{
    return !r.isEmpty() && r.x >= 0 && r.y >= 0 && r.w <= width - r.x && r.h <= height - r.y;
}

constexpr bool rectContains(const Rect& r, int32_t px, int32_t py)
{
    return px >= r.x && py >= r.y && px < r.right() && py < r.bottom();
}
