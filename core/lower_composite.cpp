/*
 * Composes a rectangle of the document by redoing only the pixels whose tracked density changed.
 * Each tile, made on first use, keeps the blend of the background and the passes below the current
 * layer, plus the densities last shown and a bit per pixel telling whether they are known.
 * compose() first checks that the cached source still holds, then refreshes the touched tiles:
 * copy the lower pixels, blend the remaining passes over them, record the densities. Without a
 * layer to track, it copies the lower pixels and blends the rest over the whole rectangle; cases
 * the tiles do not cover go to composeDisplay().
 */
#include "core/lower_composite.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/blend.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/lower_composite_runs.h"

namespace {

bool samePass(const BlendPass& a, const BlendPass& b)
{
    // Compares which plane is used, not its ink: ink written to a plane other than the tracked one
    // does not by itself refresh a stored tile.
    return a.plane == b.plane && a.colour == b.colour && a.opacity == b.opacity;
}

bool planeFits(const DensityPlane& plane, const Document& doc)
{
    return !plane.isEmpty() && plane.width == doc.width && plane.height == doc.height;
}

// The passes whose plane has the document's size (as in every compose), copied to out; their count.
int fittingPasses(const Document& doc, const BlendPass* passes, int count, BlendPass* out)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (planeFits(*passes[i].plane, doc)) out[n++] = passes[i];
    return n;
}

int64_t areaOf(const Rect& r)
{
    return r.isEmpty() ? 0 : int64_t(r.w) * r.h;
}

// Bits a .. b - 1 of a tile row (0 <= a <= b <= 64).
uint64_t bitsBetween(int32_t a, int32_t b)
{
    // A shift by 64 is undefined, so b = 64 has its own case. For a = 2, b = 5 the result is 31 &
    // ~3 = 28, bits 2 to 4.
    const uint64_t upToB = b >= 64 ? ~uint64_t(0) : (uint64_t(1) << b) - 1;
    return upToB & ~((uint64_t(1) << a) - 1);
}

// Bit i set where a[i] != b[i], for the first w (<= 64) bytes.
uint64_t differing(const uint8_t* a, const uint8_t* b, int32_t w)
{
    // A tile cut by the right edge is compared byte by byte, since loads of 16 could read past its
    // w bytes.
    if (w < 64) {
        uint64_t m = 0;
        for (int32_t i = 0; i < w; ++i) m |= uint64_t(a[i] != b[i]) << i;
        return m;
    }
    uint64_t same = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k));
        same |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)))) << (16 * k);
    }
    return ~same;
}

// Recomposited pixels are taken in aligned groups of this many: a few unchanged pixels more cost less
// than cutting the work into short runs. Recompositing an unchanged pixel gives it its bytes again.
constexpr int32_t kGroup = 8;
static_assert(kGroup == 8, "wholeGroups works on the bytes of a tile row's mask");

// Every byte of m that has a bit set becomes all ones.
uint64_t wholeGroups(uint64_t m)
{
    // Each shift folds a byte's upper bits onto its lower ones until bit 0 tells whether any was
    // set; the masks keep out bits of the next byte. 0x0400 folds to 0x0500, then 0x0100 * 0xff =
    // 0xff00.
    m |= (m >> 4) & 0x0f0f0f0f0f0f0f0full;
    m |= (m >> 2) & 0x3333333333333333ull;
    m |= (m >> 1) & 0x5555555555555555ull;
    return (m & 0x0101010101010101ull) * 0xffu;
}

// Calls fn(a, b) for every run of set bits a .. b - 1 of m, left to right.
template <typename Fn>
void forEachRun(uint64_t m, Fn&& fn)
{
    while (m) {
        const int32_t a = __builtin_ctzll(m);
        const uint64_t rest = ~(m >> a);
        // rest is 0 only when all 64 bits are set, and counting the trailing zeros of 0 is
        // undefined. For m = 0b0110, a = 1 and b = 3.
        const int32_t b = rest ? a + __builtin_ctzll(rest) : 64;
        fn(a, b);
        m &= ~bitsBetween(a, b);
    }
}

}  // namespace

// Parallel arrays as the blend function takes them, with the first count entries valid.
// passesWithInk() leaves rows unset: the caller points them at each row or run before blending.
struct LowerComposite::TilePasses {
    const DensityPlane* planes[MaxBlendPasses];
    const uint8_t* rows[MaxBlendPasses];
    uint32_t colours[MaxBlendPasses];
    int opacities[MaxBlendPasses];
    int count = 0;
};

