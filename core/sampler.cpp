#include "core/sampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/image32.h"

namespace {

constexpr int kFix = 14;
constexpr int64_t kOne = int64_t(1) << kFix;

inline bool clipDest(const Image32& dest, const Image32& source, const Rect& destRect, Rect& r)
{
    if (dest.isEmpty())
        return false;
    r = rectClip(destRect, dest.width, dest.height);
    return !r.isEmpty();
}

inline int64_t scaleStep(int zoomPercent)
{
    return 1638400 / std::clamp(zoomPercent, 10, 1000);
}

// Exact unsigned division n / d for n < 2^16 and 1 <= d <= 100 by multiplying with ceil(2^32 / d):
// the error term n * (m d - 2^32) stays below 2^32.
struct Reciprocals {
    uint64_t m[101];
    Reciprocals()
    {
        m[0] = 0;
        for (int d = 1; d <= 100; ++d)
            m[d] = ((uint64_t(1) << 32) + uint64_t(d) - 1) / uint64_t(d);
    }
};
const Reciprocals kRecip;

inline uint32_t divSmall(uint32_t n, uint32_t d)
{
    return d <= 100 ? uint32_t((uint64_t(n) * kRecip.m[d]) >> 32) : n / d;
}

}  // namespace

void sampleNearestScaled(Image32& dest, const Image32& source, const Rect& destRect,
                         const SampleOrigin& origin, int zoomPercent, bool mirror, uint32_t outside)
{
    Rect r;
    if (!clipDest(dest, source, destRect, r))
        return;
    const int64_t step = scaleStep(zoomPercent);
    const int64_t xstep = mirror ? -step : step;
    const int64_t sw = source.width, sh = source.height;
    const int64_t x0 = xstep * (r.x - origin.winX) + int64_t(origin.imgX) * kOne;

    // Source column of every window column (or -1 outside); the same for every row.
    std::vector<int32_t> cols(size_t(r.w));
    {
        int64_t X = x0;
        for (int32_t i = 0; i < r.w; ++i, X += xstep)
            cols[size_t(i)] = (X >= 0 && (X >> kFix) < sw) ? int32_t(X >> kFix) : -1;
    }
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint32_t* out = dest.row(y) + r.x;
        const int64_t Y = step * (y - origin.winY) + int64_t(origin.imgY) * kOne;
        if (Y < 0 || (Y >> kFix) >= sh || source.isEmpty()) {
            std::fill(out, out + r.w, outside);
            continue;
        }
        const uint32_t* src = source.row(int32_t(Y >> kFix));
        for (int32_t i = 0; i < r.w; ++i) {
            const int32_t c = cols[size_t(i)];
            out[i] = c >= 0 ? src[c] : outside;
        }
    }
}

void sampleAreaScaled(Image32& dest, const Image32& source, const Rect& destRect,
                      const SampleOrigin& origin, int zoomPercent, bool mirror, uint32_t outside)
{
    Rect r;
    if (!clipDest(dest, source, destRect, r))
        return;
    const int64_t step = scaleStep(zoomPercent);
    const int64_t xstep = mirror ? -step : step;
    const int64_t sw = source.width, sh = source.height;
    const int64_t x0 = xstep * (r.x - origin.winX) + int64_t(origin.imgX) * kOne;

    // Column range [first, end) of every window column; first = -1 outside.
    std::vector<int32_t> first(size_t(r.w)), end(size_t(r.w));
    {
        int64_t X = x0;
        for (int32_t i = 0; i < r.w; ++i, X += xstep) {
            if (X < 0 || (X >> kFix) >= sw) {
                first[size_t(i)] = -1;
                end[size_t(i)] = -1;
            } else if (xstep > 0) {
                first[size_t(i)] = int32_t(X >> kFix);
                end[size_t(i)] = int32_t(std::min((X + xstep) >> kFix, sw));
            } else {
                int64_t e = (X + xstep) >> kFix;
                if (e < -1)
                    e = -1;
                first[size_t(i)] = int32_t(e + 1);
                end[size_t(i)] = int32_t((X >> kFix) + 1);
            }
        }
    }
    std::vector<uint32_t> sumEven(size_t(r.w)), sumOdd(size_t(r.w));
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint32_t* out = dest.row(y) + r.x;
        const int64_t Y = step * (y - origin.winY) + int64_t(origin.imgY) * kOne;
        if (Y < 0 || (Y >> kFix) >= sh || source.isEmpty()) {
            std::fill(out, out + r.w, outside);
            continue;
        }
        const int32_t r0 = int32_t(Y >> kFix);
        const int32_t r1 = int32_t(std::min((Y + step) >> kFix, sh));
        const uint32_t rows = uint32_t(r1 - r0);
        // Blue and red are summed in the two 16-bit halves of one word, green in another; a block
        // holds at most 10 x 10 pixels at 10 %, so the halves never carry into each other.
        std::fill(sumEven.begin(), sumEven.end(), 0u);
        std::fill(sumOdd.begin(), sumOdd.end(), 0u);
        for (int32_t sy = r0; sy < r1; ++sy) {
            const uint32_t* src = source.row(sy);
            for (int32_t i = 0; i < r.w; ++i) {
                uint32_t e = 0, o = 0;
                for (int32_t c = first[size_t(i)]; c < end[size_t(i)]; ++c) {
                    const uint32_t v = src[c];
                    e += v & 0x00ff00ffu;
                    o += (v >> 8) & 0xffu;
                }
                sumEven[size_t(i)] += e;
                sumOdd[size_t(i)] += o;
            }
        }
        for (int32_t i = 0; i < r.w; ++i) {
            if (first[size_t(i)] < 0) {
                out[i] = outside;
                continue;
            }
            const uint32_t n = rows * uint32_t(end[size_t(i)] - first[size_t(i)]);
            if (n == 0)
                continue;  // cannot happen inside the source; keeps the division safe
            const uint32_t b = divSmall(sumEven[size_t(i)] & 0xffffu, n);
            const uint32_t rr = divSmall(sumEven[size_t(i)] >> 16, n);
            const uint32_t g = divSmall(sumOdd[size_t(i)], n);
            out[i] = (out[i] & 0xff000000u) | (rr << 16) | (g << 8) | b;
        }
    }
}

