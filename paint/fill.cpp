#include "paint/fill.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "paint/segment.h"
#include "paint/span_queue.h"
#include "paint/transpose.h"

namespace {

FillVerticalMode gVerticalMode = FillVerticalMode::Automatic;
size_t gQueueLimit = 0;

// A plane seen as lines of pixels: pixel i of line n is base[n * across + i * along].
template <bool Contiguous>
struct Grid {
    uint8_t* base;
    ptrdiff_t across;
    ptrdiff_t along;
    int length;  // pixels per line
    int lines;
    uint8_t& at(int i, int n) const { return base[n * across + (Contiguous ? i : i * along)]; }
};

struct Box {
    int lo0, hi0, lo1, hi1;  // along and across extents, inclusive
    void add(int a0, int a1, int n)
    {
        lo0 = std::min(lo0, a0);
        hi0 = std::max(hi0, a1);
        lo1 = std::min(lo1, n);
        hi1 = std::max(hi1, n);
    }
};

// First index in [from, to] whose byte is (nonZero ? not 0 : 0), or to + 1.
inline int scanForward(const uint8_t* p, int from, int to, bool nonZero)
{
    const __m128i zero = _mm_setzero_si128();
    int i = from;
    for (; i + 16 <= to + 1; i += 16) {
        const int eq =
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
        const int hit = nonZero ? (~eq & 0xffff) : eq;
        if (hit) return i + __builtin_ctz(unsigned(hit));
    }
    for (; i <= to; ++i)
        if ((p[i] != 0) == nonZero) return i;
    return to + 1;
}

// Last index in [0, from] whose byte is not 0, or -1.
inline int lastNonZero(const uint8_t* p, int from)
{
    const __m128i zero = _mm_setzero_si128();
    int i = from;
    for (; i >= 15; i -= 16) {
        const int eq = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 15)), zero));
        const int hit = ~eq & 0xffff;
        if (hit) return i - 15 + (31 - __builtin_clz(unsigned(hit)));
    }
    for (; i >= 0; --i)
        if (p[i] != 0) return i;
    return -1;
}

// Pushes every run of zero pixels of line n of V within [a, b].
template <bool C>
void pushZeroRuns(const Grid<C>& V, SpanQueue& q, int a, int b, int n, int parent)
{
    if constexpr (C) {
        const uint8_t* p = &V.at(0, n);
        while (a <= b) {
            a = scanForward(p, a, b, false);
            if (a > b) return;
            const int s = a;
            a = scanForward(p, a, b, true);
            q.push(FillSpan{int16_t(s), int16_t(a - 1), int16_t(n), int16_t(parent)});
        }
        return;
    }
    while (a <= b) {
        while (a < b && V.at(a, n) != 0) ++a;
        if (V.at(a, n) != 0) return;
        const int s = a;
        while (a <= b && V.at(a, n) == 0) ++a;
        q.push(FillSpan{int16_t(s), int16_t(a - 1), int16_t(n), int16_t(parent)});
    }
}

template <bool C>
void pushInkRuns(const Grid<C>& L, SpanQueue& q, int a, int b, int n, int parent)
{
    while (a <= b) {
        while (a < b && L.at(a, n) == 0) ++a;
        if (L.at(a, n) == 0) return;
        const int s = a;
        while (a <= b && L.at(a, n) != 0) ++a;
        q.push(FillSpan{int16_t(s), int16_t(a - 1), int16_t(n), int16_t(parent)});
    }
}

template <bool C, typename PushRuns>
void scanNeighbours(const FillSpan& s, int fl, int fr, int lines, PushRuns&& push)
{
    for (int n : {s.line - 1, s.line + 1}) {
        if (n < 0 || n >= lines) continue;
        if (n == s.parent) {
            push(fl, std::min(fr, s.left - 1), n);
            push(std::max(fl, s.right + 1), fr, n);
        } else {
            push(fl, fr, n);
        }
    }
}

