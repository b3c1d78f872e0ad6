#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

#include "core/simd_kernels.h"
#include "core/blend.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/lower_composite.h"
#include "core/lower_composite_runs.h"
#include "row_kernel_checks.h"

namespace {

// 200 x 150: the last tile column is 8 pixels wide, the last tile row 22 high.
constexpr int32_t kW = 200, kH = 150;

// Random ink inside r (clipped), marked as written.
void inkRect(DensityPlane& p, Rect r, std::mt19937& rng)
{
    r = rectClip(r, p.width, p.height);
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint8_t* row = p.span(y, r.x, r.w);
        for (int32_t x = 0; x < r.w; ++x) row[x] = uint8_t(rng() % 3 == 0 ? 0 : rng());
    }
}

// Seven layers, bottom first: different colours and opacities (one 0), layer 3 hidden, ink in a few
// scattered tiles of each so that tiles without ink in some layers exist.
struct LayeredDoc {
    Document doc;
    std::mt19937 rng{23};
    DisplayParams params;

    LayeredDoc()
    {
        params.imageBkCol = 0x00f0e8d0u;
        if (!doc.create(kW, kH, true)) return;
        for (int i = 1; i < 7; ++i) doc.newLayer(false, false);
        const int opacities[7] = {128, 40, 0, 90, 128, 1, 70};
        for (int i = 0; i < 7; ++i) {
            Layer& l = *doc.layers[size_t(i)];
            l.colour = 0x00302010u * uint32_t(i + 1) ^ 0x00a05070u;
            l.opacity = uint8_t(opacities[i]);
            for (int k = 0; k < 4; ++k)
                inkRect(l.plane, Rect{int32_t(rng() % kW), int32_t(rng() % kH), 50, 40}, rng);
        }
        doc.layers[3]->setVisible(false);
        composeDisplayAll(doc, params);
    }
    void makeCurrent(int bottomIndex) { doc.current = doc.layers[size_t(bottomIndex)].get(); }
    // The composite as the uncached compose of rect (default: all) makes it, left in doc.composite.
    std::vector<uint32_t> reference(const Rect& rect = Rect{0, 0, kW, kH})
    {
        composeDisplay(doc, rect, params);
        return pixels();
    }
    std::vector<uint32_t> pixels() const
    {
        return std::vector<uint32_t>(doc.composite.pixels, doc.composite.pixels + doc.composite.pixelCount());
    }
};

// Sample rectangles of a stroke: inside one tile, across tile corners, over the short edge tiles,
// partly outside the image and repeated over tiles already kept.
const Rect kStroke[] = {{10, 10, 30, 30},   {50, 40, 40, 50},  {120, 60, 70, 70}, {185, 125, 40, 40},
                        {-20, 100, 60, 60}, {60, -10, 20, 30}, {30, 30, 100, 90}, {190, 0, 10, 150}};

TEST(LowerComposite, StrokeSamplesMatchTheFullComposeWithTheCurrentLayerAnywhere)
{
    // Bottom, the hidden layer, a middle one, top.
    for (int current : {0, 3, 4, 6}) {
        SCOPED_TRACE(current);
        LayeredDoc d;
        d.makeCurrent(current);
        LowerComposite cache;
        for (const Rect& r : kStroke) {
            SCOPED_TRACE(r.x);
            inkRect(d.doc.current->plane, r, d.rng);
            cache.compose(d.doc, r, d.params);
            const std::vector<uint32_t> cached = d.pixels();
            ASSERT_EQ(cached, d.reference());
            // Made only as samples reach them: the first sample lies in one tile.
            if (&r == &kStroke[0]) {
                EXPECT_EQ(cache.tilesHeld(), 1);
            }
        }
    }
}

