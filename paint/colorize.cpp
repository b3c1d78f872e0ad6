/*
 * Turns hint strokes over line art into one density plane per hint layer. prepareColorize checks
 * the chosen layers, unites the line layers into one plane and sorts the hints bottom up;
 * colorizePlanes then copies the lines to a padded grid, closes gaps, labels the strokes, floods
 * the labels, climbs the line edges in two passes and writes the planes. Throughout, label i + 1
 * stands for hint i and 0 for no hint. The document is changed in applyColorize alone, which needs
 * the same layer choice that prepareColorize was given. Progress is reported between the steps,
 * and a false answer cancels.
 */
#include "paint/colorize.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/document.h"
#include "core/layer_memory.h"
#include "core/plane_kernels.h"
#include "core/thread_pool.h"
#include "paint/flat_climb.h"
#include "paint/ink_closing.h"

namespace {

constexpr int kHintInkPercent = 2;  // layers inked on fewer pixels than this are hints by default

// The progress of the steps, in thousandths.
constexpr int kAfterLines = 40, kAfterGaps = 120, kAfterHints = 150, kAfterFlood = 800, kAfterClimb = 950;

// An empty callback counts as "go on"; a callback that returns false asks for a cancel.
bool report(const ColorizeProgress& progress, int permille)
{
    return !progress || progress(permille);
}

// Empty planes match nothing, not even each other, so a pass here also means there are pixels to
// read.
bool sameSize(const DensityPlane& a, const DensityPlane& b)
{
    return a.width == b.width && a.height == b.height && !a.isEmpty() && !b.isEmpty();
}

Rect wholeOf(const DensityPlane& p)
{
    return Rect{0, 0, p.width, p.height};
}

// The occupancy is kept per tile, so false lets a row be skipped, while true still leaves the
// bytes to be looked at.
bool rowMayHoldInk(const DensityPlane& p, int32_t y)
{
    return p.occupancy().rowMayHoldInk(y >> TileOccupancy::TileShift);
}

// Hint i labels its ink i + 1; later hints over earlier ones.
void labelHints(const std::vector<const DensityPlane*>& hints, PaddedGrid& labels)
{
    forEachBand(Rect{0, 0, labels.width, labels.height}, int64_t(hints.size()), [&](const Rect& band) {
        // Each band runs through the hints in ascending order, so the outcome of an overlap does
        // not depend on the threads: a pixel under hints 0 and 2 is first labelled 1, then 3, and
        // stays 3.
        for (size_t i = 0; i < hints.size(); ++i) {
            const DensityPlane& h = *hints[i];
            const uint8_t label = uint8_t(i + 1);
            for (int32_t y = band.y; y < band.bottom(); ++y) {
                if (!rowMayHoldInk(h, y)) continue;
                const uint8_t* s = h.row(y);
                uint8_t* l = labels.row(y);
                for (int32_t x = 0; x < h.width; ++x)
                    if (s[x]) l[x] = label;
            }
        }
    });
}

// Flat i gets 255 where either pass gave label i + 1. The planes are fresh; each band writes its own
// rows and the tiles it inked are marked afterwards.
bool writeFlats(const PaddedGrid& rows, const PaddedGrid& columns, size_t count,
                std::vector<DensityPlane>& flats)
{
    const int32_t w = rows.width, h = rows.height;
    flats.clear();
    flats.resize(count);
    std::vector<uint8_t*> bases(count);
    for (size_t i = 0; i < count; ++i) {
        if (!flats[i].create(w, h)) return false;
        bases[i] = flats[i].rawData();
    }
    // The planes are all created with the same size, so the stride of the first serves for each of
    // them.
    const int32_t stride = flats.empty() ? 0 : flats[0].stride;
    const int32_t tileRows = (h + TileOccupancy::TileSize - 1) / TileOccupancy::TileSize;
    // One byte per flag rather than a packed bit, so that threads setting different entries never
    // write to the same memory.
    std::vector<uint8_t> inked(size_t(tileRows) * count, 0);  // per tile row and flat
    forEachBand(Rect{0, 0, w, h}, 1, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y)
            for (const PaddedGrid* pass : {&rows, &columns}) {
                // Both passes are written, so a pixel where they disagree goes into two flats:
                // label 1 in rows and 2 in columns gives 255 in flats 0 and 1.
                const uint8_t* o = pass->row(y);
                for (int32_t x = 0; x < w;) {
                    const uint8_t k = o[x];
                    // Equal labels are gathered into a run and filled at once. In the row 0 0 3 3
                    // 3 0 the second run has s = 2 and ends at x = 5, so three bytes of flat 2 are
                    // set.
                    const int32_t s = x;
                    while (x < w && o[x] == k) ++x;
                    // Tested after x has passed the run, so skipping it still moves the loop
                    // forward. Label 0 has no flat, and a label above count would index past
                    // bases.
                    if (k == 0 || size_t(k) > count) continue;
                    std::memset(bases[k - 1] + ptrdiff_t(y) * stride + s, 255, size_t(x - s));
                    inked[size_t(y >> TileOccupancy::TileShift) * count + k - 1] = 1;
                }
            }
    });
    for (int32_t t = 0; t < tileRows; ++t)
        for (size_t i = 0; i < count; ++i)
            if (inked[size_t(t) * count + i]) {
                const int32_t y0 = t * TileOccupancy::TileSize;
                // The mark spans the full width however short the runs were; the last tile row is
                // cut to the picture's height.
                flats[i].markInk(Rect{0, y0, w, std::min(TileOccupancy::TileSize, h - y0)});
            }
    for (DensityPlane& f : flats) f.trimMarks();
    return true;
}

