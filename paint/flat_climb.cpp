#include "paint/flat_climb.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/thread_pool.h"

namespace {

constexpr int32_t kStripColumns = 64;  // columns of one task of the column passes

inline bool isFlat(uint8_t label)
{
    return label >= 1 && label <= kMaxFlatLabel;
}

enum class Climb { Take, Keep, GiveBack };

// One step of a climb onto a pixel of density d, the last pixel taken having density prev, as the
// ink fill's span takes it: a fall gives the last pixel back, a pixel as dense as the fill or one
// the pass filled already ends the climb, and an empty pixel that is not the run's own (another
// region's) is not climbed. The climb does not ask whose the line is: each side climbs its own
// rising edge and the peak between them stays the line's.
inline Climb climbStep(int d, bool filled, int prev, int v)
{
    if (filled || d >= v) return Climb::Keep;
    if (d < prev) return Climb::GiveBack;
    return d == 0 ? Climb::Keep : Climb::Take;
}

// One row: each run of empty pixels of a flat's label with the rising sides next to it, scanned left
// to right (so runs to the left are filled already, those to the right not yet).
void climbRow(const uint8_t* d, const uint8_t* lab, uint8_t* o, int32_t w, int v)
{
    for (int32_t x = 0; x < w;) {
        const uint8_t k = lab[x];
        if (d[x] || !isFlat(k)) {
            ++x;
            continue;
        }
        const int32_t s = x;
        while (x < w && !d[x] && lab[x] == k) ++x;
        // Where the climb ends: the last pixel kept, found from i onwards by step (+1 or -1).
        auto climb = [&](int32_t i, int32_t step, int32_t last) {
            for (int prev = 0; i >= 0 && i < w; i += step) {
                // What this row filled before: the climbs of runs to the left and the runs of k.
                const Climb c = climbStep(d[i], o[i] != 0 && (d[i] != 0 || o[i] == k), prev, v);
                if (c == Climb::Keep) return i - step;
                if (c == Climb::GiveBack) return i - 2 * step;
                last = i;
                prev = d[i];
            }
            return last;
        };
        const int32_t end = climb(x, 1, x - 1), start = climb(s - 1, -1, s);
        std::memset(o + start, k, size_t(end - start + 1));
    }
}

// The climb of one column in one direction, fed a pixel at a time. The last pixel taken stays
// pending: a fall right after it gives it back, anything else keeps it.
struct ColumnClimb {
    bool active = false;
    uint8_t label = 0;
    int prev = 0;
    int32_t pending = -1;  // row of the last pixel taken, -1: none
};

// Pixels taken are marked in marks. Downward climbs go first, as if the fill met the upper pieces of
// a column first: upward, the pixels they marked and every empty pixel of the label are filled
// already.
template <bool Upward>
void climbStrip(const PaddedGrid& lines, const PaddedGrid& labels, PaddedGrid& marks, int32_t x0, int32_t n,
                int v)
{
    std::vector<ColumnClimb> state(static_cast<size_t>(n));
    auto keep = [&](ColumnClimb& c, int32_t x) {
        if (c.pending >= 0) marks.row(c.pending)[x] = c.label;
        c.active = false;
    };
    const int32_t h = lines.height;
    for (int32_t step = 0; step < h; ++step) {
        const int32_t y = Upward ? h - 1 - step : step;
        const uint8_t* d = lines.row(y) + x0;
        const uint8_t* lab = labels.row(y) + x0;
        const uint8_t* m = marks.row(y) + x0;
        for (int32_t i = 0; i < n; ++i) {
            ColumnClimb& c = state[size_t(i)];
            if (c.active) {
                const bool filled = Upward && (m[i] != 0 || (d[i] == 0 && lab[i] == c.label));
                switch (climbStep(d[i], filled, c.prev, v)) {
                    case Climb::Keep:
                        keep(c, x0 + i);
                        break;
                    case Climb::GiveBack:
                        c.active = false;
                        break;
                    case Climb::Take:
                        if (c.pending >= 0) marks.row(c.pending)[x0 + i] = c.label;
                        c.pending = y;
                        c.prev = d[i];
                        break;
                }
            }
            if (!d[i] && isFlat(lab[i])) c = ColumnClimb{true, lab[i], 0, -1};
        }
    }
    for (int32_t i = 0; i < n; ++i)
        if (state[size_t(i)].active) keep(state[size_t(i)], x0 + i);
}

}  // namespace

bool climbFlats(const PaddedGrid& lines, const PaddedGrid& labels, uint8_t density, PaddedGrid& rows,
                PaddedGrid& columns)
{
    const int32_t w = lines.width, h = lines.height;
    if (!rows.create(w, h) || !columns.create(w, h)) return false;
    const int v = std::max<int>(density, 1);
    forEachBand(Rect{0, 0, w, h}, 4, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y)
            climbRow(lines.row(y), labels.row(y), rows.row(y), w, v);
    });
    const int strips = (w + kStripColumns - 1) / kStripColumns;
    machinePool().run(strips, [&](int s) {
        const int32_t x0 = s * kStripColumns, n = std::min(kStripColumns, w - x0);
        climbStrip<false>(lines, labels, columns, x0, n, v);
        climbStrip<true>(lines, labels, columns, x0, n, v);
    });
    return true;
}
