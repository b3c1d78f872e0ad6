#include "paint/dab.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/union_table.h"

// A pixel's coverage is the sum of the tip texels under its grid samples. Three exact ways to
// compute the same sums:
//  - summed-area tables of the tip resampled at the sample grid, cached per diameter for a tip
//    identified by its key (small and medium dabs: a few look-ups per pixel);
//  - texel runs: the samples of a pixel grouped into runs of equal texel, with the texel rows of a
//    pixel row pre-summed (large dabs, where a pixel spans few texels);
//  - the same runs without a key (dabs of parameters that carry no tip key).

namespace {

constexpr int kMaxRuns = 16;   // at most one run per sample
constexpr int kMaxAxis = 256;  // pixels per axis of the plans kept ready (dabs up to 255 px)

// The samples of the pixels along one axis of a dab, relative to the dab's first pixel: entry k
// describes pixel P + kBase + k, where P = origin >> shift. Every pixel of the dab has at least one
// sample inside it.
struct AxisPlan {
    int kBase = 0;
    int count = 0;
    int maxRuns = 0;
    bool anySingle = false;
    // count entries each, in storage.
    int16_t* sa = nullptr;  // valid sample range of each pixel, inclusive
    int16_t* sb = nullptr;
    uint8_t* runCount = nullptr;
    uint8_t (*runTex)[kMaxRuns] = nullptr;
    uint8_t (*runCnt)[kMaxRuns] = nullptr;  // zero beyond runCount
    int16_t (*runWeight)[8] = nullptr;      // the first 8 of runCnt as 16-bit lanes
    uint8_t* single = nullptr;              // coarse: first and last sample on one texel
    uint8_t* inRange = nullptr;             // coarse: the pixel's first sample lies inside the dab
    uint8_t* singleTex = nullptr;
    std::unique_ptr<uint8_t[]> storage;
    int capacity = 0;

    // Room for n entries (kept when there is enough); false when memory is short.
    bool reserve(int n)
    {
        if (n <= capacity) return true;
        constexpr size_t perEntry = 16 + 2 * sizeof(int16_t) + 2 * kMaxRuns + 4;
        std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[perEntry * size_t(n)]);
        if (!bytes) return false;
        uint8_t* q = bytes.get();
        auto take = [&](size_t perItem) {
            uint8_t* at = q;
            q += perItem * size_t(n);
            return at;
        };
        runWeight = reinterpret_cast<int16_t(*)[8]>(take(16));  // first: 16-byte aligned
        sa = reinterpret_cast<int16_t*>(take(sizeof(int16_t)));
        sb = reinterpret_cast<int16_t*>(take(sizeof(int16_t)));
        runTex = reinterpret_cast<uint8_t(*)[kMaxRuns]>(take(kMaxRuns));
        runCnt = reinterpret_cast<uint8_t(*)[kMaxRuns]>(take(kMaxRuns));
        runCount = take(1);
        single = take(1);
        inRange = take(1);
        singleTex = take(1);
        storage = std::move(bytes);
        capacity = n;
        return true;
    }

    // phase = origin - P * samples (0..samples - 1); builds entries k0 .. k0 + n - 1 (n at most
    // the capacity).
    void build(int phase, int size, int samples, int g, bool coarse, int k0, int n)
    {
        kBase = k0;
        count = n;
        maxRuns = 0;
        anySingle = false;
        for (int i = 0; i < n; ++i) {
            const int start = (k0 + i) * samples - phase;
            sa[i] = int16_t(std::max(start, 0));
            sb[i] = int16_t(std::min(start + samples - 1, size - 1));
            int nr = 0;
            int prevTex = -1;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(runCnt[i]), _mm_setzero_si128());
            for (int u = sa[i]; u <= sb[i]; ++u) {
                const int tex = (u * g) >> 14;
                if (tex != prevTex) {
                    runTex[i][nr] = uint8_t(tex);
                    ++nr;
                    prevTex = tex;
                }
                ++runCnt[i][nr - 1];
            }
            for (int j = 0; j < 8; ++j) runWeight[i][j] = runCnt[i][j];
            runCount[i] = uint8_t(nr);
            maxRuns = std::max(maxRuns, nr);
            if (coarse) {
                const int a = (start * g) >> 14;
                const int b = ((start + samples - 1) * g) >> 14;
                single[i] = a == b;
                inRange[i] = start >= 0 && start < size;
                singleTex[i] = inRange[i] ? uint8_t(a) : 0;
                anySingle |= single[i] != 0;
            } else {
                single[i] = 0;
                inRange[i] = 0;
            }
        }
    }
};

