#include "core/compose.h"

#include <algorithm>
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

int visibleLayerPasses(const Document& doc, BlendPass* out, int capacity)
{
    int n = 0;
    for (const auto& layer : doc.layers) {
        if (n >= capacity) break;
        if (!layer->visible() || layer->opacity == 0) continue;
        // The spare byte of a layer colour is 0 by definition.
        out[n++] = BlendPass{&layer->plane, layer->colour & 0x00ffffffu,
                             std::min<int>(layer->opacity, LayerOpacityMax)};
    }
    return n;
}

namespace {

// Row by row through all passes, so that the composite row stays in cache while every plane is read
// once. fill: the row span is first set to background.
void runPasses(Image32& target, const Rect& rect, bool fill, uint32_t background, const BlendPass* passes,
               int count)
{
    if (target.isEmpty()) return;
    const Rect r = rectClip(rect, target.width, target.height);
    if (r.isEmpty()) return;
    // Only passes whose plane covers the image take part; opacity is kept inside 0..128 so that the
    // weight never exceeds 255.
    BlendPass valid[MaxBlendPasses];
    int n = 0;
    for (int i = 0; i < count && n < MaxBlendPasses; ++i) {
        if (passes[i].plane && planeFits(*passes[i].plane, target.width, target.height) &&
            passes[i].opacity > 0) {
            valid[n] = passes[i];
            valid[n].opacity = std::min(valid[n].opacity, LayerOpacityMax);
            ++n;
        }
    }
    const BlendRowsFn blend = blendRowsBest();
    const uint8_t* rows[MaxBlendPasses];
    uint32_t colours[MaxBlendPasses];
    int opacities[MaxBlendPasses];
    for (int i = 0; i < n; ++i) {
        colours[i] = valid[i].colour;
        opacities[i] = valid[i].opacity;
    }
    // Narrow rectangles: every plane row starts on a page of its own, where the hardware prefetcher
    // has to start over; asking for the next rows now hides that latency behind this row's work.
    const bool prefetch = r.w <= 1024;
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint32_t* row = target.row(y) + r.x;
        if (fill) std::fill(row, row + r.w, background);
        for (int i = 0; i < n; ++i) {
            rows[i] = valid[i].plane->row(y) + r.x;
            if (prefetch && y + 1 < r.bottom())
                for (int32_t k = 0; k < r.w; k += 64)
                    __builtin_prefetch(rows[i] + valid[i].plane->stride + k);
        }
        blend(row, rows, colours, opacities, n, r.w);
    }
}

}  // namespace

namespace {

// runPasses in bands of rows on the machine's threads when the work is large enough.
void runPassesInBands(Image32& target, const Rect& rect, bool fill, uint32_t background,
                      const BlendPass* passes, int count)
{
    if (target.isEmpty()) return;
    forEachBand(rectClip(rect, target.width, target.height), int64_t(count) + 1,
                [&](const Rect& band) { runPasses(target, band, fill, background, passes, count); });
}

}  // namespace

void composePasses(Image32& target, const Rect& rect, uint32_t background, const BlendPass* passes, int count)
{
    runPassesInBands(target, rect, true, background, passes, count);
}

void blendPasses(Image32& target, const Rect& rect, const BlendPass* passes, int count)
{
    runPassesInBands(target, rect, false, 0, passes, count);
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

// The layers one flatten blends (visible, with opacity, with a plane of the document's size), as
// the arrays of a multi-layer row kernel.
struct FlattenLayers {
    std::vector<const DensityPlane*> planes;
    std::vector<uint32_t> colours;
    std::vector<int> opacities;
};

FlattenLayers flattenLayers(const Document& doc)
{
    FlattenLayers out;
    for (const auto& layer : doc.layers)
        if (layer->visible() && layer->opacity != 0 && planeFits(layer->plane, doc.width, doc.height)) {
            out.planes.push_back(&layer->plane);
            out.colours.push_back(layer->colour);
            out.opacities.push_back(std::min<int>(layer->opacity, LayerOpacityMax));
        }
    return out;
}

// Rows of band, each first set to background and then flattened with every layer in order, so that
// the row stays in cache while the planes are read once.
void flattenBand(Image32& out, const Rect& band, uint32_t background, const FlattenLayers& layers)
{
    const FlattenRowsFn kernel = flattenRowsBest();
    const int n = int(layers.planes.size());
    std::vector<const uint8_t*> rows(layers.planes.size());
    for (int32_t y = band.y; y < band.bottom(); ++y) {
        uint32_t* row = out.row(y);
        std::fill(row, row + out.width, background);
        for (int i = 0; i < n; ++i) rows[size_t(i)] = layers.planes[size_t(i)]->row(y);
        kernel(row, rows.data(), layers.colours.data(), layers.opacities.data(), n, out.width);
    }
}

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
    const FlattenLayers layers = flattenLayers(doc);
    forEachBand(Rect{0, 0, image.width, image.height}, int64_t(layers.planes.size()) + 1,
                [&](const Rect& band) { flattenBand(image, band, imageBkCol | 0xff000000u, layers); });
    return true;
}

bool flattenWithAlpha(const Document& doc, Image32& image, const std::function<void()>& progressStep)
{
    if (!imageForDocument(doc, image)) return false;
    const FlattenRowFn kernel = flattenAlphaRowBest();
    const Rect whole{0, 0, image.width, image.height};
    forEachBand(whole, 1, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y)
            std::fill(image.row(y), image.row(y) + image.width, 0x00ffffffu);
    });
    // Layer by layer, so that the progress steps come as the layers are done.
    for (const auto& layer : doc.layers) {
        if (layer->visible() && planeFits(layer->plane, doc.width, doc.height)) {
            const DensityPlane& plane = layer->plane;
            const int o = std::min<int>(layer->opacity, LayerOpacityMax);
            forEachBand(whole, 4, [&](const Rect& band) {
                for (int32_t y = band.y; y < band.bottom(); ++y)
                    kernel(image.row(y), plane.row(y), image.width, layer->colour, o);
            });
        }
        if (progressStep) progressStep();
    }
    return true;
}
