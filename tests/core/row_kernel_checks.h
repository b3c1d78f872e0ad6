#pragma once
// Checks shared by the row kernels of the display blend and of the export flatten, which have the
// same form.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

using SingleLayerRowFn = void (*)(uint32_t* dst, const uint8_t* density, int count, uint32_t colour,
                                  int opacity);
using MultiLayerRowFn = void (*)(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                                 const int* opacities, int layers, int count);

// One pixel, density and opacity through a single-layer kernel, and the pixel it must become.
struct RowCase {
    uint32_t pixel, colour;
    uint8_t density;
    int opacity;
    uint32_t expected;
};

template <size_t N>
void expectRowCases(SingleLayerRowFn fn, const RowCase (&cases)[N])
{
    for (const RowCase& c : cases) {
        uint32_t px = c.pixel;
        fn(&px, &c.density, 1, c.colour, c.opacity);
        EXPECT_EQ(px, c.expected) << std::hex << c.pixel << " " << c.colour;
    }
}

// Random rows of several layers (some without any ink) through multi-layer row kernels, checked
// against the single-layer reference applied layer after layer.
inline void expectMultiLayerRowsMatch(SingleLayerRowFn reference, const std::vector<MultiLayerRowFn>& kernels,
                                      uint32_t seed, int rounds)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        const int layers = 1 + int(rng() % 11);
        const int n = int(rng() % 150);
        std::vector<std::vector<uint8_t>> dens(size_t(layers), std::vector<uint8_t>(size_t(n) + 1));
        std::vector<const uint8_t*> ptrs;
        std::vector<uint32_t> colours;
        std::vector<int> opacities;
        for (auto& d : dens) {
            const bool empty = rng() % 4 == 0;  // whole runs without ink are skipped
            for (auto& v : d) v = empty ? 0 : uint8_t(rng() % 3 ? rng() : 0);
            ptrs.push_back(d.data());
            colours.push_back(rng());
            opacities.push_back(int(rng() % 129));
        }
        std::vector<uint32_t> base(size_t(n) + 1);
        for (auto& v : base) v = rng();
        std::vector<uint32_t> ref = base;
        for (int j = 0; j < layers; ++j)
            reference(ref.data(), ptrs[size_t(j)], n, colours[size_t(j)], opacities[size_t(j)]);
        for (MultiLayerRowFn k : kernels) {
            std::vector<uint32_t> got = base;
            k(got.data(), ptrs.data(), colours.data(), opacities.data(), layers, n);
            ASSERT_EQ(got, ref) << "layers " << layers << " n " << n;
        }
    }
}
