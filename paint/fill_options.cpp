/*
 * Runs the fill tool when other layers or closed gaps shape the boundary, and passes plain cases
 * to fillTool. Otherwise the current layer is copied into doc.strokePlane, filled in place, and
 * its changed rectangle goes to commitFillTool, which records the old pixels from that same plane.
 * The copy must therefore precede the first write and stay untouched until the commit. layerUnion
 * supplies the densities of several layers, either as the ink boundary or as the barrier of the
 * erase fill.
 */
#include "paint/fill_options.h"

#include <algorithm>

#include "core/plane_kernels.h"
#include "paint/fill.h"
#include "paint/segment.h"
#include "paint/span_flood.h"

namespace {

bool sameSize(const DensityPlane& a, const DensityPlane& b)
{
    return a.width == b.width && a.height == b.height && !a.isEmpty() && !b.isEmpty();
}

// The ink fill on a boundary other than the layer itself. K is the layer before the fill (the undo
// source); a failed fill gives the layer back from it.
std::optional<Rect> inkOnBoundary(Document& doc, int x, int y, int density, const FillOptions& options)
{
    DensityPlane& layer = doc.current->plane;
    DensityPlane referred;
    if (options.referVisible && !layerUnion(doc, referred)) return std::nullopt;
    // strokePlane already holds the copy of the layer, so the boundary stays fixed while fillInk
    // writes into the layer.
    const DensityPlane& base = options.referVisible ? referred : doc.strokePlane;
    if (base.at(x, y) != 0) return std::nullopt;  // on a line of a visible layer
    DensityPlane closed;
    const DensityPlane* boundary = &base;
    if (options.gap > 0) {
        switch (gapClosedBoundary(base, x, y, options.gap, closed)) {
            case GapBoundary::Ready:
                boundary = &closed;
                break;
            // The boundary stays base, so the click still fills, just without gap closing.
            case GapBoundary::SeedInGap:
                break;
            case GapBoundary::Refused:
                return std::nullopt;
        }
    }
    const std::optional<Rect> r = fillInk(layer, x, y, density, doc.backupPlane, *boundary);
    // fillInk was given a boundary as K, not the layer's old pixels, so only strokePlane can put
    // the layer back.
    if (!r) layer.copyFrom(doc.strokePlane);
    return r;
}

}  // namespace

bool layerUnion(const Document& doc, DensityPlane& out, const Layer* except)
{
    if (!doc.current || doc.current->plane.isEmpty()) return false;
    const DensityPlane& first = doc.current->plane;
    if (!out.create(first.width, first.height)) return false;
    if (doc.current == except)
        out.clear();
    else
        out.copyFrom(first);
    for (const auto& layer : doc.layers) {
        if (layer.get() == doc.current || layer.get() == except || !layer->visible()) continue;
        // Rows are merged by out's width and height, so a layer of another size cannot take part.
        if (!sameSize(layer->plane, out)) continue;
        // Rows without ink are only read: most layers of a drawing are mostly empty.
        const size_t w = size_t(out.width);
        for (int32_t y = 0; y < out.height; ++y) {
            const uint8_t* src = layer->plane.row(y);
            const size_t first = findNonZero(src, w);
            // Merging starts at the first inked byte: with w = 1000 and first = 700 only the last
            // 300 bytes are combined.
            if (first < w) unionBytes(out.row(y) + first, src + first, w - first);
        }
    }
    return true;
}

std::optional<Rect> fillEraseBounded(DensityPlane& L, int x, int y, const DensityPlane& others)
{
    if (!sameSize(L, others) || !L.contains(x, y)) return std::nullopt;
    // A cleared pixel reads 0 and is no longer open, so the plane itself marks what the flood has
    // visited. A density of 127 on the other layers lets it pass, 128 stops it.
    auto open = [&](int32_t px, int32_t py) {
        return L.at(px, py) != 0 && others.at(px, py) < kReferenceLineCore;
    };
    if (!open(x, y)) return std::nullopt;
    int32_t left = x, right = x, top = y, bottom = y;
    const bool ok = floodSpans(L.width, L.height, x, y, open, [&](int32_t x0, int32_t x1, int32_t py) {
        std::fill(L.row(py) + x0, L.row(py) + x1 + 1, uint8_t(0));
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
    });
    (void)ok;  // what was cleared before memory ran short is reported and recorded all the same
    // The edges are inclusive: left 3 and right 7 give a width of 5.
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

std::optional<Rect> fillToolWith(Document& doc, double x, double y, bool eraser, int density,
                                 const FillOptions& options, PaintObserver* observer)
{
    // Gap closing has no effect on erasing, so an eraser that does not refer to other layers is
    // the plain case whatever the gap.
    if (options.plain() || (eraser && !options.referVisible))
        return fillTool(doc, x, y, eraser, density, observer);
    if (!doc.current) return std::nullopt;
    DensityPlane& layer = doc.current->plane;
    if (!sameSize(layer, doc.strokePlane) || !sameSize(layer, doc.backupPlane)) return std::nullopt;
    const int ix = truncCoord(x), iy = truncCoord(y);
    if (!layer.contains(ix, iy)) return std::nullopt;
    doc.strokePlane.copyFrom(layer);
    std::optional<Rect> r;
    if (eraser) {
        DensityPlane others;
        if (!layerUnion(doc, others, doc.current)) return std::nullopt;
        r = fillEraseBounded(layer, ix, iy, others);
    } else {
        r = inkOnBoundary(doc, ix, iy, std::clamp(density, 1, 255), options);
    }
    return commitFillTool(doc, r, observer);
}
