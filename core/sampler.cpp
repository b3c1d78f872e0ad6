#include "core/sampler.h"

#include <algorithm>
#include <climits>
#include <emmintrin.h>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/image32.h"

namespace {

constexpr int kFix = 14;
constexpr int64_t kOne = int64_t(1) << kFix;
constexpr uint32_t kColourBits = 0x00ffffffu;  // blue, green and red of a pixel

inline bool clipDest(const Image32& dest, const Image32& source, const Rect& destRect, Rect& r)
{
    if (dest.isEmpty()) return false;
    r = rectClip(destRect, dest.width, dest.height);
    return !r.isEmpty();
}

inline int64_t scaleStep(int zoomPercent)
{
    return 1638400 / std::clamp(zoomPercent, 10, 1000);
}

}  // namespace

namespace {

void nearestScaled(Image32& dest, const Image32& source, const Rect& destRect, const SampleOrigin& origin,
                   int zoomPercent, bool mirror, uint32_t outside)
{
    Rect r;
    if (!clipDest(dest, source, destRect, r)) return;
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

// floor(s / n) for 0 <= s < 2^16 and 1 <= n <= 2000 as one float multiply: the reciprocal is raised by
// 2^-20 so that the product never falls below s / n, and it exceeds it by less than 2^-19 * 255, far
// less than the distance 1 / n from s / n to the next integer when s / n is not one.
inline float floorReciprocal(uint32_t n)
{
    return float((1.0 / double(n)) * (1.0 + 1.0 / 1048576.0));
}

void areaScaled(Image32& dest, const Image32& source, const Rect& destRect, const SampleOrigin& origin,
                int zoomPercent, bool mirror, uint32_t outside)
{
    Rect r;
    if (!clipDest(dest, source, destRect, r)) return;
    const int64_t step = scaleStep(zoomPercent);
    const int64_t xstep = mirror ? -step : step;
    const int64_t sw = source.width, sh = source.height;
    const int64_t x0 = xstep * (r.x - origin.winX) + int64_t(origin.imgX) * kOne;

    // Column range [first, end) of every window column; width 0 marks a column outside the source
    // (first < 0) or one that covers no source column (left as it was). All ranges lie inside
    // [spanLo, spanHi).
    std::vector<int32_t> first(size_t(r.w)), end(size_t(r.w));
    std::vector<uint8_t> width(size_t(r.w) + 4, 0);
    int32_t spanLo = INT32_MAX, spanHi = 0, maxWidth = 0;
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
                    if (lo < -1) lo = -1;
                    f = int32_t(lo + 1);
                    e = int32_t((X >> kFix) + 1);
                }
                spanLo = std::min(spanLo, f);
                spanHi = std::max(spanHi, e);
                maxWidth = std::max(maxWidth, e - f);
                width[size_t(i)] = uint8_t(std::min(e - f, 255));
            }
            first[size_t(i)] = f;
            end[size_t(i)] = e;
        }
    }
    const int32_t span = spanHi > spanLo ? spanHi - spanLo : 0;
    if (span > 0)
        for (int32_t i = 0; i < r.w; ++i)
            if (first[size_t(i)] >= 0) {
                first[size_t(i)] -= spanLo;
                end[size_t(i)] -= spanLo;
            }
    // Running sums along the row of the covered rows' column sums, four 16-bit channel lanes per
    // entry: prefix[k] sums columns spanLo .. spanLo + k - 1. The lanes wrap, but a block holds at
    // most 10 x 10 pixels at 10 %, so its true sum stays below 25500 and the difference of two
    // entries modulo 2^16 is exact.
    std::vector<uint64_t> prefix(size_t(span) + 4);
    std::vector<float> recip(size_t(maxWidth) + 1);
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint32_t* out = dest.row(y) + r.x;
        const int64_t Y = step * (y - origin.winY) + int64_t(origin.imgY) * kOne;
        if (Y < 0 || (Y >> kFix) >= sh || source.isEmpty() || span == 0) {
            std::fill(out, out + r.w, outside);
            continue;
        }
        const int32_t r0 = int32_t(Y >> kFix);
        const int32_t r1 = int32_t(std::min((Y + step) >> kFix, sh));
        const int32_t nrows = std::min<int32_t>(std::max(r1 - r0, 0), 16);
        if (nrows == 0) {
            // No source row under this window row: only the pixels outside change.
            for (int32_t i = 0; i < r.w; ++i)
                if (first[size_t(i)] < 0) out[i] = outside;
            continue;
        }
        for (int32_t k = 1; k <= maxWidth; ++k) recip[size_t(k)] = floorReciprocal(uint32_t(nrows * k));

        // Vertical sums in 16-bit lanes with all covered rows (at most 10) read side by side, turned
        // into running sums as they go.
        const uint32_t* srcRows[16];
        for (int32_t k = 0; k < nrows; ++k) srcRows[k] = source.row(r0 + k) + spanLo;
        __m128i* pre = reinterpret_cast<__m128i*>(prefix.data() + 1);
        const __m128i zero = _mm_setzero_si128();
        __m128i run = zero;  // the last running sum in both halves
        prefix[0] = 0;
        const int32_t whole = span & ~3;
        for (int32_t c = 0; c < whole; c += 4) {
            __m128i lo = zero, hi = zero;
            for (int32_t k = 0; k < nrows; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRows[k] + c));
                lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
                hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
            }
            lo = _mm_add_epi16(_mm_add_epi16(lo, _mm_slli_si128(lo, 8)), run);
            run = _mm_unpackhi_epi64(lo, lo);
            hi = _mm_add_epi16(_mm_add_epi16(hi, _mm_slli_si128(hi, 8)), run);
            run = _mm_unpackhi_epi64(hi, hi);
            _mm_storeu_si128(pre + c / 2, lo);
            _mm_storeu_si128(pre + c / 2 + 1, hi);
        }
        for (int32_t c = whole; c < span; ++c) {
            __m128i t = zero;
            for (int32_t k = 0; k < nrows; ++k)
                t = _mm_add_epi16(t, _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(srcRows[k][c])), zero));
            run = _mm_add_epi16(run, t);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(prefix.data() + 1 + c), run);
        }

        // Block sums as differences of running sums, then the means; four window pixels at a time
        // where all four lie inside the source.
        const uint64_t* P = prefix.data();
        auto blockSum = [&](int32_t i) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(P + end[size_t(i)]));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(P + first[size_t(i)]));
            return _mm_sub_epi16(a, b);
        };
        auto means = [&](__m128i sums, int32_t i, int32_t j) {  // two pixels' sums -> 32-bit means
            const __m128 a = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(sums, zero)),
                                        _mm_load1_ps(&recip[width[size_t(i)]]));
            const __m128 b = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(sums, zero)),
                                        _mm_load1_ps(&recip[width[size_t(j)]]));
            return _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b));
        };
        const __m128i spare = _mm_set1_epi32(int(0xff000000u));
        int32_t i = 0;
        for (; i + 4 <= r.w; i += 4) {
            if ((first[size_t(i)] | first[size_t(i) + 1] | first[size_t(i) + 2] | first[size_t(i) + 3]) >=
                0) {
                const __m128i s01 = _mm_unpacklo_epi64(blockSum(i), blockSum(i + 1));
                const __m128i s23 = _mm_unpacklo_epi64(blockSum(i + 2), blockSum(i + 3));
                const __m128i q =
                    _mm_andnot_si128(spare, _mm_packus_epi16(means(s01, i, i + 1), means(s23, i + 2, i + 3)));
                // A column of width 0 (enlarged views) keeps its pixel whole; every other one gets
                // its mean with spare byte 0.
                uint32_t w4;
                std::memcpy(&w4, &width[size_t(i)], 4);
                const __m128i w32 =
                    _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(w4)), zero), zero);
                const __m128i keep = _mm_cmpeq_epi32(w32, zero);
                __m128i* o = reinterpret_cast<__m128i*>(out + i);
                const __m128i old = _mm_loadu_si128(o);
                _mm_storeu_si128(o, _mm_or_si128(_mm_and_si128(old, keep), _mm_andnot_si128(keep, q)));
                continue;
            }
            for (int32_t k = i; k < i + 4; ++k) {
                if (first[size_t(k)] < 0)
                    out[k] = outside;
                else if (width[size_t(k)] != 0) {
                    const __m128i q = means(blockSum(k), k, k);
                    out[k] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(q, q))) & kColourBits;
                }
            }
        }
        for (; i < r.w; ++i) {
            if (first[size_t(i)] < 0)
                out[i] = outside;
            else if (width[size_t(i)] != 0) {
                const __m128i q = means(blockSum(i), i, i);
                out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(q, q))) & kColourBits;
            }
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

