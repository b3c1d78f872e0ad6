#include "core/sampler.h"

#include <algorithm>
#include <climits>
#include <emmintrin.h>
#include <cmath>
#include <new>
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

namespace {

void nearestScaled(Image32& dest, const Image32& source, const Rect& destRect,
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

void areaScaled(Image32& dest, const Image32& source, const Rect& destRect,
                const SampleOrigin& origin, int zoomPercent, bool mirror, uint32_t outside)
{
    Rect r;
    if (!clipDest(dest, source, destRect, r))
        return;
    const int64_t step = scaleStep(zoomPercent);
    const int64_t xstep = mirror ? -step : step;
    const int64_t sw = source.width, sh = source.height;
    const int64_t x0 = xstep * (r.x - origin.winX) + int64_t(origin.imgX) * kOne;

    // Column range [first, end) of every window column; first = -1 outside. All ranges lie inside
    // [spanLo, spanHi).
    std::vector<int32_t> first(size_t(r.w)), end(size_t(r.w));
    int32_t spanLo = INT32_MAX, spanHi = 0;
    {
        int64_t X = x0;
        for (int32_t i = 0; i < r.w; ++i, X += xstep) {
            int32_t f = -1, e = -1;
            if (X >= 0 && (X >> kFix) < sw) {
                if (xstep > 0) {
                    f = int32_t(X >> kFix);
                    e = int32_t(std::min((X + xstep) >> kFix, sw));
                } else {
                    int64_t lo = (X + xstep) >> kFix;
                    if (lo < -1)
                        lo = -1;
                    f = int32_t(lo + 1);
                    e = int32_t((X >> kFix) + 1);
                }
                spanLo = std::min(spanLo, f);
                spanHi = std::max(spanHi, e);
            }
            first[size_t(i)] = f;
            end[size_t(i)] = e;
        }
    }
    // One row of column sums: four 16-bit channel sums per source column. A block holds at most
    // 10 x 10 pixels at 10 %, so no sum exceeds 25500.
    const int32_t span = spanHi > spanLo ? spanHi - spanLo : 0;
    std::vector<uint64_t> colSum(size_t(span) + 4);
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint32_t* out = dest.row(y) + r.x;
        const int64_t Y = step * (y - origin.winY) + int64_t(origin.imgY) * kOne;
        if (Y < 0 || (Y >> kFix) >= sh || source.isEmpty() || span == 0) {
            std::fill(out, out + r.w, outside);
            continue;
        }
        const int32_t r0 = int32_t(Y >> kFix);
        const int32_t r1 = int32_t(std::min((Y + step) >> kFix, sh));
        const uint32_t rows = uint32_t(std::max(r1 - r0, 0));

        // Vertical sums of the covered rows in 16-bit lanes: all covered rows (at most 10) are read
        // side by side, so every column group is summed in registers and stored once.
        const uint32_t* srcRows[16];
        const int32_t nrows = std::min<int32_t>(r1 - r0, 16);
        for (int32_t k = 0; k < nrows; ++k)
            srcRows[k] = source.row(r0 + k) + spanLo;
        __m128i* sums = reinterpret_cast<__m128i*>(colSum.data());
        const __m128i zero = _mm_setzero_si128();
        const int32_t whole = span & ~3;
        for (int32_t c = 0; c < whole; c += 4) {
            __m128i lo = zero, hi = zero;
            for (int32_t k = 0; k < nrows; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRows[k] + c));
                lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
                hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
            }
            _mm_storeu_si128(sums + c / 2, lo);
            _mm_storeu_si128(sums + c / 2 + 1, hi);
        }
        for (int32_t c = whole; c < span; ++c) {
            uint64_t t = 0;
            for (int32_t k = 0; k < nrows; ++k) {
                const uint64_t v = srcRows[k][c];
                t += (v & 0xffu) | ((v & 0xff00u) << 8) | ((v & 0xff0000u) << 16) | ((v & 0xff000000u) << 24);
            }
            colSum[size_t(c)] = t;
        }
        // Horizontal sums over each window column's range, then the means.
        for (int32_t i = 0; i < r.w; ++i) {
            const int32_t f = first[size_t(i)];
            if (f < 0) {
                out[i] = outside;
                continue;
            }
            const int32_t e = end[size_t(i)];
            const uint32_t n = rows * uint32_t(e - f);
            if (n == 0)
                continue;  // cannot happen inside the source; keeps the division safe
            // Two columns per 128-bit add; the lanes never carry (sums stay below 2^16).
            const uint64_t* cs = colSum.data() + (f - spanLo);
            const int32_t width = e - f;
            __m128i pair = _mm_setzero_si128();
            int32_t c = 0;
            for (; c + 2 <= width; c += 2)
                pair = _mm_add_epi16(pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(cs + c)));
            pair = _mm_add_epi16(pair, _mm_unpackhi_epi64(pair, pair));
            uint64_t acc = uint64_t(_mm_cvtsi128_si64(pair));
            if (c < width)
                acc += cs[c];
            const uint32_t b = divSmall(uint32_t(acc & 0xffffu), n);
            const uint32_t g = divSmall(uint32_t((acc >> 16) & 0xffffu), n);
            const uint32_t rr = divSmall(uint32_t((acc >> 32) & 0xffffu), n);
            out[i] = (out[i] & 0xff000000u) | (rr << 16) | (g << 8) | b;
        }
    }
}

}  // namespace