// Anything but the current layer's pixels changing between two samples: neither the kept tiles nor
// the remembered densities are used, and the whole rectangle is blended again.
TEST(LowerComposite, ChangedLowerLayersPaperOrCurrentLayerAreNotServedFromKeptTiles)
{
    const std::vector<std::function<void(LayeredDoc&)>> changes = {
        [](LayeredDoc& d) { d.doc.layers[1]->opacity = 100; },
        [](LayeredDoc& d) { d.doc.layers[0]->setVisible(false); },
        [](LayeredDoc& d) { d.doc.layers[3]->setVisible(true); },
        [](LayeredDoc& d) { d.doc.layers[1]->colour = 0x000000ffu; },
        [](LayeredDoc& d) { std::swap(d.doc.layers[0], d.doc.layers[1]); },
        [](LayeredDoc& d) { d.params.imageBkCol = 0x00000000u; },
        [](LayeredDoc& d) { d.makeCurrent(1); },
        // From the current layer up.
        [](LayeredDoc& d) { d.doc.layers[6]->opacity = 20; },
        [](LayeredDoc& d) { d.doc.layers[5]->colour = 0x00ff00ffu; },
        [](LayeredDoc& d) { d.doc.layers[6]->setVisible(false); },
        [](LayeredDoc& d) { d.doc.layers[4]->opacity = 30; },
        [](LayeredDoc& d) { d.doc.layers[4]->setVisible(false); },
        [](LayeredDoc& d) { std::swap(d.doc.layers[5], d.doc.layers[6]); },
        [](LayeredDoc& d) { ASSERT_TRUE(d.doc.composite.create(kW, kH)); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        LayeredDoc d;
        d.makeCurrent(4);
        LowerComposite cache;
        const Rect r{0, 0, kW, kH};
        cache.compose(d.doc, r, d.params);
        changes[i](d);
        cache.compose(d.doc, r, d.params);
        EXPECT_EQ(cache.pixelsBlended(), int64_t(kW) * kH);
        const std::vector<uint32_t> cached = d.pixels();
        EXPECT_EQ(cached, d.reference());
    }
}

TEST(LowerComposite, DropForgetsLowerPixelsChangedInPlace)
{
    LayeredDoc d;
    d.makeCurrent(5);
    LowerComposite cache;
    const Rect r{0, 0, kW, kH};
    cache.compose(d.doc, r, d.params);
    inkRect(d.doc.layers[0]->plane, r, d.rng);  // an undo or a tool on another layer
    cache.drop();
    EXPECT_EQ(cache.tilesHeld(), 0);
    cache.compose(d.doc, r, d.params);
    const std::vector<uint32_t> cached = d.pixels();
    EXPECT_EQ(cached, d.reference());
}

int twoPasses(const Document& doc, const void*, BlendPass* out, int)
{
    out[0] = BlendPass{&doc.layers[0]->plane, 0x00ff0000u, 128};
    out[1] = BlendPass{&doc.layers[5]->plane, 0x000000ffu, 64};
    return 2;
}

// Animation edit mode and the grid take the full compose and keep nothing.
TEST(LowerComposite, PassSourcesAndTheGridFallBackToTheFullCompose)
{
    const std::vector<std::function<void(DisplayParams&)>> modes = {
        [](DisplayParams& p) { p.passes.collect = twoPasses; },
        [](DisplayParams& p) {
            p.grid.shown = true;
            p.grid.cellWidth = 16;
            p.grid.cellHeight = 16;
        },
    };
    for (size_t i = 0; i < modes.size(); ++i) {
        SCOPED_TRACE(i);
        LayeredDoc d;
        d.makeCurrent(4);
        LowerComposite cache;
        cache.compose(d.doc, Rect{10, 10, 100, 100}, d.params);  // tiles kept in plain mode
        modes[i](d.params);
        const Rect r{20, 20, 120, 90};
        inkRect(d.doc.current->plane, r, d.rng);
        cache.compose(d.doc, r, d.params);
        EXPECT_EQ(cache.tilesHeld(), 0);
        const std::vector<uint32_t> cached = d.pixels();
        EXPECT_EQ(cached, d.reference(r));
    }
}

// Between samples only some pixels of the current layer change; a sample blends just the groups of
// eight pixels around them, and the rest of its rectangle keeps what the composite shows.
TEST(LowerComposite, SamplesBlendOnlyTheGroupsWhoseCurrentDensityChanged)
{
    LayeredDoc d;
    d.makeCurrent(4);
    DensityPlane& current = d.doc.current->plane;
    LowerComposite cache;
    const Rect all{0, 0, kW, kH};
    cache.compose(d.doc, all, d.params);
    EXPECT_EQ(cache.pixelsBlended(), int64_t(kW) * kH);  // nothing known yet
    cache.compose(d.doc, all, d.params);
    EXPECT_EQ(cache.pixelsBlended(), 0);
    struct Change {
        std::vector<std::array<int32_t, 2>> pixels;
        Rect rect;
        int64_t blended;
    };
    const Change changes[] = {
        {{{70, 33}}, all, 8},
        {{{64, 10}, {71, 10}}, Rect{60, 5, 20, 20}, 8},   // both ends of one group
        {{{63, 10}, {64, 10}}, Rect{60, 5, 20, 20}, 16},  // across a tile edge
        {{{199, 149}}, Rect{150, 100, 100, 100}, 8},      // the short corner tile
        {{{5, 5}, {6, 6}, {7, 7}, {120, 7}}, Rect{0, 0, 130, 8}, 3 * 8 + 8},
        {{{40, 40}}, Rect{0, 0, 30, 30}, 0},  // outside the rectangle: later
        {{{40, 40}}, Rect{35, 35, 10, 10}, 8},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.pixels[0][0]);
        for (const auto& p : c.pixels) current.setPixel(p[0], p[1], uint8_t(current.at(p[0], p[1]) + 77));
        cache.compose(d.doc, c.rect, d.params);
        EXPECT_EQ(cache.pixelsBlended(), c.blended);
        if (c.blended == 0) continue;
        const std::vector<uint32_t> cached = d.pixels();
        ASSERT_EQ(cached, d.reference());
    }
}

TEST(LowerComposite, ShortRunKernelGivesTheBytesOfTheLayerByLayerBlend)
{
    std::vector<MultiLayerRowFn> kernels = {blendShortRowsBest()};
    if (simdKernels().avx2) kernels.push_back(blendShortRowsAvx2);
    expectMultiLayerRowsMatch(blendRowScalar, kernels, 29, 400);
}

}  // namespace
