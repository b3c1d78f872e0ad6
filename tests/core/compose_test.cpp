/*
 * Checks the blending of density planes into pixels on three paths: single row kernels, the
 * on-screen composite, and the two flatten exports. The scalar row functions serve as the
 * definition; vector, multi-layer and whole-document results are compared with them byte for byte,
 * since display and export round differently. The fixture tests set up one small document, change
 * its layers directly and then rebuild, because the composite holds the new state only after a
 * compose call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/simd_kernels.h"
#include "core/blend.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/flatten_row.h"
#include "core/grid.h"
#include "core/image32.h"
#include "row_kernel_checks.h"

namespace {

// Writes the visible width of each row; any padding up to the plane's stride keeps its old bytes.
void fillPlane(DensityPlane& p, uint8_t v)
{
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) p.row(y)[x] = v;
}

// Rebuilds the whole composite and returns its top-left pixel. One pixel stands for the picture
// here because the callers fill their planes uniformly.
uint32_t compositeOf(Document& doc, uint32_t bk = 0x00ffffff)
{
    DisplayParams params;
    params.imageBkCol = bk;
    composeDisplayAll(doc, params);
    return doc.composite.pixelAt(0, 0);
}

TEST(DisplayBlend, ScalarBytesFollowTheFlooredDefinition)
{
    // Weight a = density * opacity >> 7, then each byte becomes p + floor((c - p) * a / 256). In
    // the last row a = 200 * 100 >> 7 = 156, so 0x10 moves toward 0x40 by floor(48 * 156 / 256) =
    // 29 and gives 0x2d. The top byte is blended like the others: 0x80 toward 0 drops by 78 to
    // 0x32.
    const RowCase cases[] = {
        {0x00ffffff, 0x000000, 255, 128, 0x00000000},  // black at full weight reaches black
        {0x00ffffff, 0x000000, 128, 128, 0x007f7f7f},  // 255 - ceil(255 * 128 / 256) = 127
        {0x00ffffff, 0x000000, 1, 64, 0x00ffffff},     // weight 0 leaves the pixel alone
        {0x00000000, 0xffffff, 255, 128, 0x00fefefe},  // a rising byte stops one short
        {0x00000000, 0xffffff, 255, 0, 0x00000000},    // opacity 0
        {0x80102030, 0x00405060, 200, 100, 0x322d3d4d},
    };
    expectRowCases(blendRowScalar, cases);
}

// Every (pixel byte, colour byte, density) triple at full opacity plus random rows at every opacity:
// the vector kernels (the multi-layer one too) give exactly the scalar bytes, also in the unaligned
// tails.
TEST(DisplayBlend, VectorKernelsMatchScalarExactly)
{
    // The AVX2 kernels join the list only when simdKernels() reports support, since running them
    // on a CPU without those instructions would abort the whole test run.
    std::vector<BlendRowFn> kernels = {blendRowSse2};
    if (simdKernels().avx2) kernels.push_back(blendRowAvx2);
    kernels.push_back(blendRowBest());
    // The multi-layer kernel with one layer.
    kernels.push_back([](uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity) {
        blendRowsBest()(dst, &density, &colour, &opacity, 1, count);
    });

    std::vector<uint8_t> dens(65536);
    std::vector<uint32_t> base(65536);
    // The low byte of i is the pixel byte and the high byte the density, so 65536 entries hold
    // each pair once. The other channels are shifted by 67, 134 and 201 so that swapped lanes show
    // up: i = 0x0102 gives density 1 and bytes 2, 69, 136, 203.
    for (int i = 0; i < 65536; ++i) {
        const uint32_t p = uint32_t(i & 255);
        dens[size_t(i)] = uint8_t(i >> 8);
        base[size_t(i)] = p | (((p + 67) & 255) << 8) | (((p + 134) & 255) << 16) | (((p + 201) & 255) << 24);
    }
    // Steps of 5 give the lowest channel 52 colour values, with both extremes 0 and 255 among
    // them.
    for (uint32_t c = 0; c < 256; c += 5) {
        const uint32_t colour = c | ((c ^ 0x55) << 8) | ((255 - c) << 16) | (((c * 7) & 255) << 24);
        std::vector<uint32_t> ref = base;
        blendRowScalar(ref.data(), dens.data(), 65536, colour, 128);
        for (BlendRowFn k : kernels) {
            std::vector<uint32_t> got = base;
            k(got.data(), dens.data(), 65536, colour, 128);
            ASSERT_EQ(got, ref) << "colour " << std::hex << colour;
        }
    }

    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        const int n = int(rng() % 80);
        // The offset of 0 to 3 elements shifts both pointers off vector alignment, and n may be 0
        // or shorter than one vector. Whole vectors are compared, so a write in front of the start
        // is noticed too.
        const int offset = int(rng() % 4);
        const int opacity = int(rng() % 129);
        const uint32_t colour = rng();
        std::vector<uint8_t> d(size_t(n + offset));
        std::vector<uint32_t> p(size_t(n + offset));
        for (auto& v : d) v = (rng() % 3 == 0) ? 0 : uint8_t(rng());
        for (auto& v : p) v = rng();
        std::vector<uint32_t> ref = p;
        blendRowScalar(ref.data() + offset, d.data() + offset, n, colour, opacity);
        for (BlendRowFn k : kernels) {
            std::vector<uint32_t> got = p;
            k(got.data() + offset, d.data() + offset, n, colour, opacity);
            ASSERT_EQ(got, ref) << "n " << n << " opacity " << opacity;
        }
    }
}

// Groups of layers blended into one row give the bytes of blending them one after another.
TEST(DisplayBlend, MultiLayerKernelsMatchLayerByLayer)
{
    // Each single blend floors its bytes before the next layer is applied. A grouped kernel has to
    // keep these intermediate roundings; combining the weights of several layers first would give
    // different bytes.
    std::vector<MultiLayerRowFn> kernels = {blendRowsScalarLoop, blendRowsBest()};
    if (simdKernels().avx2) kernels.push_back(blendRowsAvx2);
    expectMultiLayerRowsMatch(blendRowScalar, kernels, 11, 200);
}

class ComposeTest : public ::testing::Test {
protected:
    // create() with true supplies a first layer, black at opacity 128, which the tests reach
    // through doc.current.
    void SetUp() override { ASSERT_TRUE(doc.create(21, 13, true)); }
    Document doc;
};

TEST_F(ComposeTest, RedBelowBlueAboveOverWhite)
{
    doc.current->colour = 0xff0000;
    fillPlane(doc.current->plane, 255);
    ASSERT_TRUE(doc.newLayer(false, false));
    doc.current->colour = 0x0000ff;
    fillPlane(doc.current->plane, 255);

    // Red at weight 255 turns white into 0x00ff0000. Blue on top then takes red down to 0 but
    // raises blue only to floor(255 * 255 / 256) = 254, hence 0xfe; the export below divides by
    // 255 and reaches 0xff.
    EXPECT_EQ(compositeOf(doc), 0x000000feu);

    Image32 flat;
    ASSERT_TRUE(flatten(doc, flat, 0xffffff));
    EXPECT_EQ(flat.pixelAt(3, 4), 0xff0000ffu);

    Image32 alpha;
    int steps = 0;
    ASSERT_TRUE(flattenWithAlpha(doc, alpha, [&] { ++steps; }));
    EXPECT_EQ(alpha.pixelAt(20, 12), 0xff0000ffu);
    EXPECT_EQ(steps, 2);
}

TEST_F(ComposeTest, ExportFlattenUsesTruncatedDivisionBy255)
{
    // The two results part most visibly on falling bytes. With density 100 at full opacity a =
    // 100, and green goes from 60 toward 10: -50 * 100 / 256 = -19.5 floors to -20 and shows 0x28,
    // while -50 * 100 / 255 = -19.6 truncates to -19 and exports 0x29.
    struct Case {
        uint8_t density;
        int opacity;
        uint32_t colour, background, display, exported;
    } cases[] = {
        {255, 128, 0x000000, 0xffffff, 0x00000000, 0xff000000},
        {128, 128, 0x000000, 0xffffff, 0x007f7f7f, 0xff7f7f7f},
        {1, 64, 0x000000, 0xffffff, 0x00ffffff, 0xffffffff},
        {200, 0, 0x000000, 0xffffff, 0x00ffffff, 0xffffffff},
        // Rising bytes: display floor((c - p) a / 256), export trunc((c - p) a / 255); the layer
        // colour's top byte is not a colour byte and is ignored.
        {255, 128, 0xabffffff, 0x000000, 0x00fefefe, 0xffffffff},
        {100, 128, 0x00c80a50, 0x1e3c78, 0x00602868, 0xff602969},
        {77, 90, 0x0000ff00, 0x804020, 0x00656819, 0xff65681a},
    };
    for (const Case& c : cases) {
        fillPlane(doc.current->plane, c.density);
        doc.current->opacity = uint8_t(c.opacity);
        doc.current->colour = c.colour;
        EXPECT_EQ(compositeOf(doc, c.background), c.display) << int(c.density) << "/" << c.opacity;
        Image32 flat;
        ASSERT_TRUE(flatten(doc, flat, c.background));
        EXPECT_EQ(flat.pixelAt(0, 0), c.exported) << int(c.density) << "/" << c.opacity;
    }
}

TEST_F(ComposeTest, HiddenLayerChangesNothingButStillCountsAProgressStep)
{
    fillPlane(doc.current->plane, 255);
    doc.current->setVisible(false);
    EXPECT_EQ(compositeOf(doc, 0x00123456), 0x00123456u);
    Image32 flat, alpha;
    ASSERT_TRUE(flatten(doc, flat, 0x123456));
    EXPECT_EQ(flat.pixelAt(5, 5), 0xff123456u);
    int steps = 0;
    ASSERT_TRUE(flattenWithAlpha(doc, alpha, [&] { ++steps; }));
    EXPECT_EQ(steps, 1);
    // White with zero coverage is the starting value of the alpha export, so it remains where no
    // visible layer contributes.
    for (int32_t y = 0; y < alpha.height; ++y)
        for (int32_t x = 0; x < alpha.width; ++x) ASSERT_EQ(alpha.pixelAt(x, y), 0x00ffffffu);
}

TEST_F(ComposeTest, FlattenWithAlphaMixesCoverage)
{
    // Half-strength black: f = 128/255 over nothing gives the colour itself with coverage 128.
    fillPlane(doc.current->plane, 128);
    Image32 alpha;
    ASSERT_TRUE(flattenWithAlpha(doc, alpha, nullptr));
    EXPECT_EQ(alpha.pixelAt(1, 1), 0x80000000u);
    // A white half-strength layer above: h = f + g - fg, colour (p g' + c f) / h.
    ASSERT_TRUE(doc.newLayer(false, false));
    doc.current->colour = 0xffffff;
    fillPlane(doc.current->plane, 128);
    ASSERT_TRUE(flattenWithAlpha(doc, alpha, nullptr));
    // The lower layer is black, so its term drops out of the colour. Here h is about 0.752, which
    // gives c = 170 and s = 192, a pixel of 0xc0aaaaaa.
    const double f = 128 / 255.0, g = 128 / 255.0, h = f + g - f * g;
    const uint32_t c = uint32_t((255 * f) / h + 0.5), s = uint32_t(h * 255 + 0.5);
    EXPECT_EQ(alpha.pixelAt(1, 1), (s << 24) | (c << 16) | (c << 8) | c);
}

TEST_F(ComposeTest, PartialRebuildTouchesOnlyItsRectangleAndMatchesTheWhole)
{
    std::mt19937 rng(3);
    doc.current->colour = 0x336699;
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x) doc.current->plane.row(y)[x] = uint8_t(rng());
    ASSERT_TRUE(doc.newLayer(false, false));
    doc.current->colour = 0xcc0011;
    doc.current->opacity = 77;
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x) doc.current->plane.row(y)[x] = uint8_t(rng());

    DisplayParams params;
    params.grid = GridParams{true, 5, 4, 0x400040ff};
    composeDisplayAll(doc, params);
    std::vector<uint32_t> whole(doc.composite.pixels, doc.composite.pixels + doc.composite.pixelCount());

    // The marker value shows which pixels the partial rebuild wrote. The whole picture had to be
    // copied out beforehand because both calls compose into the same raster.
    doc.composite.fill(0xdeadbeef);
    const Rect r{3, 2, 9, 7};
    composeDisplay(doc, r, params);
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x) {
            // The copy is in storage order with the bottom row first, so picture row 0 starts at
            // index 12 * 21 = 252.
            const uint32_t expected =
                rectContains(r, x, y) ? whole[size_t((doc.height - 1 - y) * doc.width + x)] : 0xdeadbeef;
            ASSERT_EQ(doc.composite.pixelAt(x, y), expected) << x << "," << y;
        }
}

TEST(Grid, LinesOnMultiplesOnlyAndCrossingsTwice)
{
    Image32 img;
    ASSERT_TRUE(img.create(12, 10));
    img.fill(0x00ffffff);
    drawGrid(img, Rect{0, 0, 12, 10}, GridParams{true, 5, 4, 0x400040ff});
    // The weight is the colour's own top byte, 0x40. One pass turns white into 0x10bfcfff: green
    // falls by ceil(191 * 64 / 256) = 48, and the spare byte rises by 64 * 64 / 256 = 16.
    const uint32_t once = blendPixelConst(0x00ffffff, 0x400040ff, 0x40);
    const uint32_t twice = blendPixelConst(once, 0x400040ff, 0x40);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const bool row = y == 4 || y == 8, col = x == 5 || x == 10;
            const uint32_t expected = row && col ? twice : (row || col ? once : 0x00ffffff);
            ASSERT_EQ(img.pixelAt(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(once >> 24, 0x10u);  // the spare byte is pulled toward the density byte

    // A cell as large as the image draws nothing; a hidden grid draws nothing.
    img.fill(0x00ffffff);
    drawGrid(img, Rect{0, 0, 12, 10}, GridParams{true, 12, 10, 0x400040ff});
    drawGrid(img, Rect{0, 0, 12, 10}, GridParams{false, 5, 4, 0x400040ff});
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(img.pixelAt(x, y), 0x00ffffffu);
}

// The animation hook replaces the layer loop: the passes it returns are blended, nothing else.
TEST_F(ComposeTest, PassSourceReplacesTheLayerLoop)
{
    fillPlane(doc.current->plane, 255);  // black, would make the pixel black
    DisplayParams params;
    static const uint32_t tint = 0x400000ff;
    params.passes.context = &tint;
    params.passes.collect = [](const Document& d, const void* ctx, BlendPass* out, int cap) {
        const uint32_t c = *static_cast<const uint32_t*>(ctx);
        // The callback fills out and returns how many passes it wrote. The tint's top byte is used
        // as opacity, so 0x40 means half strength on the scale of 128.
        out[0] = BlendPass{&d.current->plane, c, int(c >> 24)};
        return 1;
    };
    composeDisplayAll(doc, params);
    // The weight is 255 * 64 >> 7 = 127, which takes white to 0x1f8080ff. Had the black layer been
    // blended at full weight, the pixel would be 0.
    uint32_t expected = 0x00ffffff;
    const uint8_t d = 255;
    blendRowScalar(&expected, &d, 1, tint, 0x40);
    EXPECT_EQ(doc.composite.pixelAt(7, 7), expected);
    EXPECT_NE(expected, 0u);
}

}  // namespace

// A document large enough to be cut into bands on the machine's threads gives the bytes of the
// row-by-row definitions.
TEST(ComposeBands, LargeDocumentMatchesRowByRowReference)
{
    Document doc;
    ASSERT_TRUE(doc.create(701, 1100, true));
    std::mt19937 rng(21);
    // Layer 2 gets opacity 0 and layer 4 is hidden, so both kinds of layer without effect lie
    // between inked ones.
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            ASSERT_TRUE(doc.newLayer(false, false));
        }
        Layer& layer = *doc.current;
        layer.colour = rng() & 0xffffff;
        layer.opacity = uint8_t(i == 2 ? 0 : 1 + rng() % 128);
        layer.setVisible(i != 4);
        // Strokes across empty paper, as in line art, with the odd full row.
        for (int32_t y = 0; y < layer.plane.height; ++y)
            for (int32_t x = 0; x < layer.plane.width; ++x)
                layer.plane.row(y)[x] = (y % 97 == i || (x + y * 3 + i) % 41 < 3) ? uint8_t(rng()) : 0;
    }
    DisplayParams params;
    params.imageBkCol = 0x00e0f0ff;
    composeDisplayAll(doc, params);
    Image32 flat, alpha;
    ASSERT_TRUE(flatten(doc, flat, 0x00e0f0ff));
    ASSERT_TRUE(flattenWithAlpha(doc, alpha, nullptr));

    std::vector<uint32_t> display(size_t(doc.width)), opaque(size_t(doc.width)), clear(size_t(doc.width));
    for (int32_t y = 0; y < doc.height; ++y) {
        std::fill(display.begin(), display.end(), 0x00e0f0ffu);
        std::fill(opaque.begin(), opaque.end(), 0xffe0f0ffu);
        std::fill(clear.begin(), clear.end(), 0x00ffffffu);
        // The reference applies one layer at a time from the bottom up, as blending depends on
        // order. Hidden layers must be skipped explicitly because the row functions know nothing
        // of visibility; opacity 0 needs no such test, its weight being 0.
        for (const auto& layer : doc.layers) {
            if (!layer->visible()) {
                continue;
            }
            const uint8_t* d = layer->plane.row(y);
            blendRowScalar(display.data(), d, doc.width, layer->colour, layer->opacity);
            flattenRowScalar(opaque.data(), d, doc.width, layer->colour, layer->opacity);
            flattenAlphaRowScalar(clear.data(), d, doc.width, layer->colour, layer->opacity);
        }
        ASSERT_TRUE(std::equal(display.begin(), display.end(), doc.composite.row(y))) << "display row " << y;
        ASSERT_TRUE(std::equal(opaque.begin(), opaque.end(), flat.row(y))) << "flatten row " << y;
        ASSERT_TRUE(std::equal(clear.begin(), clear.end(), alpha.row(y))) << "alpha row " << y;
    }
}