// True when fewer than kHintInkPercent % of the plane's pixels hold ink; any tells whether one does.
bool inkedOnFewPixels(const DensityPlane& p, bool& any)
{
    const size_t w = size_t(p.width);
    size_t inked = 0;
    for (int32_t y = 0; y < p.height; ++y) {
        if (!rowMayHoldInk(p, y)) continue;
        const uint8_t* r = p.row(y);
        for (size_t x = findNonZero(r, w); x < w; ++x) inked += r[x] != 0;
    }
    any = inked > 0;
    // Multiplied out to stay in whole numbers: at 1000 x 1000 pixels, 19999 inked give 1999900 <
    // 2000000 and count as few, 20000 do not. A blank plane passes too, which is why any is
    // returned separately.
    return inked * 100 < size_t(kHintInkPercent) * w * size_t(p.height);
}

}  // namespace

ColorizeStatus colorizePlanes(const DensityPlane& lines, const std::vector<const DensityPlane*>& hints,
                              const ColorizeOptions& options, std::vector<DensityPlane>& flats,
                              const ColorizeProgress& progress)
{
    if (lines.isEmpty() || hints.empty() || hints.size() > kMaxHints) return ColorizeStatus::BadInput;
    // The flood keeps pixels as 32-bit indices of the padded grids.
    if (uint64_t(lines.width + 2) * uint64_t(lines.height + 2) > UINT32_MAX) return ColorizeStatus::BadInput;
    for (const DensityPlane* h : hints)
        if (!h || !sameSize(*h, lines)) return ColorizeStatus::BadInput;
    const int32_t w = lines.width, h = lines.height;
    PaddedGrid ink, cost, labels, work;
    if (!ink.create(w, h)) return ColorizeStatus::OutOfMemory;
    forEachBand(wholeOf(lines), 1, [&](const Rect& band) {
        // Rows are copied without asking the occupancy, because prepareColorize writes its union
        // through a raw pointer and marks no ink for it.
        for (int32_t y = band.y; y < band.bottom(); ++y) std::memcpy(ink.row(y), lines.row(y), size_t(w));
    });
    if (!report(progress, kAfterLines)) return ColorizeStatus::Cancelled;
    const int gap = std::clamp(options.gap, 0, kMaxColorizeGap);
    if (!closeInkGaps(ink, gap, kClosedGapCost, cost)) return ColorizeStatus::OutOfMemory;
    if (!report(progress, kAfterGaps)) return ColorizeStatus::Cancelled;
    if (!labels.create(w, h)) return ColorizeStatus::OutOfMemory;
    labelHints(hints, labels);
    if (!report(progress, kAfterHints)) return ColorizeStatus::Cancelled;

    HintFloodSetup setup;
    // The setup borrows ink and cost by address, so both must stay alive until the flood returns;
    // cost is emptied after that.
    setup.lines = &ink;
    setup.cost = &cost;
    setup.hints = int(hints.size());
    setup.borderIsNone = options.borderIsNone;
    setup.progressFrom = kAfterHints;
    setup.progressTo = kAfterFlood;
    // The labels grid carries the strokes into the flood and is what the climb reads afterwards.
    switch (floodHints(setup, labels, work, progress)) {
        case FloodResult::Done:
            break;
        case FloodResult::Cancelled:
            return ColorizeStatus::Cancelled;
        case FloodResult::OutOfMemory:
            return ColorizeStatus::OutOfMemory;
    }
    if (!report(progress, kAfterFlood)) return ColorizeStatus::Cancelled;
    cost = PaddedGrid{};  // the climb's work grids take the place of the cost and the regions
    work = PaddedGrid{};
    PaddedGrid rows, columns;
    if (!climbFlats(ink, labels, 255, rows, columns)) return ColorizeStatus::OutOfMemory;
    if (!report(progress, kAfterClimb)) return ColorizeStatus::Cancelled;
    if (!writeFlats(rows, columns, hints.size(), flats)) {
        // Some planes may already exist when a later one fails, so the partial set is dropped.
        flats.clear();
        return ColorizeStatus::OutOfMemory;
    }
    // A cancel at this last report comes when flats is already filled, so callers must go by the
    // status and not by the contents of flats.
    return report(progress, 1000) ? ColorizeStatus::Done : ColorizeStatus::Cancelled;
}