void LowerComposite::drop()
{
    tiles_.clear();
    below_.clear();
    above_.clear();
    // A null doc_ makes the next sameSource() fail, and a null composite_ makes compose() set the
    // upper passes and the tracked layer anew.
    doc_ = nullptr;
    composite_ = nullptr;
    tracked_ = nullptr;
    held_ = 0;
}

bool LowerComposite::sameSource(const Document& doc, uint32_t background, const BlendPass* below,
                                int count) const
{
    return doc_ == &doc && current_ == doc.current && background_ == background && width_ == doc.width &&
           height_ == doc.height && size_t(count) == below_.size() &&
           std::equal(below_.begin(), below_.end(), below, samePass);
}

bool LowerComposite::sameAbove(const BlendPass* above, int count) const
{
    return size_t(count) == above_.size() && std::equal(above_.begin(), above_.end(), above, samePass);
}

void LowerComposite::adopt(const Document& doc, uint32_t background, const BlendPass* below, int count)
{
    drop();
    doc_ = &doc;
    current_ = doc.current;
    background_ = background;
    width_ = doc.width;
    height_ = doc.height;
    columns_ = (doc.width + kTile - 1) / kTile;
    below_.assign(below, below + count);
    tiles_.resize(size_t(columns_) * size_t((doc.height + kTile - 1) / kTile));
}

void LowerComposite::forgetShown()
{
    // Clears only the known bits; the lower pixels stay valid, as they do not depend on the upper
    // passes.
    for (const std::unique_ptr<Tile>& t : tiles_)
        if (t) std::fill(std::begin(t->known), std::end(t->known), uint64_t(0));
}

void LowerComposite::fillLower(Tile& t, int32_t column, int32_t row) const
{
    TilePasses p;
    passesWithInk(below_, column, row, p);
    const BlendRowsFn blend = blendRowsBest();
    const int32_t x0 = column * kTile, y0 = row * kTile;
    // Pixels of a tile beyond the picture's edge stay unset, so readers must keep within width_
    // and height_.
    const int32_t w = std::min(kTile, width_ - x0), y1 = std::min(height_, y0 + kTile);
    for (int32_t y = y0; y < y1; ++y) {
        uint32_t* out = t.lower + size_t(y - y0) * kTile;
        std::fill(out, out + w, background_);
        if (p.count == 0) continue;
        for (int i = 0; i < p.count; ++i) p.rows[i] = p.planes[i]->rowAt(y, x0);
        blend(out, p.rows, p.colours, p.opacities, p.count, w);
    }
}

LowerComposite::Tile* LowerComposite::tile(int32_t column, int32_t row)
{
    std::unique_ptr<Tile>& slot = tiles_[size_t(row) * size_t(columns_) + size_t(column)];
    if (slot) return slot.get();
    slot.reset(new (std::nothrow) Tile);
    if (!slot) return nullptr;
    ++held_;
    std::fill(std::begin(slot->shown), std::end(slot->shown), uint8_t(0));
    std::fill(std::begin(slot->known), std::end(slot->known), uint64_t(0));
    fillLower(*slot, column, row);
    return slot.get();
}

void LowerComposite::passesWithInk(const std::vector<BlendPass>& passes, int32_t column, int32_t row,
                                   TilePasses& out)
{
    out.count = 0;
    for (const BlendPass& b : passes)
        if (b.plane->occupancy().mayHoldInk(column, row)) {
            out.planes[out.count] = b.plane;
            out.colours[out.count] = b.colour;
            out.opacities[out.count] = b.opacity;
            ++out.count;
        }
}

void LowerComposite::copyLower(Image32& target, const Tile& t, int32_t column, int32_t row,
                               const Rect& rect) const
{
    for (int32_t y = rect.y; y < rect.bottom(); ++y) {
        const uint32_t* from = t.lower + size_t(y - row * kTile) * kTile + (rect.x - column * kTile);
        std::copy(from, from + rect.w, target.row(y) + rect.x);
    }
}