// One pass of the ink fill along the lines of the grids; L (when given) is written only.
template <bool CL, bool CV>
void inkPass(const Grid<CL>* L, const Grid<CV>& V, int seed, int seedLine, uint8_t v, Box& box, SpanQueue& q)
{
    q.push(FillSpan{int16_t(seed), int16_t(seed), int16_t(seedLine), int16_t(seedLine)});
    FillSpan s;
    const int last = V.length - 1;
    while (q.pop(s)) {
        const int n = s.line;
        if (V.at(s.left, n) != 0) continue;
        int end = s.right, rampR = -1, prev = 0;
        int x = s.right + 1;
        if constexpr (CV) {
            // Empty pixels are always taken: skip them at once.
            x = scanForward(&V.at(0, n), x, last, true);
            end = x - 1;
        }
        for (; x <= last; ++x) {
            const int w = V.at(x, n);
            if (w >= v) break;
            if (w < prev) {
                end = x - 2;
                break;
            }
            end = x;
            if (w != 0 && rampR < 0) rampR = x;
            prev = w;
        }
        int start = s.left, rampL = -1;
        prev = 0;
        x = s.left - 1;
        if constexpr (CV) {
            x = lastNonZero(&V.at(0, n), x);
            start = x + 1;
        }
        for (; x >= 0; --x) {
            const int w = V.at(x, n);
            if (w >= v) break;
            if (w < prev) {
                start = x + 2;
                break;
            }
            start = x;
            if (w != 0 && rampL < 0) rampL = x;
            prev = w;
        }
        if constexpr (CV)
            std::memset(&V.at(start, n), v, size_t(end - start + 1));
        else
            for (int i = start; i <= end; ++i) V.at(i, n) = v;
        if (L) {
            if constexpr (CL)
                std::memset(&L->at(start, n), v, size_t(end - start + 1));
            else
                for (int i = start; i <= end; ++i) L->at(i, n) = v;
        }
        box.add(start, end, n);
        const int fl = rampL >= 0 ? rampL + 1 : start;
        const int fr = rampR >= 0 ? rampR - 1 : end;
        scanNeighbours<CV>(s, fl, fr, V.lines,
                           [&](int a, int b, int line) { pushZeroRuns(V, q, a, b, line, n); });
    }
}

template <bool C>
void erasePass(const Grid<C>& L, int seed, int seedLine, Box& box, SpanQueue& q)
{
    q.push(FillSpan{int16_t(seed), int16_t(seed), int16_t(seedLine), int16_t(seedLine)});
    FillSpan s;
    const int last = L.length - 1;
    while (q.pop(s)) {
        const int n = s.line;
        if (L.at(s.left, n) == 0) continue;
        int end = s.right;
        while (end < last && L.at(end + 1, n) != 0) ++end;
        int start = s.left;
        while (start > 0 && L.at(start - 1, n) != 0) --start;
        for (int x = start; x <= end; ++x) L.at(x, n) = 0;
        box.add(start, end, n);
        scanNeighbours<C>(s, start, end, L.lines,
                          [&](int a, int b, int line) { pushInkRuns(L, q, a, b, line, n); });
    }
}

Grid<true> rows(DensityPlane& p)
{
    return Grid<true>{p.data, p.stride, 1, p.width, p.height};
}
Grid<false> columns(DensityPlane& p)
{
    return Grid<false>{p.data, 1, p.stride, p.height, p.width};
}

// The layer's grids write without marking its tiles: the fill marks its box when it is done (and
// erasing only writes zeros).
Grid<true> layerRows(DensityPlane& p)
{
    return Grid<true>{p.rawData(), p.stride, 1, p.width, p.height};
}
Grid<false> layerColumns(DensityPlane& p)
{
    return Grid<false>{p.rawData(), 1, p.stride, p.height, p.width};
}

// The vertical pass on a transposed copy of K (its rows are the columns of the plane), so that it
// reads and writes whole rows. The pass writes its marks only; a pixel it filled is one whose mark
// now differs from K (it only fills pixels below v and leaves them at v), so afterwards the marks
// are turned back into V over the pass's box and L takes v wherever V differs from K.
bool verticalPassTransposed(DensityPlane& L, DensityPlane& V, const DensityPlane& K, int x, int y, uint8_t v,
                            Box& box, SpanQueue& q)
{
    DensityPlane Vt;
    if (!Vt.create(L.height, L.width)) return false;
    Vt.expectDense();  // written all over, across its rows
    transposePlane(K, Vt);
    Box b{y, y, x, x};  // along = y, across = x
    const Grid<true> marks = rows(Vt);
    inkPass<true, true>(nullptr, marks, y, x, v, b, q);
    const Rect r{b.lo1, b.lo0, b.hi1 - b.lo1 + 1, b.hi0 - b.lo0 + 1};  // image coordinates
    transposeRect(Vt, V, b.lo0, b.lo1, r.h, r.w);
    const __m128i value = _mm_set1_epi8(char(v));
    for (int yy = r.y; yy < r.bottom(); ++yy) {
        uint8_t* l = L.rawRow(yy);
        const uint8_t* m = V.row(yy);
        const uint8_t* k = K.row(yy);
        int xx = r.x;
        for (; xx + 16 <= r.right(); xx += 16) {
            const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + xx));
            const __m128i kv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + xx));
            const __m128i lv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + xx));
            const __m128i same = _mm_cmpeq_epi8(mv, kv);
            const __m128i out = _mm_or_si128(_mm_and_si128(same, lv), _mm_andnot_si128(same, value));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(l + xx), out);
        }
        for (; xx < r.right(); ++xx)
            if (m[xx] != k[xx]) l[xx] = v;
    }
    box.add(r.x, r.right() - 1, r.y);
    box.add(r.x, r.right() - 1, r.bottom() - 1);
    return true;
}