// A plan placed on the plane: entry of pixel p is p + off.
struct AxisRef {
    const AxisPlan* plan;
    int off;
};

constexpr int kSatMaxCoarse = 128;  // eighths; larger dabs use texel runs

struct SatEntry {
    const uint8_t* tip = nullptr;
    uint64_t key = 0;
    int size = 0;
    std::unique_ptr<uint32_t[]> sat;  // (size + 1) x (size + 1), row-major
};

constexpr int kPlanSizeSlots = 256;  // a pressure swing of a large brush passes through many sizes

struct PlanSlot {
    int size = -1;
    int g = 0;
    uint16_t built = 0;  // bit per phase
    AxisPlan plans[16];
};

// The tables dabs reuse, one set a thread, so that dabs drawn on several threads never share them:
// the whole-dab plans per size and phase (both grids), the summed-area tables per tip and size (one
// slot per fine diameter 3..63 and per coarse size in eighths 32..128), and the plans of the windows
// of dabs larger than any brush.
struct DabTables {
    std::unique_ptr<PlanSlot> plans[2][kPlanSizeSlots];
    SatEntry sats[64 + kSatMaxCoarse + 1];
    AxisPlan windowCols, windowRows;
};

DabTables& dabTables()
{
    thread_local DabTables tables;
    return tables;
}

// Whole-dab plans per (size, phase) for both grids, so that strokes whose diameter follows the
// pressure find the plans of the sizes they keep returning to: 256 slots of sizes (size modulo 256)
// per grid, each with one plan per sub-pixel phase, built when first asked for. A pressure swing of
// a 100-pixel dab by 12 % either way passes through some 190 sizes (in eighths of a pixel), which all
// keep their plans. Null when memory is short.
const AxisPlan* cachedPlan(int phase, int size, int samples, int g, bool coarse)
{
    std::unique_ptr<PlanSlot>& held = dabTables().plans[coarse ? 1 : 0][size & (kPlanSizeSlots - 1)];
    if (!held) held.reset(new (std::nothrow) PlanSlot);
    if (!held) return nullptr;
    PlanSlot& slot = *held;
    if (slot.size != size || slot.g != g) {
        slot.size = size;
        slot.g = g;
        slot.built = 0;
    }
    AxisPlan& plan = slot.plans[phase & 15];
    const uint16_t bit = uint16_t(1u << (phase & 15));
    if (!(slot.built & bit)) {
        const int n = ((phase + size - 1) / samples) + 1;
        if (!plan.reserve(n)) return nullptr;
        plan.build(phase, size, samples, g, coarse, 0, n);
        slot.built |= bit;
    }
    return &plan;
}

// x / 255 for 0 <= x < 65536 (exact).
inline int div255(int x)
{
    return (x + 1 + (x >> 8)) >> 8;
}

// Writes the coverages t of one pixel row: value = full density or the scaled one, then the
// maximum or the union with what the plane holds. A coverage of 0 gives value 0, which changes
// nothing either way.
void writeRow(uint8_t* line, const uint16_t* t, int count, int dabDensity, bool antialias, bool overpaint)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_set1_epi16(int16_t(dabDensity));
    const __m128i c127 = _mm_set1_epi16(127);
    const __m128i one = _mm_set1_epi16(1);
    auto div255v = [&](__m128i x) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i value = antialias ? div255v(_mm_add_epi16(_mm_mullo_epi16(tv, d), c127))
                                        : _mm_andnot_si128(_mm_cmpeq_epi16(tv, zero), d);
        const __m128i old8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + i));
        __m128i out;
        if (!overpaint) {
            out = _mm_max_epu8(old8, _mm_packus_epi16(value, zero));
        } else {
            const __m128i b = _mm_unpacklo_epi8(old8, zero);
            const __m128i prod = div255v(_mm_add_epi16(_mm_mullo_epi16(value, b), c127));
            out = _mm_packus_epi16(_mm_sub_epi16(_mm_add_epi16(value, b), prod), zero);
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(line + i), out);
    }
    for (; i < count; ++i) {
        if (t[i] == 0) continue;
        const int value = antialias ? div255(dabDensity * t[i] + 127) : dabDensity;
        line[i] =
            overpaint ? UnionTable::at(uint8_t(value), line[i]) : std::max<uint8_t>(line[i], uint8_t(value));
    }
}

