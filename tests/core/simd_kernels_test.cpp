// The one kernel table: the switch holds the program to the baseline, and both paths give the same
// bytes for every kernel of the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/cpu_check.h"
#include "core/simd_kernels.h"

namespace {

// The expected result depends on the environment the test runs in, so one run checks just one
// setting of the switch.
TEST(SimdKernels, TheSwitchHoldsTheProgramToTheBaseline)
{
    const char* value = std::getenv(kSimdSwitch);
    // The null test must come first, since a std::string cannot be built from the null pointer
    // that getenv returns for an unset variable.
    const bool baseline = value && std::string(value) == kSimdBaseline;
    const SimdKernels& chosen = simdKernels();
    // The wide path needs both conditions: the switch does not ask for the baseline, and the
    // processor has AVX2.
    EXPECT_EQ(chosen.avx2, !baseline && processorHasAvx2());
    const SimdKernels base = simdKernelsFor(false);
    EXPECT_FALSE(base.avx2);
    // Comparing function pointers shows that the flag and the table agree: without AVX2 the
    // sampled entries must be the baseline functions themselves.
    if (!chosen.avx2) {
        EXPECT_EQ(chosen.blendRows, base.blendRows);
        EXPECT_EQ(chosen.unionBytesWide, base.unionBytesWide);
        EXPECT_EQ(chosen.accumulateRow, base.accumulateRow);
        EXPECT_EQ(chosen.forwardDctQuantize, base.forwardDctQuantize);
    }
    EXPECT_EQ(blendRowBest(), chosen.blendRow);
    EXPECT_EQ(flattenAlphaRowBest(), chosen.flattenAlphaRow);
}

TEST(SimdKernels, BothPathsGiveTheSameBytes)
{
    // Must come before any kernel of the AVX2 table is called, because a processor without these
    // instructions would stop the test program.
    if (!processorHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    const SimdKernels a = simdKernelsFor(false), b = simdKernelsFor(true);
    ASSERT_TRUE(b.avx2);
    std::mt19937 rng(11);
    // For example, 301 = 9 * 32 + 13, so a loop over 32 bytes leaves a rest of 13 that has to
    // match as well.
    constexpr int kCount = 301;  // not a multiple of any vector width
    constexpr int kLayers = 6;
    std::vector<uint8_t> density(size_t(kLayers) * kCount), other(kCount);
    // About a third of the densities are forced to 0, so empty and inked pixels alternate
    // irregularly within a vector.
    for (uint8_t& d : density) d = uint8_t(rng() % 3 == 0 ? 0 : rng());
    for (uint8_t& d : other) d = uint8_t(rng());
    std::vector<uint32_t> start(kCount);
    for (uint32_t& p : start) p = rng();
    const uint8_t* rows[kLayers];
    uint32_t colours[kLayers];
    int opacities[kLayers];
    for (int j = 0; j < kLayers; ++j) {
        // The rows point into density, which must not be resized from here on.
        rows[j] = density.data() + size_t(j) * kCount;
        colours[j] = rng() & 0xffffffu;
        // Covers 0 to 128, both ends included.
        opacities[j] = int(rng() % 129);
    }
    // One signature serves kernels that take a single row and kernels that take all layers; the
    // single-row cases use the first entry of each array. The lambdas capture nothing, which lets
    // them convert to plain function pointers.
    struct RowCase {
        const char* what;
        void (*run)(const SimdKernels&, uint32_t*, const uint8_t* const*, const uint32_t*, const int*);
    } const rowCases[] = {
        {"blendRow", [](const SimdKernels& k, uint32_t* d, const uint8_t* const* r, const uint32_t* c,
                        const int* o) { k.blendRow(d, r[0], kCount, c[0], o[0]); }},
        {"blendRows", [](const SimdKernels& k, uint32_t* d, const uint8_t* const* r, const uint32_t* c,
                         const int* o) { k.blendRows(d, r, c, o, kLayers, kCount); }},
        {"blendShortRows", [](const SimdKernels& k, uint32_t* d, const uint8_t* const* r, const uint32_t* c,
                              const int* o) { k.blendShortRows(d, r, c, o, kLayers, kCount); }},
        {"flattenRow", [](const SimdKernels& k, uint32_t* d, const uint8_t* const* r, const uint32_t* c,
                          const int* o) { k.flattenRow(d, r[0], kCount, c[0], o[0]); }},
        {"flattenRows", [](const SimdKernels& k, uint32_t* d, const uint8_t* const* r, const uint32_t* c,
                           const int* o) { k.flattenRows(d, r, c, o, kLayers, kCount); }},
        {"flattenAlphaRow", [](const SimdKernels& k, uint32_t* d, const uint8_t* const* r, const uint32_t* c,
                               const int* o) { k.flattenAlphaRow(d, r[0], kCount, c[0], o[0]); }},
    };
    for (const RowCase& c : rowCases) {
        // Both paths start from equal copies, because the kernels work on the destination in place
        // and a shared buffer would feed one result into the other.
        std::vector<uint32_t> x = start, y = start;
        c.run(a, x.data(), rows, colours, opacities);
        c.run(b, y.data(), rows, colours, opacities);
        EXPECT_EQ(x, y) << c.what;
    }
    struct ByteCase {
        const char* what;
        void (*run)(const SimdKernels&, uint8_t*, const uint8_t*);
    } const byteCases[] = {
        {"union", [](const SimdKernels& k, uint8_t* d, const uint8_t* s) { k.unionBytesWide(d, s, kCount); }},
        {"subtract",
         [](const SimdKernels& k, uint8_t* d, const uint8_t* s) { k.subtractBytesWide(d, s, kCount); }},
        {"merge", [](const SimdKernels& k, uint8_t* d,
                     const uint8_t* s) { k.mergeScaledBytesWide(d, s, kCount, 77); }},
    };
    for (const ByteCase& c : byteCases) {
        // The comparison is between the two paths only; no expected values are stated, so an error
        // common to both would pass here.
        std::vector<uint8_t> x = other, y = other;
        c.run(a, x.data(), rows[1]);
        c.run(b, y.data(), rows[1]);
        EXPECT_EQ(x, y) << c.what;
    }
    // Both outputs start from the same nonzero value, so the previous contents take part in the
    // comparison.
    std::vector<int32_t> x(kCount, 5), y(kCount, 5);
    a.accumulateRow(x.data(), rows[2], -4321, kCount);
    b.accumulateRow(y.data(), rows[2], -4321, kCount);
    EXPECT_EQ(x, y) << "accumulateRow";
}

}  // namespace