ColorizeLayers defaultColorizeLayers(const Document& doc)
{
    ColorizeLayers out;
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer* l = doc.layerAt(i);
        if (!l->visible() || l->plane.isEmpty()) continue;
        bool any = false;
        const bool few = inkedOnFewPixels(l->plane, any);
        // A blank layer would otherwise count as inked on few pixels and become a hint.
        if (!any) continue;
        (few ? out.hints : out.lines).push_back(i);
    }
    return out;
}

ColorizeStatus prepareColorize(const Document& doc, const ColorizeLayers& layers, const ColorizeOptions& options,
                               std::vector<DensityPlane>& flats, const ColorizeProgress& progress)
{
    if (layers.lines.empty() || layers.hints.empty() || doc.layers.empty()) return ColorizeStatus::BadInput;
    std::vector<uint8_t> used(size_t(doc.layerCount()), 0);
    for (const std::vector<int>* list : {&layers.lines, &layers.hints})
        for (int i : *list) {
            // The range test must come before the look-up in used. The flags span both lists, so
            // an index repeated within one list is refused as well.
            if (i < 0 || i >= doc.layerCount() || used[size_t(i)]) return ColorizeStatus::BadInput;
            used[size_t(i)] = 1;
            // lines[0] is the first index visited, so it has passed the range test before it
            // serves as the reference. It is compared with itself too, which refuses an empty
            // first layer.
            if (!sameSize(doc.layerAt(i)->plane, doc.layerAt(layers.lines[0])->plane))
                return ColorizeStatus::BadInput;
        }
    const DensityPlane& first = doc.layerAt(layers.lines[0])->plane;
    DensityPlane lines;
    if (!lines.create(first.width, first.height)) return ColorizeStatus::OutOfMemory;
    lines.expectDense();
    uint8_t* base = lines.rawData();
    forEachBand(wholeOf(lines), int64_t(layers.lines.size()), [&](const Rect& band) {
        const size_t w = size_t(lines.width);
        // Each band unites all line layers within its own rows, so no two threads write the same
        // row of the union.
        for (int i : layers.lines) {
            const DensityPlane& p = doc.layerAt(i)->plane;
            for (int32_t y = band.y; y < band.bottom(); ++y) {
                if (!rowMayHoldInk(p, y)) continue;
                const uint8_t* src = p.row(y);
                const size_t from = findNonZero(src, w);
                if (from < w) unionBytes(base + ptrdiff_t(y) * lines.stride + from, src + from, w - from);
            }
        }
    });
    // The lower hint goes first, so that an upper hint lies over it.
    std::vector<size_t> order(layers.hints.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Indices count from the top, so the largest is the lowest layer. Hints {1, 4, 2} give order
    // {1, 2, 0}: layers 4, 2, 1 get labels 1, 2, 3, and layer 1 wins where they overlap.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return layers.hints[a] > layers.hints[b]; });
    std::vector<const DensityPlane*> hints;
    for (size_t k : order) hints.push_back(&doc.layerAt(layers.hints[k])->plane);
    std::vector<DensityPlane> bottomUp;
    const ColorizeStatus s = colorizePlanes(lines, hints, options, bottomUp, progress);
    if (s != ColorizeStatus::Done) return s;
    // The caller's flats are left alone until the work has succeeded.
    flats.clear();
    flats.resize(order.size());
    // Undoes the sorting: with order {1, 2, 0} the first result, that of layer 4, returns to
    // position 1, where layers.hints names it.
    for (size_t k = 0; k < order.size(); ++k) flats[order[k]].swap(bottomUp[k]);
    return ColorizeStatus::Done;
}

void applyColorize(Document& doc, const ColorizeLayers& layers, std::vector<DensityPlane>& flats)
{
    if (flats.size() != layers.hints.size()) return;
    // Must come before the swaps, while the hint layers still hold their strokes.
    doc.history.recordWholeDocument(doc);
    for (size_t k = 0; k < flats.size(); ++k) {
        DensityPlane& plane = doc.layerAt(layers.hints[k])->plane;
        plane.swap(flats[k]);
        tidyLayerMemory(plane);  // written whole: packed or given huge pages as its ink asks
    }
    doc.notify(RefreshCanvas | RefreshLayerWindow);
}

ColorizeStatus colorizeDocument(Document& doc, const ColorizeLayers& layers, const ColorizeOptions& options,
                                const ColorizeProgress& progress)
{
    std::vector<DensityPlane> flats;
    // All steps that can fail or be cancelled run here, before the document is touched.
    const ColorizeStatus s = prepareColorize(doc, layers, options, flats, progress);
    if (s == ColorizeStatus::Done) applyColorize(doc, layers, flats);
    return s;
}