// --- summed-area tables -------------------------------------------------------------------------

SatEntry* satFor(const uint8_t* tip, uint64_t key, int size, int g, bool coarse)
{
    SatEntry& e = dabTables().sats[coarse ? 64 + size : size];
    if (e.sat && e.tip == tip && e.key == key && e.size == size) return &e;
    const int n = size + 1;
    if (!e.sat || e.size != size) {
        e.sat.reset(new (std::nothrow) uint32_t[size_t(n) * n]);
        if (!e.sat) {
            e.size = 0;
            return nullptr;
        }
    }
    e.tip = tip;
    e.key = key;
    e.size = size;
    uint8_t idx[kSatMaxCoarse];
    for (int u = 0; u < size; ++u) idx[u] = uint8_t((u * g) >> 14);
    uint32_t* s = e.sat.get();
    for (int u = 0; u < n; ++u) s[u] = 0;
    for (int v = 0; v < size; ++v) {
        const uint8_t* row = tip + idx[v] * 100;
        uint32_t* above = s + size_t(v) * n;
        uint32_t* cur = above + n;
        cur[0] = 0;
        uint32_t run = 0;
        for (int u = 0; u < size; ++u) {
            run += row[idx[u]];
            cur[u + 1] = above[u + 1] + run;
        }
    }
    return &e;
}

// Clip window of pixels: columns x0..x1, rows y0..y1 (inclusive, inside the plane).
struct Window {
    int x0, x1, y0, y1;
};

void stampSat(DensityPlane& plane, AxisRef cols, AxisRef rows, const Window& w, const SatEntry& e,
              bool coarse, const uint8_t* tip, int dabDensity, const StrokeParams& params)
{
    const int n = e.size + 1;
    const uint32_t* s = e.sat.get();
    const int sumShift = coarse ? 6 : 8;
    const int count = w.x1 - w.x0 + 1;
    const AxisPlan& cp = *cols.plan;
    const AxisPlan& rp = *rows.plan;
    const int k0 = w.x0 + cols.off;
    const bool singles = coarse && cp.anySingle && rp.anySingle;
    uint16_t t[kMaxAxis];
    for (int py = w.y0; py <= w.y1; ++py) {
        const int ry = py + rows.off;
        const uint32_t* top = s + size_t(rp.sa[ry]) * n;
        const uint32_t* bottom = s + size_t(rp.sb[ry] + 1) * n;
        unsigned any = 0;
        for (int cx = 0; cx < count; ++cx) {
            const int ua = cp.sa[k0 + cx], ub = cp.sb[k0 + cx] + 1;
            const uint32_t v = (bottom[ub] - bottom[ua] - top[ub] + top[ua]) >> sumShift;
            t[cx] = uint16_t(v);
            any |= v;
        }
        if (singles && rp.single[ry]) {
            for (int cx = 0; cx < count; ++cx) {
                const int k = k0 + cx;
                if (!cp.single[k]) continue;
                t[cx] = rp.inRange[ry] && cp.inRange[k] ? tip[rp.singleTex[ry] * 100 + cp.singleTex[k]] : 0;
                any |= t[cx];
            }
        }
        if (any) writeRow(plane.row(py) + w.x0, t, count, dabDensity, params.antialias, params.overpaint);
    }
}

// --- texel runs ---------------------------------------------------------------------------------