void sampleAreaScaled(Image32& dest, const Image32& source, const Rect& destRect, const SampleOrigin& origin,
                      int zoomPercent, bool mirror, uint32_t outside)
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

RotatedWalk rotatedWalk(const Rect& r, const SampleOrigin& origin, const SampleRotation& rot, bool mirror)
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
void walkRotated(Image32& dest, const Image32& source, const Rect& r, const RotatedWalk& w, PixelFn pixel)
{
    // Reduced views read about one pixel per cache line, so the lines of a pixel one tile row ahead
    // (and the source row below it, for the bilinear neighbours) are requested early. A prefetch
    // never faults; the position is clamped so that it stays useful. (Written out in each loop:
    // moved into a lambda or helper, GCC 12 drops the prefetches.)
    const uint32_t* base = source.pixels;
    const int64_t pitch = source.width, last = int64_t(source.height) - 1;
    const int64_t maxX = int64_t(source.width) - 1;
    const bool ahead = !source.isEmpty() && std::llabs(w.dxX) + std::llabs(w.dxY) > 2 * kOne;
    constexpr int32_t T = 64;
    for (int32_t ty = 0; ty < r.h; ty += T) {
        const int32_t ey = std::min(ty + T, r.h);
        for (int32_t tx = 0; tx < r.w; tx += T) {
            const int32_t ex = std::min(tx + T, r.w);
            for (int32_t j = ty; j < ey; ++j) {
                uint32_t* out = dest.row(r.y + j) + r.x;
                int64_t X = w.startX + j * w.dyX + tx * w.dxX;
                int64_t Y = w.startY + j * w.dyY + tx * w.dxY;
                // Each pixel requests the one below it in the tile, the last row of a tile the first
                // row of the next tile: always a pixel needed soon, a tile row of work ahead.
                const int64_t pdX = j + 1 < ey ? w.dyX : T * w.dxX - (ey - 1 - ty) * w.dyX;
                const int64_t pdY = j + 1 < ey ? w.dyY : T * w.dxY - (ey - 1 - ty) * w.dyY;
                if constexpr (requires(uint32_t * o) { pixel.pair(o, X, Y, X, Y); }) {
                    // Two window pixels per call; their positions are the ones the walk gives.
                    int32_t i = tx;
                    for (; i + 2 <= ex; i += 2, X += 2 * w.dxX, Y += 2 * w.dxY) {
                        if (ahead) {
                            for (int k = 0; k < 2; ++k) {
                                const int64_t px =
                                    std::clamp<int64_t>((X + pdX + k * w.dxX) >> kFix, 0, maxX);
                                const int64_t py =
                                    std::clamp<int64_t>((Y + pdY + k * w.dxY) >> kFix, 0, last);
                                const uint32_t* a = base + (last - py) * pitch + px;
                                __builtin_prefetch(a);
                                __builtin_prefetch(py < last ? a - pitch : a);
                            }
                        }
                        pixel.pair(out + i, X, Y, X + w.dxX, Y + w.dxY);
                    }
                    if (i < ex) out[i] = pixel(X, Y);
                } else if (ahead) {
                    for (int32_t i = tx; i < ex; ++i, X += w.dxX, Y += w.dxY) {
                        const int64_t px = std::clamp<int64_t>((X + pdX) >> kFix, 0, maxX);
                        const int64_t py = std::clamp<int64_t>((Y + pdY) >> kFix, 0, last);
                        const uint32_t* a = base + (last - py) * pitch + px;
                        __builtin_prefetch(a);
                        __builtin_prefetch(py < last ? a - pitch : a);
                        out[i] = pixel(X, Y);
                    }
                } else {
                    for (int32_t i = tx; i < ex; ++i, X += w.dxX, Y += w.dxY) out[i] = pixel(X, Y);
                }
            }
        }
    }
}