bool sameSize(const DensityPlane& a, const DensityPlane& b)
{
    return a.width == b.width && a.height == b.height && !a.isEmpty() && !b.isEmpty();
}

Rect toRect(const Box& b)
{
    return Rect{b.lo0, b.lo1, b.hi0 - b.lo0 + 1, b.hi1 - b.lo1 + 1};
}

}  // namespace

void setFillVerticalMode(FillVerticalMode mode)
{
    gVerticalMode = mode;
}

void setFillQueueLimit(size_t spans)
{
    gQueueLimit = spans;
}

std::optional<Rect> fillInk(DensityPlane& L, int x, int y, int v, DensityPlane& V, const DensityPlane& K)
{
    if (L.isEmpty() || !L.contains(x, y) || L.at(x, y) != 0) return std::nullopt;
    if (!sameSize(L, V) || !sameSize(L, K) || L.width > 32767 || L.height > 32767) return std::nullopt;
    const uint8_t value = uint8_t(std::clamp(v, 1, 255));
    SpanQueue q;
    if (!q.init(
            std::min(SpanQueue::kInitialCapacity, gQueueLimit ? gQueueLimit : SpanQueue::kInitialCapacity)))
        return std::nullopt;
    q.setCapacityLimit(gQueueLimit);
    Box box{x, x, y, y};
    V.copyFrom(K);
    const Grid<true> rowsL = layerRows(L);
    inkPass(&rowsL, rows(V), x, y, value, box, q);

    // Columns (x along the across axis): box keeps image orientation (lo0/hi0 = x).
    Box vbox{y, y, x, x};
    bool done = false;
    const bool large = size_t(L.width) * size_t(L.height) >= (size_t(1) << 20);
    if (gVerticalMode == FillVerticalMode::Transposed ||
        (gVerticalMode == FillVerticalMode::Automatic && large))
        done = verticalPassTransposed(L, V, K, x, y, value, box, q);
    if (!done) {
        V.copyFrom(K);
        const Grid<false> columnsL = layerColumns(L);
        inkPass(&columnsL, columns(V), y, x, value, vbox, q);
        box.add(vbox.lo1, vbox.hi1, vbox.lo0);
        box.add(vbox.lo1, vbox.hi1, vbox.hi0);
    }
    L.markInk(toRect(box));
    if (q.failed()) {
        // The queue could not grow: undo the partial fill rather than leave it half done.
        const Rect r = toRect(box);
        L.copyRectAligned(K, r.x, r.y, r.w, r.h);
        return std::nullopt;
    }
    return toRect(box);
}

std::optional<Rect> fillErase(DensityPlane& L, int x, int y, const DensityPlane* K)
{
    if (L.isEmpty() || !L.contains(x, y) || L.at(x, y) == 0 || L.width > 32767 || L.height > 32767)
        return std::nullopt;
    DensityPlane before;  // the erase fill has no copy of the layer: keep one for a failed queue
    SpanQueue q;
    if (!q.init(
            std::min(SpanQueue::kInitialCapacity, gQueueLimit ? gQueueLimit : SpanQueue::kInitialCapacity)))
        return std::nullopt;
    q.setCapacityLimit(gQueueLimit);
    if (K && !sameSize(L, *K)) K = nullptr;
    if (!K) {
        if (!before.create(L.width, L.height)) return std::nullopt;
        before.copyFrom(L);
        K = &before;
    }
    Box box{x, x, y, y};
    erasePass(layerRows(L), x, y, box, q);
    if (q.failed()) {
        const Rect r = toRect(box);
        L.copyRectAligned(*K, r.x, r.y, r.w, r.h);
        return std::nullopt;
    }
    return toRect(box);
}

std::optional<Rect> fillTool(Document& doc, double x, double y, bool eraser, int density,
                             PaintObserver* observer)
{
    if (!doc.current) return std::nullopt;
    DensityPlane& layer = doc.current->plane;
    if (!sameSize(layer, doc.strokePlane) || !sameSize(layer, doc.backupPlane)) return std::nullopt;
    const int ix = truncCoord(x), iy = truncCoord(y);
    if (!layer.contains(ix, iy) || (layer.at(ix, iy) == 0) != !eraser) return std::nullopt;
    doc.strokePlane.copyFrom(layer);
    const std::optional<Rect> r = eraser ? fillErase(layer, ix, iy, &doc.strokePlane)
                                         : fillInk(layer, ix, iy, density, doc.backupPlane, doc.strokePlane);
    return commitFillTool(doc, r, observer);
}

std::optional<Rect> commitFillTool(Document& doc, const std::optional<Rect>& r, PaintObserver* observer)
{
    if (!r) return r;
    doc.history.recordPixelsFrom(doc, doc.strokePlane, *r);
    if (observer) {
        observer->layerAreaChanged(*r);
        observer->layerChangeFinished(*r);
    }
    return r;
}
