#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/simd_kernels.h"
#include "core/blend.h"
#include "core/flatten_row.h"
#include "row_kernel_checks.h"

namespace {

struct Kernels {
    FlattenRowFn reference;
    std::vector<FlattenRowFn> vector;
};

Kernels opaqueKernels()
{
    Kernels k{flattenRowScalar, {flattenRowSse2, flattenRowBest()}};
    if (simdKernels().avx2) k.vector.push_back(flattenRowAvx2);
    return k;
}

Kernels alphaKernels()
{
    Kernels k{flattenAlphaRowScalar, {flattenAlphaRowSse2, flattenAlphaRowBest()}};
    if (simdKernels().avx2) k.vector.push_back(flattenAlphaRowAvx2);
    return k;
}

// One row of 65536 pixels: the weight (density at opacity 128) in the high byte of the index, the
// colour bytes from the low byte, so that every (pixel byte, weight) pair occurs in each channel.
void fullRow(std::vector<uint8_t>& dens, std::vector<uint32_t>& pixels, uint32_t spare)
{
    dens.resize(65536);
    pixels.resize(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        const uint32_t p = i & 255;
        dens[i] = uint8_t(i >> 8);
        pixels[i] = p | (((p + 67) & 255) << 8) | (((p + 134) & 255) << 16) | (spare << 24);
    }
}

void expectSameRows(const Kernels& k, const std::vector<uint32_t>& base, const std::vector<uint8_t>& dens,
                    int offset, int count, uint32_t colour, int opacity)
{
    std::vector<uint32_t> ref = base;
    k.reference(ref.data() + offset, dens.data() + offset, count, colour, opacity);
    for (FlattenRowFn fn : k.vector) {
        std::vector<uint32_t> got = base;
        fn(got.data() + offset, dens.data() + offset, count, colour, opacity);
        ASSERT_EQ(got, ref) << std::hex << "colour " << colour << std::dec << " opacity " << opacity
                            << " count " << count;
    }
}

// Short rows at every opacity, starting anywhere, with runs without ink: the tails and the skips.
void expectSameOnRandomRows(const Kernels& k, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 400; ++round) {
        const int n = int(rng() % 90);
        const int offset = int(rng() % 4);
        std::vector<uint8_t> d(size_t(n + offset));
        std::vector<uint32_t> p(size_t(n + offset));
        const bool sparse = rng() % 2 == 0;
        for (auto& v : d) v = (sparse && rng() % 4 != 0) ? 0 : uint8_t(rng());
        for (auto& v : p) v = rng();
        expectSameRows(k, p, d, offset, n, rng(), int(rng() % 129));
    }
}

TEST(FlattenRow, ScalarFollowsTheTruncatedDivision)
{
    const RowCase cases[] = {
        {0xffffffff, 0x000000, 255, 128, 0xff000000},    // full weight reaches the colour
        {0xffffffff, 0x000000, 128, 128, 0xff7f7f7f},    // 255 - trunc(255 * 128 / 255)
        {0xff000000, 0xffffff, 1, 128, 0xff010101},      // a rising byte moves by trunc(255 / 255)
        {0xff0000fe, 0x000001, 1, 128, 0xff0000fe},      // trunc(-253 / 255) = 0: no change, not -1
        {0x12345678, 0xab000000, 255, 128, 0x12000000},  // the spare bytes of both are left alone
        {0xff804020, 0x00804020, 77, 0, 0xff804020},
    };
    expectRowCases(flattenRowScalar, cases);
}

// Every (pixel byte, colour byte, weight) triple in each channel, then random rows.
TEST(FlattenRow, VectorKernelsMatchScalarOverEveryValue)
{
    const Kernels k = opaqueKernels();
    std::vector<uint8_t> dens;
    std::vector<uint32_t> base;
    fullRow(dens, base, 0xff);
    for (uint32_t c = 0; c < 256; ++c)
        expectSameRows(k, base, dens, 0, 65536, c | ((c ^ 0x55) << 8) | ((255 - c) << 16) | (c << 24), 128);
    expectSameOnRandomRows(k, 3);
}