// Bilinear with weights summing to 255 (the dest spare byte becomes 0). pair() does two window pixels
// whose four neighbours all lie inside in one pass of 16-bit lanes, (left, right) and (upper, lower)
// kept in separate registers; any other pixel goes through the single-pixel form.
struct BilinearPixel {
    const uint32_t* base;
    uint64_t sw, sh;
    int64_t pitch, last;
    uint32_t outside;

    BilinearPixel(const Image32& source, uint32_t outsideColour)
        : base(source.pixels),
          sw(uint64_t(source.width)),
          sh(uint64_t(source.height)),
          pitch(source.width),
          last(int64_t(source.height) - 1),
          outside(outsideColour)
    {
    }

    // (a * f) / 256 per 16-bit lane from the 32-bit product, whose quotient fits 16 bits.
    static __m128i mulDiv256(__m128i a, __m128i f)
    {
        return _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(a, f), 8),
                            _mm_srli_epi16(_mm_mullo_epi16(a, f), 8));
    }

    uint32_t operator()(int64_t X, int64_t Y) const
    {
        const uint64_t sx = uint64_t(X >> kFix), sy = uint64_t(Y >> kFix);
        if (sx >= sw || sy >= sh) return outside;
        const __m128i zero = _mm_setzero_si128();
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
        const __m128i lower = mulDiv256(lowerSum, _mm_set1_epi16(int16_t(fy)));
        const __m128i upper = mulDiv256(upperSum, _mm_set1_epi16(int16_t(255 - fy)));
        const __m128i v = _mm_srli_epi16(_mm_add_epi16(lower, upper), 8);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))) & 0x00ffffffu;
    }

    void pair(uint32_t* out, int64_t X0, int64_t Y0, int64_t X1, int64_t Y1) const
    {
        const uint64_t sx0 = uint64_t(X0 >> kFix), sy0 = uint64_t(Y0 >> kFix);
        const uint64_t sx1 = uint64_t(X1 >> kFix), sy1 = uint64_t(Y1 >> kFix);
        if (sx0 + 1 >= sw || sy0 + 1 >= sh || sx1 + 1 >= sw || sy1 + 1 >= sh || X0 < 0 || Y0 < 0 || X1 < 0 ||
            Y1 < 0) {
            out[0] = (*this)(X0, Y0);
            out[1] = (*this)(X1, Y1);
            return;
        }
        const __m128i zero = _mm_setzero_si128();
        const uint32_t* up0 = base + (last - int64_t(sy0)) * pitch + sx0;
        const uint32_t* up1 = base + (last - int64_t(sy1)) * pitch + sx1;
        // Bytes: P00 of both pixels, then P10 of both (and the same for the lower row).
        const __m128i top = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(up0)),
                                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(up1)));
        const __m128i bot =
            _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(up0 - pitch)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(up1 - pitch)));
        const uint64_t f = uint64_t((X0 >> 6) & 255) | (uint64_t((X1 >> 6) & 255) << 16) |
                           (uint64_t((Y0 >> 6) & 255) << 32) | (uint64_t((Y1 >> 6) & 255) << 48);
        const __m128i fw = _mm_unpacklo_epi16(_mm_cvtsi64_si128(int64_t(f)), _mm_cvtsi64_si128(int64_t(f)));
        const __m128i fx = _mm_unpacklo_epi32(fw, fw), fy = _mm_unpackhi_epi32(fw, fw);
        const __m128i full = _mm_set1_epi16(255);
        const __m128i fx1 = _mm_sub_epi16(full, fx), fy1 = _mm_sub_epi16(full, fy);
        // Row sums, at most 255 * 255, fit 16 unsigned bits.
        const __m128i upperSum = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), fx),
                                               _mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), fx1));
        const __m128i lowerSum = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(bot, zero), fx1),
                                               _mm_mullo_epi16(_mm_unpackhi_epi8(bot, zero), fx));
        const __m128i v = _mm_srli_epi16(_mm_add_epi16(mulDiv256(lowerSum, fy), mulDiv256(upperSum, fy1)), 8);
        const __m128i packed = _mm_and_si128(_mm_packus_epi16(v, v), _mm_set1_epi32(0x00ffffff));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    }
};

}  // namespace

void sampleNearestRotated(Image32& dest, const Image32& source, const Rect& destRect,
                          const SampleOrigin& origin, const SampleRotation& rotation, bool mirror,
                          uint32_t outside)
{
    Rect r;
    if (!clipDest(dest, source, destRect, r) || !finiteRotation(rotation)) return;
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
    if (!clipDest(dest, source, destRect, r) || !finiteRotation(rotation)) return;
    walkRotated(dest, source, r, rotatedWalk(r, origin, rotation, mirror), BilinearPixel(source, outside));
}