// rowSum[c] = sum over the runs of pixel row ry of count * tip row [c], for all 100 columns;
// rowSum[100..111] = 0.
void rowSums(const AxisPlan& rows, int ry, const uint8_t* tip, uint16_t* rowSum)
{
    const int nr = rows.runCount[ry];
    const __m128i zero = _mm_setzero_si128();
    const uint8_t* r[kMaxRuns];
    __m128i w[kMaxRuns];
    for (int k = 0; k < nr; ++k) {
        r[k] = tip + rows.runTex[ry][k] * 100;
        w[k] = _mm_set1_epi16(int16_t(rows.runCnt[ry][k]));
    }
    for (int j = 0; j < 96; j += 8) {
        __m128i acc = zero;
        for (int k = 0; k < nr; ++k) {
            const __m128i px =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[k] + j)), zero);
            acc = _mm_add_epi16(acc, _mm_mullo_epi16(px, w[k]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rowSum + j), acc);
    }
    // Columns 96..99 from four bytes of each tip row; lanes 100..103 come out zero.
    __m128i last = zero;
    for (int k = 0; k < nr; ++k) {
        int four;
        std::memcpy(&four, r[k] + 96, 4);
        last = _mm_add_epi16(last, _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), w[k]));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rowSum + 96), last);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rowSum + 104), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rowSum + 108), zero);
}

// Sums of one pixel row where every pixel's runs are consecutive texels (g <= 16384) and at most
// 8: the weights from the pixel's first texel, zero-padded, against 8 row sums at once; four pixels'
// products are added across together.
void denseSums(const AxisPlan& cols, int k0, int count, const uint16_t* rowSum, int sumShift, uint16_t* t)
{
    const __m128i shift = _mm_cvtsi32_si128(sumShift);
    // The four 32-bit products of pixel k: row sums < 32768 and weights <= 16, no overflow.
    auto products = [&](int k) {
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowSum + cols.runTex[k][0]));
        return _mm_madd_epi16(r, _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols.runWeight[k])));
    };
    int cx = 0;
    for (; cx + 4 <= count; cx += 4) {
        const int k = k0 + cx;
        const __m128i m0 = products(k), m1 = products(k + 1), m2 = products(k + 2), m3 = products(k + 3);
        // [m0.0 + m0.2, m1.0 + m1.2, m0.1 + m0.3, m1.1 + m1.3] and the same for pixels 2 and 3.
        const __m128i s01 = _mm_add_epi32(_mm_unpacklo_epi32(m0, m1), _mm_unpackhi_epi32(m0, m1));
        const __m128i s23 = _mm_add_epi32(_mm_unpacklo_epi32(m2, m3), _mm_unpackhi_epi32(m2, m3));
        const __m128i sums = _mm_add_epi32(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23));
        // Sums below 2^19 shifted by 6 or 8 fit 16 bits: packed as signed they stay as they are.
        const __m128i v = _mm_srl_epi32(sums, shift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(t + cx), _mm_packs_epi32(v, v));
    }
    for (; cx < count; ++cx) {
        __m128i m = products(k0 + cx);
        m = _mm_add_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_add_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
        t[cx] = uint16_t(_mm_cvtsi128_si32(_mm_srl_epi32(m, shift)));
    }
}

void genericSums(const AxisPlan& cols, int k0, int count, const uint16_t* rowSum, int sumShift, uint16_t* t)
{
    for (int cx = 0; cx < count; ++cx) {
        const int k = k0 + cx;
        unsigned sum = 0;
        for (int j = 0; j < cols.runCount[k]; ++j)
            sum += unsigned(cols.runCnt[k][j]) * rowSum[cols.runTex[k][j]];
        t[cx] = uint16_t(sum >> sumShift);
    }
}

void stampRuns(DensityPlane& plane, AxisRef cols, AxisRef rows, const Window& w, bool coarse, int g,
               const uint8_t* tip, int dabDensity, const StrokeParams& params)
{
    const int sumShift = coarse ? 6 : 8;
    const int count = w.x1 - w.x0 + 1;
    const AxisPlan& cp = *cols.plan;
    const AxisPlan& rp = *rows.plan;
    const int k0 = w.x0 + cols.off;
    const bool singles = coarse && cp.anySingle && rp.anySingle;
    const bool dense = g <= 16384 && cp.maxRuns <= 8;
    uint16_t t[kMaxAxis];
    alignas(16) uint16_t rowSum[112];
    for (int py = w.y0; py <= w.y1; ++py) {
        const int ry = py + rows.off;
        rowSums(rp, ry, tip, rowSum);
        if (dense)
            denseSums(cp, k0, count, rowSum, sumShift, t);
        else
            genericSums(cp, k0, count, rowSum, sumShift, t);
        if (singles && rp.single[ry]) {
            for (int cx = 0; cx < count; ++cx) {
                const int k = k0 + cx;
                if (cp.single[k])
                    t[cx] =
                        rp.inRange[ry] && cp.inRange[k] ? tip[rp.singleTex[ry] * 100 + cp.singleTex[k]] : 0;
            }
        }
        writeRow(plane.row(py) + w.x0, t, count, dabDensity, params.antialias, params.overpaint);
    }
}

