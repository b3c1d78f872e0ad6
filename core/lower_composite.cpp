#include "core/lower_composite.h"

#include <algorithm>
#include <new>

#include "core/blend.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/tile_occupancy.h"

namespace {

constexpr int32_t kTile = TileOccupancy::TileSize;

bool samePass(const BlendPass& a, const BlendPass& b)
{
    return a.plane == b.plane && a.colour == b.colour && a.opacity == b.opacity;
}

}  // namespace

void LowerComposite::drop()
{
    tiles_.clear();
    below_.clear();
    doc_ = nullptr;
    held_ = 0;
}

bool LowerComposite::sameSource(const Document& doc, uint32_t background, const BlendPass* below,
                                int count) const
{
    return doc_ == &doc && current_ == doc.current && background_ == background && width_ == doc.width &&
           height_ == doc.height && size_t(count) == below_.size() &&
           std::equal(below_.begin(), below_.end(), below, samePass);
}

const uint32_t* LowerComposite::tile(int32_t column, int32_t row)
{
    std::unique_ptr<uint32_t[]>& slot = tiles_[size_t(row) * size_t(columns_) + size_t(column)];
    if (slot) return slot.get();
    slot.reset(new (std::nothrow) uint32_t[size_t(kTile) * kTile]);
    if (!slot) return nullptr;
    ++held_;
    // The lower passes that may hold ink here; one without ink leaves every pixel as it is.
    const uint8_t* rows[MaxBlendPasses];
    const DensityPlane* planes[MaxBlendPasses];
    uint32_t colours[MaxBlendPasses];
    int opacities[MaxBlendPasses];
    int n = 0;
    for (const BlendPass& p : below_)
        if (p.plane->occupancy().mayHoldInk(column, row)) {
            planes[n] = p.plane;
            colours[n] = p.colour;
            opacities[n] = p.opacity;
            ++n;
        }
    const BlendRowsFn blend = blendRowsBest();
    const int32_t x0 = column * kTile, y0 = row * kTile;
    const int32_t w = std::min(kTile, width_ - x0), y1 = std::min(height_, y0 + kTile);
    for (int32_t y = y0; y < y1; ++y) {
        uint32_t* out = slot.get() + size_t(y - y0) * kTile;
        std::fill(out, out + w, background_);
        if (n == 0) continue;
        for (int i = 0; i < n; ++i) rows[i] = planes[i]->row(y) + x0;
        blend(out, rows, colours, opacities, n, w);
    }
    return slot.get();
}

void LowerComposite::compose(Document& doc, const Rect& rect, const DisplayParams& params)
{
    Image32& target = doc.composite;
    if (params.passes.collect || params.grid.shown || target.isEmpty() || target.width != doc.width ||
        target.height != doc.height) {
        drop();
        composeDisplay(doc, rect, params);
        return;
    }
    BlendPass passes[MaxBlendPasses];
    int below = 0;
    const int n = visibleLayerPasses(doc, passes, MaxBlendPasses, &below);
    // The tiles blend the lower planes directly, so only those of the document's size take part
    // (as in every compose).
    BlendPass fitting[MaxBlendPasses];
    int fit = 0;
    for (int i = 0; i < below; ++i) {
        const DensityPlane* plane = passes[i].plane;
        if (!plane->isEmpty() && plane->width == doc.width && plane->height == doc.height)
            fitting[fit++] = passes[i];
    }
    if (!sameSource(doc, params.imageBkCol, fitting, fit)) {
        drop();
        doc_ = &doc;
        current_ = doc.current;
        background_ = params.imageBkCol;
        width_ = doc.width;
        height_ = doc.height;
        columns_ = (doc.width + kTile - 1) / kTile;
        below_.assign(fitting, fitting + fit);
        tiles_.resize(size_t(columns_) * size_t((doc.height + kTile - 1) / kTile));
    }
    const Rect r = rectClip(rect, target.width, target.height);
    if (r.isEmpty()) return;
    const int32_t shift = TileOccupancy::TileShift;
    for (int32_t ty = r.y >> shift; ty <= (r.bottom() - 1) >> shift; ++ty)
        for (int32_t tx = r.x >> shift; tx <= (r.right() - 1) >> shift; ++tx) {
            const uint32_t* cached = tile(tx, ty);
            if (!cached) {
                drop();
                composeDisplay(doc, rect, params);
                return;
            }
            const int32_t x0 = std::max(r.x, tx * kTile), x1 = std::min(r.right(), (tx + 1) * kTile);
            const int32_t y0 = std::max(r.y, ty * kTile), y1 = std::min(r.bottom(), (ty + 1) * kTile);
            for (int32_t y = y0; y < y1; ++y) {
                const uint32_t* from = cached + size_t(y - ty * kTile) * kTile + (x0 - tx * kTile);
                std::copy(from, from + (x1 - x0), target.row(y) + x0);
            }
        }
    blendPasses(target, r, passes + below, n - below);
}