// The column tables are the only allocations; without memory for them nothing is drawn.
void sampleNearestScaled(Image32& dest, const Image32& source, const Rect& destRect,
                         const SampleOrigin& origin, int zoomPercent, bool mirror, uint32_t outside)
{
    try {
        nearestScaled(dest, source, destRect, origin, zoomPercent, mirror, outside);
    } catch (const std::bad_alloc&) {
    }
}

void sampleAreaScaled(Image32& dest, const Image32& source, const Rect& destRect,
                      const SampleOrigin& origin, int zoomPercent, bool mirror, uint32_t outside)
{
    try {
        areaScaled(dest, source, destRect, origin, zoomPercent, mirror, outside);
    } catch (const std::bad_alloc&) {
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

// Walks destRect in square tiles so that the source pixels read by neighbouring window pixels stay
// in cache and in the address translation buffers whatever the angle. The position of window pixel
// (i, j) of the rectangle is start + j * perRow + i * perPixel, which is exactly what adding the
// increments pixel by pixel and row by row gives.
template <typename PixelFn>
void walkRotated(Image32& dest, const Image32& source, const Rect& r, const RotatedWalk& w,
                 PixelFn pixel)
{
    // Reduced views read about one pixel per cache line, so the lines a few pixels ahead (and the
    // row below, for the bilinear neighbours) are requested early. A prefetch never faults; the
    // position is clamped so that it stays useful.
    const uint32_t* base = source.pixels;
    const int64_t pitch = source.width, last = int64_t(source.height) - 1;
    const int64_t maxX = int64_t(source.width) - 1;
    const bool ahead = !source.isEmpty() && std::llabs(w.dxX) + std::llabs(w.dxY) > 2 * kOne;
    constexpr int D = 24;
    constexpr int32_t T = 32;
    for (int32_t ty = 0; ty < r.h; ty += T) {
        const int32_t ey = std::min(ty + T, r.h);
        for (int32_t tx = 0; tx < r.w; tx += T) {
            const int32_t ex = std::min(tx + T, r.w);
            for (int32_t j = ty; j < ey; ++j) {
                uint32_t* out = dest.row(r.y + j) + r.x;
                int64_t X = w.startX + j * w.dyX + tx * w.dxX;
                int64_t Y = w.startY + j * w.dyY + tx * w.dxY;
                if (ahead) {
                    for (int32_t i = tx; i < ex; ++i, X += w.dxX, Y += w.dxY) {
                        const int64_t px = std::clamp<int64_t>((X + D * w.dxX) >> kFix, 0, maxX);
                        const int64_t py = std::clamp<int64_t>((Y + D * w.dxY) >> kFix, 0, last);
                        const uint32_t* a = base + (last - py) * pitch + px;
                        __builtin_prefetch(a);
                        __builtin_prefetch(py < last ? a - pitch : a);
                        out[i] = pixel(X, Y);
                    }
                } else {
                    for (int32_t i = tx; i < ex; ++i, X += w.dxX, Y += w.dxY)
                        out[i] = pixel(X, Y);
                }
            }
        }
    }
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
    const uint32_t* base = source.pixels;
    const int64_t pitch = source.width;
    const int64_t last = int64_t(source.height) - 1;
    walkRotated(dest, source, r, w, [=](int64_t X, int64_t Y) {
        // A negative position becomes a huge unsigned value, so one compare per axis suffices.
        const uint64_t sx = uint64_t(X >> kFix), sy = uint64_t(Y >> kFix);
        return (sx < sw && sy < sh) ? base[(last - int64_t(sy)) * pitch + int64_t(sx)] : outside;
    });
}

void sampleBilinearRotated(Image32& dest, const Image32& source, const Rect& destRect,
                           const SampleOrigin& origin, const SampleRotation& rotation, bool mirror,
                           uint32_t outside)
{
    Rect r;
    if (!clipDest(dest, source, destRect, r) || !finiteRotation(rotation))
        return;
    const RotatedWalk w = rotatedWalk(r, origin, rotation, mirror);
    const uint64_t sw = uint64_t(source.width), sh = uint64_t(source.height);
    const uint32_t* base = source.pixels;
    const int64_t pitch = source.width;
    const int64_t last = int64_t(source.height) - 1;
    const __m128i zero = _mm_setzero_si128();
    walkRotated(dest, source, r, w, [=](int64_t X, int64_t Y) -> uint32_t {
        const uint64_t sx = uint64_t(X >> kFix), sy = uint64_t(Y >> kFix);
        if (sx >= sw || sy >= sh)
            return outside;
        const int fx = int(X >> 6) & 255, fy = int(Y >> 6) & 255;
        const uint32_t* up = base + (last - int64_t(sy)) * pitch;
        const uint32_t* lo = sy + 1 < sh ? up - pitch : up;
        const uint64_t x0 = sx, x1 = sx + 1 < sw ? sx + 1 : sx;
        // Two pixels of a row side by side in 16-bit lanes: (left, right).
        const __m128i top = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(up[x0])), _mm_cvtsi32_si128(int(up[x1]))), zero);
        const __m128i bot = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(lo[x0])), _mm_cvtsi32_si128(int(lo[x1]))), zero);
        // Lanes 0-3 weigh the left pixel by 255 - fx, lanes 4-7 the right one by fx.
        __m128i wx = _mm_shufflelo_epi16(_mm_cvtsi32_si128((fx << 16) | (255 - fx)), 0x50);
        wx = _mm_unpacklo_epi32(wx, wx);
        const __m128i ta = _mm_mullo_epi16(top, wx);
        const __m128i tb = _mm_mullo_epi16(bot, wx);
        // Row sums (at most 255 * 255, so they fit 16 unsigned bits).
        const __m128i upperSum = _mm_add_epi16(ta, _mm_srli_si128(ta, 8));
        const __m128i lowerSum = _mm_add_epi16(tb, _mm_srli_si128(tb, 8));
        // (sum * f) / 256 from the 32-bit product, whose quotient fits 16 bits.
        const __m128i vfy = _mm_set1_epi16(int16_t(fy)), vfy1 = _mm_set1_epi16(int16_t(255 - fy));
        auto mulDiv256 = [](__m128i a, __m128i f) {
            return _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(a, f), 8),
                                _mm_srli_epi16(_mm_mullo_epi16(a, f), 8));
        };
        const __m128i lower = mulDiv256(lowerSum, vfy);
        const __m128i upper = mulDiv256(upperSum, vfy1);
        const __m128i v = _mm_srli_epi16(_mm_add_epi16(lower, upper), 8);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))) & 0x00ffffffu;
    });
}