// Every (weight, coverage) pair with every pixel byte, against colours that vary with the coverage,
// then random rows.
TEST(FlattenRow, AlphaVectorKernelsMatchScalarOverEveryWeightAndCoverage)
{
    const Kernels k = alphaKernels();
    std::vector<uint8_t> dens;
    std::vector<uint32_t> base;
    for (uint32_t g = 0; g < 256; ++g) {
        fullRow(dens, base, g);
        expectSameRows(k, base, dens, 0, 65536, ((g * 29) & 255) | ((255 - g) << 8) | ((g ^ 0xa5) << 16),
                       128);
    }
    expectSameOnRandomRows(k, 5);
}

TEST(FlattenRow, AlphaScalarMixesCoverage)
{
    // Over nothing the colour itself with the layer's coverage; a layer over full coverage keeps it.
    uint32_t px[2] = {0x00ffffff, 0xff0000ff};
    const uint8_t d[2] = {128, 255};
    flattenAlphaRowScalar(px, d, 2, 0x204060, 128);
    EXPECT_EQ(px[0], 0x80204060u);
    EXPECT_EQ(px[1], 0xff204060u);
}

}  // namespace

namespace {

// Groups of layers flattened into one row give the bytes of flattening them one after another.
TEST(FlattenRow, MultiLayerKernelsMatchLayerByLayer)
{
    std::vector<MultiLayerRowFn> kernels = {flattenRowsSse2Loop, flattenRowsBest()};
    if (simdKernels().avx2) kernels.push_back(flattenRowsAvx2);
    expectMultiLayerRowsMatch(flattenRowScalar, kernels, 13, 300);
}

}  // namespace

namespace {

std::vector<MultiLayerRowFn> alphaMultiLayerKernels()
{
    std::vector<MultiLayerRowFn> kernels = {flattenAlphaRowsSse2Loop, flattenAlphaRowsBest()};
    if (flattenAlphaRowsAvx2Available()) kernels.push_back(flattenAlphaRowsAvx2);
    return kernels;
}

// The multi-layer flatten with transparency gives the bytes of the single-layer definition applied
// layer after layer: on random stacks, and for one layer over every (pixel byte, weight) pair at
// every coverage, against colours that vary with the coverage, at two opacities; and a stack deeper
// than the kernels take in one go.
TEST(FlattenRow, AlphaMultiLayerKernelsMatchLayerByLayer)
{
    expectMultiLayerRowsMatch(flattenAlphaRowScalar, alphaMultiLayerKernels(), 17, 300);
    {
        constexpr int kLayers = 150, kWidth = 83;
        std::mt19937 rng(19);
        std::vector<std::vector<uint8_t>> dens(kLayers, std::vector<uint8_t>(kWidth));
        std::vector<const uint8_t*> rows;
        std::vector<uint32_t> colours;
        std::vector<int> opacities;
        for (auto& d : dens) {
            for (auto& v : d) v = rng() % 3 ? uint8_t(rng()) : 0;
            rows.push_back(d.data());
            colours.push_back(rng());
            opacities.push_back(int(rng() % 129));
        }
        std::vector<uint32_t> ref(kWidth, 0x00ffffffu);
        for (int j = 0; j < kLayers; ++j)
            flattenAlphaRowScalar(ref.data(), rows[size_t(j)], kWidth, colours[size_t(j)],
                                  opacities[size_t(j)]);
        for (MultiLayerRowFn k : alphaMultiLayerKernels()) {
            std::vector<uint32_t> got(kWidth, 0x00ffffffu);
            k(got.data(), rows.data(), colours.data(), opacities.data(), kLayers, kWidth);
            ASSERT_EQ(got, ref) << "deep stack";
        }
    }
    std::vector<uint8_t> dens;
    std::vector<uint32_t> base;
    for (uint32_t g = 0; g < 256; ++g) {
        fullRow(dens, base, g);
        const uint32_t colour = ((g * 29) & 255) | ((255 - g) << 8) | ((g ^ 0xa5) << 16);
        for (const int opacity : {128, 77}) {
            std::vector<uint32_t> ref = base;
            flattenAlphaRowScalar(ref.data(), dens.data(), 65536, colour, opacity);
            const uint8_t* rows[] = {dens.data()};
            for (MultiLayerRowFn k : alphaMultiLayerKernels()) {
                std::vector<uint32_t> got = base;
                k(got.data(), rows, &colour, &opacity, 1, 65536);
                ASSERT_EQ(got, ref) << "coverage " << g << " opacity " << opacity;
            }
        }
    }
}

}  // namespace
