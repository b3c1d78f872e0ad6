#include "core/compose.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/blend.h"
#include "core/flatten_row.h"
#include "core/thread_pool.h"
#include "core/document.h"
#include "core/image32.h"

namespace {

bool planeFits(const DensityPlane& plane, int32_t w, int32_t h)
{
    return !plane.isEmpty() && plane.width == w && plane.height == h;
}

}  // namespace

int visibleLayerPasses(const Document& doc, BlendPass* out, int capacity, int* belowCurrent)
{
    int n = 0;
    if (belowCurrent) *belowCurrent = 0;
    for (const auto& layer : doc.layers) {
        if (n >= capacity) break;
        if (belowCurrent && layer.get() == doc.current) *belowCurrent = n;
        if (!layer->visible() || layer->opacity == 0) continue;
        // The spare byte of a layer colour is 0 by definition.
        out[n++] = BlendPass{&layer->plane, layer->colour & 0x00ffffffu,
                             std::min<int>(layer->opacity, LayerOpacityMax)};
    }
    return n;
}

namespace {

// The passes taking part in one span of the composite.
struct SpanPasses {
    const DensityPlane* planes[MaxBlendPasses];
    const uint8_t* rows[MaxBlendPasses];
    uint32_t colours[MaxBlendPasses];
    int opacities[MaxBlendPasses];
    int count = 0;
    bool packed = false;  // a plane keeps its ink packed: the span lies in one block
};

// Row by row through the passes over r, so that the composite row stays in cache while every plane
// is read once. fill: the row span is first set to background.
void blendSpan(Image32& target, const Rect& r, bool fill, uint32_t background, BlendRowsFn blend,
               SpanPasses& s)
{
    // Narrow rectangles: every plane row starts on a page of its own, where the hardware prefetcher
    // has to start over; asking for the next rows now hides that latency behind this row's work.
    const bool prefetch = r.w <= 1024 && !s.packed;
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint32_t* row = target.row(y) + r.x;
        if (fill) std::fill(row, row + r.w, background);
        if (s.count == 0) continue;
        for (int i = 0; i < s.count; ++i) {
            s.rows[i] = s.planes[i]->rowAt(y, r.x);
            if (prefetch && y + 1 < r.bottom())
                for (int32_t k = 0; k < r.w; k += 64) __builtin_prefetch(s.rows[i] + s.planes[i]->stride + k);
        }
        blend(row, s.rows, s.colours, s.opacities, s.count, r.w);
    }
}

// Which passes may hold ink in one tile, one bit per pass.
using PassSet = std::array<uint64_t, MaxBlendPasses / 64>;

// The passes over rect of target. fill: rect is first set to background. Tile row by tile row; inside
// one, each run of tile columns where the same passes may hold ink is blended with just those (a
// pass without ink leaves every pixel as it is).
void runPasses(Image32& target, const Rect& rect, bool fill, uint32_t background, const BlendPass* passes,
               int count, BlendRowsFn blend)
{
    if (target.isEmpty()) return;
    const Rect r = rectClip(rect, target.width, target.height);
    if (r.isEmpty()) return;
    // Only passes whose plane covers the image take part; opacity is kept inside 0..128 so that the
    // weight never exceeds 255.
    BlendPass valid[MaxBlendPasses];
    bool packed[MaxBlendPasses];
    int n = 0;
    for (int i = 0; i < count && n < MaxBlendPasses; ++i) {
        if (passes[i].plane && planeFits(*passes[i].plane, target.width, target.height) &&
            passes[i].opacity > 0) {
            valid[n] = passes[i];
            valid[n].opacity = std::min(valid[n].opacity, LayerOpacityMax);
            packed[n] = !valid[n].plane->rowsInPlace();
            ++n;
        }
    }
    // Spans are cut where a plane's pieces may end (groups of four tiles, 256 pixels), so that each is
    // read through one pointer per plane: finer cuts cost more in per-row overhead than the empty
    // parts they skip save. The bytes do not depend on the cut.
    constexpr int32_t shift = TileOccupancy::TileShift, groupShift = DensityPlane::PieceShift;
    constexpr int32_t tilesPerGroup = 1 << (groupShift - shift);
    const int32_t g0 = r.x >> groupShift;
    const int32_t groups = ((r.right() - 1) >> groupShift) - g0 + 1;
    std::vector<PassSet> sets(static_cast<size_t>(groups));
    SpanPasses span;
    for (int32_t t = r.y >> shift; t <= (r.bottom() - 1) >> shift; ++t) {
        for (int32_t g = 0; g < groups; ++g) {
            PassSet& set = sets[size_t(g)];
            set.fill(0);
            const int32_t first = std::max((g0 + g) * tilesPerGroup, r.x >> shift);
            const int32_t last = std::min((g0 + g + 1) * tilesPerGroup - 1, (r.right() - 1) >> shift);
            for (int i = 0; i < n; ++i) {
                const TileOccupancy& tiles = valid[i].plane->occupancy();
                for (int32_t c = first; c <= last; ++c)
                    if (tiles.mayHoldInk(c, t)) {
                        set[size_t(i >> 6)] |= uint64_t(1) << (i & 63);
                        break;
                    }
            }
        }
        const int32_t y0 = std::max(r.y, t << shift), y1 = std::min(r.bottom(), (t + 1) << shift);
        for (int32_t a = 0; a < groups;) {
            span.count = 0;
            span.packed = false;
            for (int i = 0; i < n; ++i)
                if ((sets[size_t(a)][size_t(i >> 6)] >> (i & 63)) & 1) {
                    span.packed = span.packed || packed[i];
                    span.planes[span.count] = valid[i].plane;
                    span.colours[span.count] = valid[i].colour;
                    span.opacities[span.count] = valid[i].opacity;
                    ++span.count;
                }
            // A packed plane keeps each group's rows apart: its spans end at the group.
            int32_t b = a + 1;
            while (!span.packed && b < groups && sets[size_t(b)] == sets[size_t(a)]) ++b;
            const int32_t x0 = std::max(r.x, (g0 + a) << groupShift);
            const int32_t x1 = std::min(r.right(), (g0 + b) << groupShift);
            blendSpan(target, Rect{x0, y0, x1 - x0, y1 - y0}, fill, background, blend, span);
            a = b;
        }
    }
}

}  // namespace

