#include "paint/dab.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/union_table.h"

namespace {

// Sample layout of a dab along one axis. For every pixel of the clipped range, the samples that
// fall inside the dab are grouped into runs of equal texel index, so that a pixel's sample sum
// becomes a few multiply-adds over texel sums instead of one addition per sample. The sums are
// exactly those of sampling every grid point.
struct AxisPlan {
    static constexpr int kMaxRuns = 16;  // at most one run per sample

    int first = 0, last = -1;  // clipped pixel range, inclusive
    int texMin = 1 << 30, texMax = -1;
    // Per pixel of the range (the buffers only grow, so steady drawing allocates nothing).
    std::vector<uint8_t> runCount;
    std::vector<std::array<uint8_t, kMaxRuns>> runTex, runCnt;
    std::vector<uint8_t> single;     // coarse: first and last sample on one texel
    std::vector<uint8_t> inRange;    // coarse: the pixel's first sample lies inside the dab
    std::vector<uint8_t> singleTex;

    // origin: L or T in grid units; size: D or E; samples: 16 or 8; shift: 4 or 3.
    bool build(int origin, int size, int samples, int shift, int g, int limit, bool coarse)
    {
        first = std::max(origin >> shift, 0);
        last = std::min((origin + size - 1) >> shift, limit - 1);
        if (first > last)
            return false;
        const size_t count = size_t(last - first + 1);
        if (runCount.size() < count) {
            try {
                runCount.resize(count);
                runTex.resize(count);
                runCnt.resize(count);
                single.resize(count);
                inRange.resize(count);
                singleTex.resize(count);
            } catch (...) {
                return false;
            }
        }
        for (int p = first; p <= last; ++p) {
            const int k = p - first;
            const int start = p * samples - origin;
            int n = 0;
            int prevTex = -1;
            for (int i = 0; i < samples; ++i) {
                const int u = start + i;
                if (u < 0 || u >= size)
                    continue;
                const int tex = (u * g) >> 14;
                if (tex != prevTex) {
                    runTex[k][n] = uint8_t(tex);
                    runCnt[k][n] = 0;
                    ++n;
                    prevTex = tex;
                }
                ++runCnt[k][n - 1];
            }
            runCount[k] = uint8_t(n);
            if (n > 0) {
                texMin = std::min<int>(texMin, runTex[k][0]);
                texMax = std::max<int>(texMax, runTex[k][n - 1]);
            }
            if (coarse) {
                const int a = (start * g) >> 14;
                const int b = ((start + samples - 1) * g) >> 14;
                single[k] = a == b;
                inRange[k] = start >= 0 && start < size;
                singleTex[k] = inRange[k] ? uint8_t(a) : 0;
                if (single[k] && inRange[k]) {
                    texMin = std::min(texMin, a);
                    texMax = std::max(texMax, a);
                }
            } else {
                single[k] = false;
                inRange[k] = false;
            }
        }
        return true;
    }
};

inline void writeValue(uint8_t* px, int t, int dabDensity, bool antialias, bool overpaint)
{
    int value = antialias ? (dabDensity * t + 127) / 255 : dabDensity;
    if (value > 255)
        value = 255;
    if (overpaint)
        *px = UnionTable::at(uint8_t(value), *px);
    else if (*px < value)
        *px = uint8_t(value);
}

void stamp(DensityPlane& plane, int L, int T, int size, int samples, int shift, int g, bool coarse,
           int dabDensity, const StrokeParams& params)
{
    thread_local AxisPlan cols, rows;
    cols.texMin = rows.texMin = 1 << 30;
    cols.texMax = rows.texMax = -1;
    if (!cols.build(L, size, samples, shift, g, plane.width, coarse))
        return;
    if (!rows.build(T, size, samples, shift, g, plane.height, coarse))
        return;
    if (cols.texMax < 0 || rows.texMax < 0)
        return;
    const uint8_t* tip = params.tip;
    const int sumShift = coarse ? 6 : 8;
    const int c0 = cols.texMin, c1 = cols.texMax;
    uint16_t rowSum[100];

    for (int py = rows.first; py <= rows.last; ++py) {
        const int ry = py - rows.first;
        const int nr = rows.runCount[ry];
        bool sumsReady = false;
        uint8_t* line = plane.row(py);
        for (int px = cols.first; px <= cols.last; ++px) {
            const int cx = px - cols.first;
            int t;
            if (coarse && rows.single[ry] && cols.single[cx]) {
                if (!rows.inRange[ry] || !cols.inRange[cx])
                    continue;
                t = tip[rows.singleTex[ry] * 100 + cols.singleTex[cx]];
            } else {
                const int nc = cols.runCount[cx];
                if (nr == 0 || nc == 0)
                    continue;
                if (!sumsReady) {
                    // Column sums of this pixel row's samples over the texel columns in use.
                    const uint8_t* r0 = tip + rows.runTex[ry][0] * 100;
                    const int w0 = rows.runCnt[ry][0];
                    for (int c = c0; c <= c1; ++c)
                        rowSum[c] = uint16_t(w0 * r0[c]);
                    for (int k = 1; k < nr; ++k) {
                        const uint8_t* rk = tip + rows.runTex[ry][k] * 100;
                        const int wk = rows.runCnt[ry][k];
                        for (int c = c0; c <= c1; ++c)
                            rowSum[c] = uint16_t(rowSum[c] + wk * rk[c]);
                    }
                    sumsReady = true;
                }
                unsigned sum = 0;
                for (int k = 0; k < nc; ++k)
                    sum += unsigned(cols.runCnt[cx][k]) * rowSum[cols.runTex[cx][k]];
                t = int(sum >> sumShift);
            }
            if (t == 0)
                continue;
            writeValue(line + px, t, dabDensity, params.antialias, params.overpaint);
        }
    }
}

}  // namespace

void dab(DensityPlane& plane, int32_t X, int32_t Y, int32_t D, int32_t dabDensity,
         const StrokeParams& params)
{
    if (plane.isEmpty() || !params.tip || dabDensity <= 0)
        return;
    // Far beyond any plane or brush: nothing to draw, and the grid arithmetic stays in range.
    constexpr int32_t kLimit = 1 << 26;
    if (D > (1 << 16) || X > kLimit || X < -kLimit || Y > kLimit || Y < -kLimit)
        return;
    if (!params.antialias)
        dabDensity = params.density;
    if (dabDensity <= 0)
        return;
    if (D < 64) {
        if (D <= 2)
            return;
        const int L = X - D / 2;
        const int T = Y - D / 2;
        const int g = int(100.0 / D * 16384);
        stamp(plane, L, T, D, 16, 4, g, false, dabDensity, params);
    } else {
        const int E = D / 2;
        const int r = E / 2;
        const int L = X / 2 - r;
        const int T = Y / 2 - r;
        const int g = int(100.0 / E * 16384);
        stamp(plane, L, T, E, 8, 3, g, true, dabDensity, params);
    }
}