void LowerComposite::refreshTile(Image32& target, Tile& t, int32_t column, int32_t row, const Rect& rect)
{
    const int32_t x0 = column * kTile;
    const uint64_t columns = bitsBetween(rect.x - x0, rect.right() - x0);
    const uint64_t inside = bitsBetween(0, std::min(kTile, width_ - x0));
    const BlendRowsFn blend = blendShortRowsBest();
    TilePasses p;
    bool passesMade = false;
    const int32_t tileWidth = std::min(kTile, width_ - x0);
    // Read where the ink lies, so that a packed layer stays packed; a tile without ink reads as zeros.
    static constexpr uint8_t kNoInk[kTile] = {};
    const bool inked = tracked_->occupancy().mayHoldInk(column, row);
    for (int32_t y = rect.y; y < rect.bottom(); ++y) {
        const size_t at = size_t(y - row * kTile) * kTile;
        uint8_t* shown = t.shown + at;
        const uint8_t* density = inked ? tracked_->rowAt(y, x0) : kNoInk;
        uint64_t& known = t.known[y - row * kTile];
        // Unknown pixels count as changed even where the density matches; columns outside the
        // rectangle are left for a later call.
        const uint64_t changed = (differing(density, shown, tileWidth) | ~known) & columns;
        if (!changed) continue;
        if (!passesMade) {
            passesWithInk(above_, column, row, p);
            passesMade = true;
        }
        // A change at bit 10 alone redoes bits 8 to 15, or 8 to 11 in a tile 12 wide. This may
        // reach past rect but stays inside the picture.
        const uint64_t redo = wholeGroups(changed) & inside;
        known |= redo;
        uint32_t* out = target.row(y) + x0;
        forEachRun(redo, [&](int32_t a, int32_t b) {
            std::copy(t.lower + at + a, t.lower + at + b, out + a);
            for (int i = 0; i < p.count; ++i) p.rows[i] = p.planes[i]->rowAt(y, x0 + a);
            if (p.count > 0) blend(out + a, p.rows, p.colours, p.opacities, p.count, b - a);
            // shown must follow the pixels just written, or the next comparison would use
            // densities that are no longer on the image.
            std::memcpy(shown + a, density + a, size_t(b - a));
            blended_ += b - a;
        });
    }
}

void LowerComposite::compose(Document& doc, const Rect& rect, const DisplayParams& params)
{
    Image32& target = doc.composite;
    blended_ = 0;
    if (params.passes.collect || params.grid.shown || target.isEmpty() || target.width != doc.width ||
        target.height != doc.height) {
        // composeDisplay() writes the composite without the tiles recording it, so tiles kept here
        // could later skip pixels they no longer describe.
        drop();
        composeDisplay(doc, rect, params);
        blended_ = areaOf(rectClip(rect, target.width, target.height));
        return;
    }
    BlendPass passes[MaxBlendPasses];
    int below = 0;
    const int n = visibleLayerPasses(doc, passes, MaxBlendPasses, &below);
    // The tiles blend the planes directly, so only those of the document's size take part.
    BlendPass fitting[MaxBlendPasses];
    const int fitBelow = fittingPasses(doc, passes, below, fitting);
    if (!sameSource(doc, params.imageBkCol, fitting, fitBelow))
        adopt(doc, params.imageBkCol, fitting, fitBelow);
    // fitting is reused here, so the lower passes must have been compared and adopted before this
    // call.
    const int fitAbove = fittingPasses(doc, passes + below, n - below, fitting);
    const DensityPlane* tracked =
        doc.current && planeFits(doc.current->plane, doc) ? &doc.current->plane : nullptr;
    // Any of these changes makes the composite differ from what the tiles recorded, while their
    // lower pixels still hold.
    if (!sameAbove(fitting, fitAbove) || composite_ != target.pixels || tracked_ != tracked) {
        forgetShown();
        above_.assign(fitting, fitting + fitAbove);
        composite_ = target.pixels;
        tracked_ = tracked;
    }
    const Rect r = rectClip(rect, target.width, target.height);
    if (r.isEmpty()) return;
    const int32_t shift = TileOccupancy::TileShift;
    for (int32_t ty = r.y >> shift; ty <= (r.bottom() - 1) >> shift; ++ty)
        for (int32_t tx = r.x >> shift; tx <= (r.right() - 1) >> shift; ++tx) {
            Tile* t = tile(tx, ty);
            if (!t) {
                // Memory ran short: the whole rectangle is composed the plain way, overwriting the
                // tiles already done, and blended_ counts it afresh.
                drop();
                composeDisplay(doc, rect, params);
                blended_ = areaOf(r);
                return;
            }
            const Rect part = rectIntersect(r, Rect{tx * kTile, ty * kTile, kTile, kTile});
            if (tracked_)
                refreshTile(target, *t, tx, ty, part);
            else
                copyLower(target, *t, tx, ty, part);
        }
    if (!tracked_) {
        // The loop above left only lower pixels in r, so the remaining passes are blended once,
        // after its last tile.
        blendPasses(target, r, passes + below, n - below);
        blended_ = areaOf(r);
    }
}
