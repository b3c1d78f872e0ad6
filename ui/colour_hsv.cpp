/*
 * Converts picker colours between HSV and packed RGB in integer arithmetic alone, so every
 * division truncates and a round trip can come back slightly off.
 */
#include "ui/colour_hsv.h"

#include <algorithm>

namespace {
uint32_t pack(int r, int g, int b)
{
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}
}  // namespace

uint32_t hsvToRgb(int h, int s, int v)
{
    h = std::clamp(h, 0, 359);
    s = std::clamp(s, 0, 255);
    v = std::clamp(v, 0, 255);
    if (s == 0) return pack(v, v, v);
    // d is the position inside the 60 degree sector, scaled to 0..354. For h = 90, s = v = 255: d
    // = 180, e and k = 127, f and l = 128, g = 0, and sector 1 packs (128, 255, 0).
    const int d = h * 6 % 360;
    const int e = d * s / 360;
    const int f = (255 - e) * v / 255;
    const int g = (255 - s) * v / 255;
    const int k = s * (360 - d) / 360;
    const int l = (255 - k) * v / 255;
    switch (h / 60) {
        case 0:
            return pack(v, l, g);
        case 1:
            return pack(f, v, g);
        case 2:
            return pack(g, v, l);
        case 3:
            return pack(g, f, v);
        case 4:
            return pack(l, g, v);
        default:
            return pack(v, g, f);
    }
}

Hsv rgbToHsv(uint32_t rgb)
{
    const int r = static_cast<int>((rgb >> 16) & 255), g = static_cast<int>((rgb >> 8) & 255),
              b = static_cast<int>(rgb & 255);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsv out;
    out.v = mx;
    out.s = mx == 0 ? 0 : (mx - mn) * 255 / mx;
    const int span = mx - mn;
    if (span == 0) return out;
    int h;
    if (mx == r)
        h = 60 * (g - b) / span;
    else if (mx == g)
        h = 120 + 60 * (b - r) / span;
    else
        h = 240 + 60 * (r - g) / span;
    // Red with more blue than green gives a negative angle: 0xFF0080 yields -30, which becomes 330
    // here.
    out.h = ((h % 360) + 360) % 360;
    return out;
}
