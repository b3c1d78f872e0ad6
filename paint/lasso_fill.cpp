/*
 * Turns a lasso path into a mask and changes the current layer under it in one of two ways. The
 * plain fill blends each pixel by its mask coverage. The enclosing fill collects the 4-connected
 * regions of empty pixels in the united layers, drops those that leave the mask, and has
 * climbFlats spread the rest before it writes. Both copy the old pixels to the stroke plane ahead
 * of the first write, gather the changed area in a Bounds and end in commitFillTool.
 */
#include "paint/lasso_fill.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/plane_kernels.h"
#include "core/union_table.h"
#include "paint/fill.h"
#include "paint/flat_climb.h"

namespace {

// The label that the regions wholly inside take in the label grid of enclose and fill.
constexpr uint8_t kInside = 1;

// The stroke plane has to match the layer's size because the old pixels are copied into it at the
// layer's own coordinates.
bool readyForFill(const Document& doc)
{
    if (!doc.current) return false;
    const DensityPlane& l = doc.current->plane;
    return !l.isEmpty() && l.width == doc.strokePlane.width && l.height == doc.strokePlane.height;
}

struct Bounds {
    // Starts inverted, so the first add sets all four sides, and x1 below 0 means nothing was
    // added. This relies on coordinates that are not negative.
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    void add(int32_t x, int32_t y)
    {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    std::optional<Rect> rect() const
    {
        if (x1 < 0) return std::nullopt;
        // Both ends are inclusive, hence the + 1: columns 3 to 7 give a width of 5.
        return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
};

// The union of the visible layers and the current one over r, into lines (made r's size).
bool boundaryOver(const Document& doc, const Rect& r, PaddedGrid& lines)
{
    if (!lines.create(r.w, r.h)) return false;
    for (const auto& layer : doc.layers) {
        // The current layer counts as boundary even while it is hidden.
        if (layer.get() != doc.current && !layer->visible()) continue;
        const DensityPlane& p = std::as_const(layer->plane);
        // r is clipped to the current layer, so a plane of another size could be read out of
        // range.
        if (p.width != doc.current->plane.width || p.height != doc.current->plane.height) continue;
        for (int32_t y = r.y; y < r.bottom(); ++y) {
            // Skipped rows stay empty in lines, which create has zeroed.
            if (!p.occupancy().rowMayHoldInk(y >> TileOccupancy::TileShift)) continue;
            unionBytes(lines.row(y - r.y), p.row(y) + r.x, size_t(r.w));
        }
    }
    return true;
}

// Whether pixels x0..x1 of row y (grid coordinates) all lie inside the mask, which lies at (ox, oy).
bool runInside(const PathMask& mask, int32_t ox, int32_t oy, int32_t x0, int32_t x1, int32_t y)
{
    const int32_t my = y - oy, a = x0 - ox, b = x1 - ox;
    // The mask has no bytes outside its box, so a run that sticks out counts as outside.
    if (my < 0 || my >= mask.box.h || a < 0 || b >= mask.box.w) return false;
    return !std::memchr(mask.cover.data() + size_t(my) * size_t(mask.box.w) + size_t(a), 0,
                        size_t(b - a + 1));
}

// A run of empty pixels of one row, and the union-find link of the region it belongs to.
struct Run {
    // x0 and x1 are both inclusive. parent is an index and not a pointer because the vector moves
    // its runs as it grows; a root holds its own index.
    int32_t y, x0, x1;
    uint32_t parent;
};

uint32_t rootOf(std::vector<Run>& runs, uint32_t i)
{
    while (runs[i].parent != i) {
        // Links each visited run to its grandparent, which shortens the chain for later lookups.
        runs[i].parent = runs[runs[i].parent].parent;
        i = runs[i].parent;
    }
    return i;
}

// The runs of empty pixels of lines, row by row, each linked with the runs of the row above that it
// touches (4-connected): the regions.
void findRegions(const PaddedGrid& lines, std::vector<Run>& runs)
{
    size_t aboveBegin = 0, aboveEnd = 0;
    for (int32_t y = 0; y < lines.height; ++y) {
        const uint8_t* d = lines.row(y);
        const size_t rowBegin = runs.size();
        // k only moves forward along the row above, so a row costs about as much as the runs in it
        // and the row above.
        size_t k = aboveBegin;
        for (int32_t x = 0; x < lines.width;) {
            if (d[x]) {
                ++x;
                continue;
            }
            const int32_t x0 = x;
            while (x < lines.width && !d[x]) ++x;
            const int32_t x1 = x - 1;
            const uint32_t self = uint32_t(runs.size());
            runs.push_back({y, x0, x1, self});
            while (k < aboveEnd && runs[k].x1 < x0) ++k;
            // k stays on the first run above that reaches x0 and is not moved past the overlaps,
            // since one wide run can touch several below: 0..9 above touches both 0..3 and 5..9.
            for (size_t j = k; j < aboveEnd && runs[j].x0 <= x1; ++j) {
                const uint32_t a = rootOf(runs, uint32_t(j)), b = rootOf(runs, self);
                // The lower index becomes the root, so parent links never point forward and cannot
                // form a loop.
                if (a != b) runs[std::max(a, b)].parent = std::min(a, b);
            }
        }
        aboveBegin = rowBegin;
        aboveEnd = runs.size();
    }
}

// Marks kInside over every region of empty pixels of lines whose pixels all lie inside the mask
// (mask.box at (ox, oy) in the grids' coordinates); labels is all zeros on entry.
bool labelEnclosed(const PaddedGrid& lines, const PathMask& mask, int32_t ox, int32_t oy, PaddedGrid& labels)
{
    try {
        std::vector<Run> runs;
        findRegions(lines, runs);
        std::vector<uint8_t> cut(runs.size(), 0);
        // One run outside the mask rules out its whole region. Labelling waits for a second pass
        // because a region's last run may be the one that fails.
        for (uint32_t i = 0; i < runs.size(); ++i)
            if (!runInside(mask, ox, oy, runs[i].x0, runs[i].x1, runs[i].y)) cut[rootOf(runs, i)] = 1;
        for (uint32_t i = 0; i < runs.size(); ++i)
            if (!cut[rootOf(runs, i)])
                std::memset(labels.row(runs[i].y) + runs[i].x0, kInside, size_t(runs[i].x1 - runs[i].x0 + 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

std::optional<Rect> lassoFill(Document& doc, const std::vector<LassoPoint>& path, bool eraser, int density)
{
    if (!readyForFill(doc)) return std::nullopt;
    DensityPlane& layer = doc.current->plane;
    PathMask mask;
    if (!rasterizePath(path, layer.width, layer.height, true, mask) || mask.box.isEmpty())
        return std::nullopt;
    const Rect& box = mask.box;
    // Has to come before the loop below, which overwrites these pixels in place.
    doc.strokePlane.copyRectAligned(layer, box.x, box.y, box.w, box.h);
    const unsigned v = unsigned(std::clamp(density, 1, 255));
    Bounds changed;
    for (int32_t y = box.y; y < box.bottom(); ++y) {
        const uint8_t* c = mask.cover.data() + size_t(y - box.y) * size_t(box.w);
        uint8_t* row = layer.rawRow(y) + box.x;
        for (int32_t i = 0; i < box.w; ++i) {
            // Scales the density by the coverage, rounded to nearest: density 128 at coverage 128
            // gives (16384 + 127) / 255 = 64.
            const uint8_t src = uint8_t((v * c[i] + 127) / 255);
            if (!src) continue;
            const uint8_t now =
                eraser ? uint8_t(std::max(int(row[i]) - int(src), 0)) : UnionTable::at(src, row[i]);
            // Pixels that keep their value do not widen the changed area, so erasing on an empty
            // layer reports no change.
            if (now == row[i]) continue;
            row[i] = now;
            changed.add(box.x + i, y);
        }
    }
    const std::optional<Rect> r = changed.rect();
    // Erasing lays down no new ink, so only the fill marks its area.
    if (r && !eraser) layer.markInk(*r);
    return commitFillTool(doc, r, nullptr);
}

std::optional<Rect> encloseFill(Document& doc, const std::vector<LassoPoint>& path, int density)
{
    if (!readyForFill(doc)) return std::nullopt;
    DensityPlane& layer = doc.current->plane;
    PathMask mask;
    // Without antialiasing the mask holds only 0 or 255. runInside accepts any non-zero byte, so
    // soft edges would let in pixels the path barely touches.
    if (!rasterizePath(path, layer.width, layer.height, false, mask) || mask.box.isEmpty())
        return std::nullopt;
    // The margin also settles regions larger than the window: to leave it they must cross pixels
    // outside the mask box, which cuts them. At the picture's edge the window is clipped and the
    // edge closes the region.
    const Rect window =
        rectIntersect(Rect{mask.box.x - kEncloseClimbMargin, mask.box.y - kEncloseClimbMargin,
                           mask.box.w + 2 * kEncloseClimbMargin, mask.box.h + 2 * kEncloseClimbMargin},
                      Rect{0, 0, layer.width, layer.height});
    PaddedGrid lines, labels, rows, columns;
    if (!boundaryOver(doc, window, lines) || !labels.create(window.w, window.h)) return std::nullopt;
    // The offsets place the mask box in window coordinates: a box at x = 100 gets a window from 68
    // and offset 32, one at x = 10 a window from 0 and offset 10.
    if (!labelEnclosed(lines, mask, mask.box.x - window.x, mask.box.y - window.y, labels))
        return std::nullopt;
    const uint8_t v = uint8_t(std::clamp(density, 1, 255));
    // Every step that can fail for lack of memory in this function's grids comes before the first
    // write, so a failure here leaves the layer as it was.
    if (!climbFlats(lines, labels, v, rows, columns)) return std::nullopt;
    doc.strokePlane.copyRectAligned(layer, window.x, window.y, window.w, window.h);
    Bounds changed;
    for (int32_t y = 0; y < window.h; ++y) {
        const uint8_t* a = rows.row(y);
        const uint8_t* b = columns.row(y);
        uint8_t* row = layer.rawRow(window.y + y) + window.x;
        uint8_t any = 0;
        for (int32_t x = 0; x < window.w; ++x) {
            // take is 255 where either pass holds the label and 0 elsewhere, which selects without
            // a branch: with v = 200 over a pixel of 50 the result is 200 or 50. The density
            // replaces the old value here and is not united with it.
            const uint8_t take = uint8_t(-uint8_t((a[x] == kInside) | (b[x] == kInside)));
            row[x] = uint8_t((row[x] & ~take) | (v & take));
            any |= take;
        }
        if (!any) continue;
        // any is set, so both scans meet a labelled pixel before they run off the row.
        int32_t first = 0, last = window.w - 1;
        while (a[first] != kInside && b[first] != kInside) ++first;
        while (a[last] != kInside && b[last] != kInside) --last;
        changed.add(window.x + first, window.y + y);
        changed.add(window.x + last, window.y + y);
    }
    const std::optional<Rect> r = changed.rect();
    if (r) layer.markInk(*r);
    return commitFillTool(doc, r, nullptr);
}
