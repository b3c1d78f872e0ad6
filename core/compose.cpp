#include "core/compose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/blend.h"
#include "core/document.h"
#include "core/image32.h"

namespace {

bool planeFits(const DensityPlane& plane, int32_t w, int32_t h)
{
    return !plane.isEmpty() && plane.width == w && plane.height == h;
}

// Replaces every pixel of out that the layer covers by blend(pixel, a), where a (1..255) is the
// layer's density at that pixel scaled by its opacity. The layer's plane has out's size.
template <typename Blend>
void blendLayer(const Layer& layer, Image32& out, Blend blend)
{
    const int o = std::min<int>(layer.opacity, LayerOpacityMax);
    layer.plane.occupancy().forEachMarkedRun(Rect{0, 0, out.width, out.height}, [&](const Rect& run) {
        for (int32_t y = run.y; y < run.bottom(); ++y) {
            const uint8_t* d = layer.plane.row(y);
            uint32_t* p = out.row(y);
            for (int32_t x = run.x; x < run.right(); ++x) {
                const int a = (int(d[x]) * o) >> 7;
                if (a != 0) p[x] = blend(p[x], a);
            }
        }
    });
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

// The passes taking part in one span of the composite.
struct SpanPasses {
    const DensityPlane* planes[MaxBlendPasses];
    const uint8_t* rows[MaxBlendPasses];
    uint32_t colours[MaxBlendPasses];
    int opacities[MaxBlendPasses];
    int count = 0;
};

// Row by row through the passes over r, so that the composite row stays in cache while every plane
// is read once. fill: the row span is first set to background.
void blendSpan(Image32& target, const Rect& r, bool fill, uint32_t background, BlendRowsFn blend,
               SpanPasses& s)
{
    // Narrow rectangles: every plane row starts on a page of its own, where the hardware prefetcher
    // has to start over; asking for the next rows now hides that latency behind this row's work.
    const bool prefetch = r.w <= 1024;
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint32_t* row = target.row(y) + r.x;
        if (fill) std::fill(row, row + r.w, background);
        if (s.count == 0) continue;
        for (int i = 0; i < s.count; ++i) {
            s.rows[i] = s.planes[i]->row(y) + r.x;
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
    // Spans are cut at groups of four tiles (256 pixels): finer cuts cost more in per-row overhead
    // than the empty parts they skip save. The bytes do not depend on the cut.
    const int32_t shift = TileOccupancy::TileShift, groupShift = shift + 2;
    const int32_t g0 = r.x >> groupShift;
    const int32_t groups = ((r.right() - 1) >> groupShift) - g0 + 1;
    std::vector<PassSet> sets(static_cast<size_t>(groups));
    SpanPasses span;
    for (int32_t t = r.y >> shift; t <= (r.bottom() - 1) >> shift; ++t) {
        for (int32_t g = 0; g < groups; ++g) {
            PassSet& set = sets[size_t(g)];
            set.fill(0);
            const int32_t first = std::max((g0 + g) << 2, r.x >> shift);
            const int32_t last = std::min(((g0 + g) << 2) + 3, (r.right() - 1) >> shift);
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
            int32_t b = a + 1;
            while (b < groups && sets[size_t(b)] == sets[size_t(a)]) ++b;
            span.count = 0;
            for (int i = 0; i < n; ++i)
                if ((sets[size_t(a)][size_t(i >> 6)] >> (i & 63)) & 1) {
                    span.planes[span.count] = valid[i].plane;
                    span.colours[span.count] = valid[i].colour;
                    span.opacities[span.count] = valid[i].opacity;
                    ++span.count;
                }
            const int32_t x0 = std::max(r.x, (g0 + a) << groupShift);
            const int32_t x1 = std::min(r.right(), (g0 + b) << groupShift);
            blendSpan(target, Rect{x0, y0, x1 - x0, y1 - y0}, fill, background, blend, span);
            a = b;
        }
    }
}

}  // namespace

void composePasses(Image32& target, const Rect& rect, uint32_t background, const BlendPass* passes, int count)
{
    runPasses(target, rect, true, background, passes, count);
}

void blendPasses(Image32& target, const Rect& rect, const BlendPass* passes, int count)
{
    runPasses(target, rect, false, 0, passes, count);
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

bool flatten(const Document& doc, Image32& image, uint32_t imageBkCol)
{
    Image32 out;
    if (!out.create(doc.width, doc.height)) return false;
    out.fill(imageBkCol | 0xff000000u);
    for (const auto& layer : doc.layers) {
        if (!layer->visible() || layer->opacity == 0 || !planeFits(layer->plane, doc.width, doc.height))
            continue;
        const int cb = int(layer->colour & 255u), cg = int((layer->colour >> 8) & 255u),
                  cr = int((layer->colour >> 16) & 255u);
        blendLayer(*layer, out, [&](uint32_t v, int a) {
            int b = int(v & 255u), g = int((v >> 8) & 255u), r = int((v >> 16) & 255u);
            b += (cb - b) * a / 255;
            g += (cg - g) * a / 255;
            r += (cr - r) * a / 255;
            return 0xff000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
        });
    }
    image.swap(out);
    return true;
}

bool flattenWithAlpha(const Document& doc, Image32& image, const std::function<void()>& progressStep)
{
    Image32 out;
    if (!out.create(doc.width, doc.height)) return false;
    out.fill(0x00ffffffu);
    for (const auto& layer : doc.layers) {
        if (layer->visible() && planeFits(layer->plane, doc.width, doc.height)) {
            const double cb = double(layer->colour & 255u), cg = double((layer->colour >> 8) & 255u),
                         cr = double((layer->colour >> 16) & 255u);
            blendLayer(*layer, out, [&](uint32_t v, int a) {
                const double f = a / 255.0;
                const double g = double(v >> 24) / 255.0;
                const double h = f + g - f * g;
                const double g2 = g * (1.0 - f);
                auto mix = [&](double pc, double c) {
                    return uint32_t(std::trunc((pc * g2 + c * f) / h + 0.5));
                };
                const uint32_t b = mix(double(v & 255u), cb);
                const uint32_t gg = mix(double((v >> 8) & 255u), cg);
                const uint32_t r = mix(double((v >> 16) & 255u), cr);
                const uint32_t s = uint32_t(std::trunc(h * 255.0 + 0.5));
                return (s << 24) | (r << 16) | (gg << 8) | b;
            });
        }
        if (progressStep) progressStep();
    }
    image.swap(out);
    return true;
}