namespace {

// Start positions and increments of the rotated samplers, each increment truncated once.
struct RotatedWalk {
    int64_t dxX, dxY;  // per pixel
    int64_t dyX, dyY;  // per row
    int64_t startX, startY;
};

RotatedWalk rotatedWalk(const Rect& r, const SampleOrigin& origin, const SampleRotation& rot,
                        bool mirror)
{
    const double m = mirror ? -rot.invScale : rot.invScale;
    const double c = rot.cosNegA, s = rot.sinNegA;
    const double dx = double(r.x - origin.winX), dy = double(r.y - origin.winY);
    RotatedWalk w;
    w.startX = int64_t(std::trunc((m * (dx * c - dy * s) + origin.imgX) * 16384.0));
    w.startY = int64_t(std::trunc((rot.invScale * (c * dy + dx * s) + origin.imgY) * 16384.0));
    w.dxX = int64_t(std::trunc(m * c * 16384.0));
    w.dxY = int64_t(std::trunc(rot.invScale * s * 16384.0));
    w.dyX = int64_t(std::trunc(-m * s * 16384.0));
    w.dyY = int64_t(std::trunc(rot.invScale * c * 16384.0));
    return w;
}

inline bool finiteRotation(const SampleRotation& rot)
{
    return std::isfinite(rot.cosNegA) && std::isfinite(rot.sinNegA) && std::isfinite(rot.invScale) &&
           std::fabs(rot.invScale) <= 1000.0;
}

}  // namespace

void sampleNearestRotated(Image32& dest, const Image32& source, const Rect& destRect,
                          const SampleOrigin& origin, const SampleRotation& rotation, bool mirror,
                          uint32_t outside)
{
    Rect r;
    if (!clipDest(dest, source, destRect, r) || !finiteRotation(rotation))
        return;
    const RotatedWalk w = rotatedWalk(r, origin, rotation, mirror);
    const uint64_t sw = uint64_t(source.width), sh = uint64_t(source.height);
    int64_t rowX = w.startX, rowY = w.startY;
    for (int32_t y = r.y; y < r.bottom(); ++y, rowX += w.dyX, rowY += w.dyY) {
        uint32_t* out = dest.row(y) + r.x;
        int64_t X = rowX, Y = rowY;
        for (int32_t i = 0; i < r.w; ++i, X += w.dxX, Y += w.dxY) {
            // A negative position becomes a huge unsigned value, so one compare per axis suffices.
            const uint64_t sx = uint64_t(X >> kFix), sy = uint64_t(Y >> kFix);
            out[i] = (X >= 0 && Y >= 0 && sx < sw && sy < sh) ? source.row(int32_t(sy))[sx] : outside;
        }
    }
}

void sampleBilinearRotated(Image32& dest, const Image32& source, const Rect& destRect,
                           const SampleOrigin& origin, const SampleRotation& rotation, bool mirror,
                           uint32_t outside)
{
    Rect r;
    if (!clipDest(dest, source, destRect, r) || !finiteRotation(rotation))
        return;
    const RotatedWalk w = rotatedWalk(r, origin, rotation, mirror);
    const int64_t sw = source.width, sh = source.height;
    int64_t rowX = w.startX, rowY = w.startY;
    for (int32_t y = r.y; y < r.bottom(); ++y, rowX += w.dyX, rowY += w.dyY) {
        uint32_t* out = dest.row(y) + r.x;
        int64_t X = rowX, Y = rowY;
        for (int32_t i = 0; i < r.w; ++i, X += w.dxX, Y += w.dxY) {
            if (X < 0 || Y < 0 || (X >> kFix) >= sw || (Y >> kFix) >= sh) {
                out[i] = outside;
                continue;
            }
            const int32_t x0 = int32_t(X >> kFix), y0 = int32_t(Y >> kFix);
            const uint32_t fx = uint32_t(X >> 6) & 255u, fy = uint32_t(Y >> 6) & 255u;
            const int32_t x1 = x0 + 1 < sw ? x0 + 1 : x0;
            const uint32_t* up = source.row(y0);
            const uint32_t* lo = source.row(y0 + 1 < sh ? y0 + 1 : y0);
            const uint32_t p00 = up[x0], p10 = up[x1], p01 = lo[x0], p11 = lo[x1];
            uint32_t v = 0;
            for (int k = 0; k < 24; k += 8) {
                const uint32_t a00 = (p00 >> k) & 255u, a10 = (p10 >> k) & 255u;
                const uint32_t a01 = (p01 >> k) & 255u, a11 = (p11 >> k) & 255u;
                const uint32_t lower = ((a01 * (255u - fx) + a11 * fx) * fy) / 256u;
                const uint32_t upper = ((a10 * fx + a00 * (255u - fx)) * (255u - fy)) / 256u;
                v |= ((lower + upper) / 256u) << k;
            }
            out[i] = v;
        }
    }
}