void stamp(DensityPlane& plane, int L, int T, int size, int samples, int shift, int g, bool coarse,
           int dabDensity, const StrokeParams& params)
{
    const int px0 = L >> shift, py0 = T >> shift;  // first pixel of the dab on each axis
    const int x0 = std::max(px0, 0), x1 = std::min((L + size - 1) >> shift, plane.width - 1);
    const int y0 = std::max(py0, 0), y1 = std::min((T + size - 1) >> shift, plane.height - 1);
    if (x0 > x1 || y0 > y1) return;
    const int phaseX = L - px0 * samples, phaseY = T - py0 * samples;
    const bool useSat = params.tipKey != 0 && (!coarse || size <= kSatMaxCoarse);
    const SatEntry* sat = useSat ? satFor(params.tip, params.tipKey, size, g, coarse) : nullptr;
    const int n = (size + samples - 1) / samples + 1;  // pixels of the dab per axis, at most
    const AxisPlan* colPlan = n <= kMaxAxis ? cachedPlan(phaseX, size, samples, g, coarse) : nullptr;
    const AxisPlan* rowPlan = colPlan ? cachedPlan(phaseY, size, samples, g, coarse) : nullptr;
    if (colPlan && rowPlan) {
        const AxisRef cols{colPlan, -px0};
        const AxisRef rows{rowPlan, -py0};
        const Window w{x0, x1, y0, y1};
        if (sat)
            stampSat(plane, cols, rows, w, *sat, coarse, params.tip, dabDensity, params);
        else
            stampRuns(plane, cols, rows, w, coarse, g, params.tip, dabDensity, params);
        return;
    }
    // Larger than any brush (or no memory for its plans): plans for windows of the plane.
    AxisPlan& windowCols = dabTables().windowCols;
    AxisPlan& windowRows = dabTables().windowRows;
    if (!windowCols.reserve(kMaxAxis) || !windowRows.reserve(kMaxAxis)) return;
    for (int wy = y0; wy <= y1; wy += kMaxAxis) {
        const int wy1 = std::min(wy + kMaxAxis - 1, y1);
        windowRows.build(phaseY, size, samples, g, coarse, wy - py0, wy1 - wy + 1);
        for (int wx = x0; wx <= x1; wx += kMaxAxis) {
            const int wx1 = std::min(wx + kMaxAxis - 1, x1);
            windowCols.build(phaseX, size, samples, g, coarse, wx - px0, wx1 - wx + 1);
            const AxisRef cols{&windowCols, -wx};
            const AxisRef rows{&windowRows, -wy};
            stampRuns(plane, cols, rows, Window{wx, wx1, wy, wy1}, coarse, g, params.tip, dabDensity, params);
        }
    }
}

}  // namespace

uint64_t tipKey(const uint8_t* texels)
{
    // FNV-1a over 64-bit words, never 0.
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < kTipTexels; i += 8) {
        uint64_t w = 0;
        for (int k = 0; k < 8; ++k) w |= uint64_t(texels[i + k]) << (8 * k);
        h = (h ^ w) * 1099511628211ull;
        h ^= h >> 29;
    }
    return h ? h : 1;
}

void dab(DensityPlane& plane, int32_t X, int32_t Y, int32_t D, int32_t dabDensity, const StrokeParams& params)
{
    if (plane.isEmpty() || !params.tip || dabDensity <= 0) return;
    // Far beyond any plane or brush: nothing to draw, and the grid arithmetic stays in range.
    constexpr int32_t kLimit = 1 << 26;
    if (D > (1 << 16) || X > kLimit || X < -kLimit || Y > kLimit || Y < -kLimit) return;
    if (!params.antialias) dabDensity = params.density;
    if (dabDensity <= 0) return;
    dabDensity = std::min(dabDensity, 255);
    if (D < 64) {
        if (D <= 2) return;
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