namespace {

// runPasses in bands of rows on the machine's threads when the work is large enough.
void runPassesInBands(Image32& target, const Rect& rect, bool fill, uint32_t background,
                      const BlendPass* passes, int count, BlendRowsFn blend)
{
    if (target.isEmpty()) return;
    forEachBand(rectClip(rect, target.width, target.height), int64_t(count) + 1,
                [&](const Rect& band) { runPasses(target, band, fill, background, passes, count, blend); });
}

}  // namespace

void composePasses(Image32& target, const Rect& rect, uint32_t background, const BlendPass* passes, int count)
{
    runPassesInBands(target, rect, true, background, passes, count, blendRowsBest());
}

void blendPasses(Image32& target, const Rect& rect, const BlendPass* passes, int count)
{
    runPassesInBands(target, rect, false, 0, passes, count, blendRowsBest());
}

void composeDisplay(Document& doc, const Rect& rect, const DisplayParams& params)
{
    Image32& target = doc.composite;
    if (target.isEmpty() || target.width != doc.width || target.height != doc.height) return;
    BlendPass passes[MaxBlendPasses];
    int n;
    if (params.passes.collect)
        n = std::clamp(params.passes.collect(doc, params.passes.context, passes, MaxBlendPasses), 0,
                       MaxBlendPasses);
    else
        n = visibleLayerPasses(doc, passes, MaxBlendPasses);
    composePasses(target, rect, params.imageBkCol, passes, n);
    drawGrid(target, rect, params.grid);
}

void composeDisplayAll(Document& doc, const DisplayParams& params)
{
    composeDisplay(doc, Rect{0, 0, doc.width, doc.height}, params);
}

namespace {

// The layers one flatten blends (visible, with opacity, with a plane of the document's size), bottom
// first, as passes with the layer colour as it is.
std::vector<BlendPass> flattenPasses(const Document& doc)
{
    std::vector<BlendPass> out;
    for (const auto& layer : doc.layers)
        if (layer->visible() && layer->opacity != 0 && planeFits(layer->plane, doc.width, doc.height))
            out.push_back(
                BlendPass{&layer->plane, layer->colour, std::min<int>(layer->opacity, LayerOpacityMax)});
    return out;
}

// Bands per thread of the pool in one slice of the flatten with transparency.
constexpr int32_t kProgressSliceBands = 2;

// An image of the document's size: the one given when it has that size already (its pixels are all
// written), otherwise a new one; false, leaving image as it was, when that cannot be created.
bool imageForDocument(const Document& doc, Image32& image)
{
    if (!image.isEmpty() && image.width == doc.width && image.height == doc.height) return true;
    Image32 fresh;
    if (!fresh.create(doc.width, doc.height)) return false;
    image.swap(fresh);
    return true;
}

}  // namespace

bool flatten(const Document& doc, Image32& image, uint32_t imageBkCol)
{
    if (!imageForDocument(doc, image)) return false;
    const std::vector<BlendPass> passes = flattenPasses(doc);
    runPassesInBands(image, Rect{0, 0, image.width, image.height}, true, imageBkCol | 0xff000000u,
                     passes.data(), int(passes.size()), flattenRowsBest());
    return true;
}

bool flattenWithAlpha(const Document& doc, Image32& image, const std::function<void()>& progressStep)
{
    if (!imageForDocument(doc, image)) return false;
    const std::vector<BlendPass> passes = flattenPasses(doc);
    // All layers in one pass per span, in slices of rows so that the progress steps (one per layer)
    // come as the work goes; a slice still gives every thread of the pool bands of its own.
    const int steps = int(doc.layers.size());
    const int32_t sliceRows = kProgressSliceBands * machinePool().threads() * BandAlignRows;
    int done = 0;
    for (int32_t y = 0; y < image.height; y += sliceRows) {
        const int32_t rows = std::min(sliceRows, image.height - y);
        runPassesInBands(image, Rect{0, y, image.width, rows}, true, 0x00ffffffu, passes.data(),
                         int(passes.size()), flattenAlphaRowsBest());
        const int due = int(int64_t(steps) * (y + rows) / image.height);
        for (; done < due; ++done)
            if (progressStep) progressStep();
    }
    for (; done < steps; ++done)
        if (progressStep) progressStep();
    return true;
}
