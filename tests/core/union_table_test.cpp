/*
 * Checks the union table against its formula, then the byte kernels against their scalar versions.
 * The scalar union result is finally compared with the table, which ties the two halves together.
 * The fixture supplies each pair of byte values, while the plain kernel tests cover short lengths,
 * shifted starts and the search for a non-zero byte. AVX2 kernels are called directly only when
 * simdKernels() reports them.
 */
#include <gtest/gtest.h>

#include "core/simd_kernels.h"
#include "core/plane_kernels.h"
#include "core/union_table.h"

#include <random>
#include <vector>

TEST(UnionTable, KnownEntries)
{
    // 128 * 128 = 16384, and (16384 + 127) / 255 gives 64, so the entry is 256 - 64 = 192.
    EXPECT_EQ(UnionTable::at(128, 128), 192);
    EXPECT_EQ(UnionTable::at(255, 0), 255);
    EXPECT_EQ(UnionTable::at(1, 1), 2);
    EXPECT_EQ(UnionTable::at(100, 200), 222);
    EXPECT_EQ(UnionTable::at(0, 0), 0);
}

TEST(UnionTable, FormulaIdentitiesAndSymmetry)
{
    for (unsigned a = 0; a < 256; ++a) {
        EXPECT_EQ(UnionTable::at(a, 0), a);
        EXPECT_EQ(UnionTable::at(255, a), 255);
        for (unsigned b = 0; b < 256; ++b) {
            // Adding 127 before the division rounds the product to the nearest whole number. For
            // 100 and 200: (20000 + 127) / 255 = 78, and 300 - 78 = 222.
            ASSERT_EQ(UnionTable::at(a, b), a + b - (a * b + 127) / 255) << a << "," << b;
            ASSERT_EQ(UnionTable::at(a, b), UnionTable::at(b, a));
            // The amount taken off is at most the smaller value, so a union never comes out below
            // either input.
            ASSERT_GE(UnionTable::at(a, b), std::max(a, b));
            ASSERT_EQ(UnionTable::row(a)[b], UnionTable::at(a, b));
        }
    }
}

// The vector kernels must give exactly the bytes of the scalar reference, for every pair of
// values and for lengths that leave a scalar tail.
class KernelTest : public ::testing::Test {
protected:
    // Builds all 65536 pairs: element i holds i / 256 in src and i % 256 in dst. That length is a
    // multiple of 32, so the odd lengths are left to OddLengthsAndOffsets.
    void SetUp() override
    {
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned b = 0; b < 256; ++b) {
                src.push_back(static_cast<uint8_t>(a));
                dst.push_back(static_cast<uint8_t>(b));
            }
    }
    std::vector<uint8_t> src, dst;
};

TEST_F(KernelTest, UnionVectorMatchesScalarForAllPairs)
{
    // The kernels write their result over the first argument, so each variant needs its own copy
    // of dst.
    std::vector<uint8_t> a = dst, b = dst;
    unionBytesScalar(a.data(), src.data(), a.size());
    unionBytesSse2(b.data(), src.data(), b.size());
    EXPECT_EQ(a, b);
    std::vector<uint8_t> c = dst;
    unionBytes(c.data(), src.data(), c.size());
    EXPECT_EQ(a, c);
    // AVX2 instructions fault on a processor without them, so this direct call has to stay behind
    // the check.
    if (simdKernels().avx2) {
        std::vector<uint8_t> e = dst;
        unionBytesAvx2(e.data(), src.data(), e.size());
        EXPECT_EQ(a, e);
    }
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], UnionTable::at(src[i], dst[i]));
}

TEST_F(KernelTest, SubtractVectorMatchesScalarAndSaturates)
{
    std::vector<uint8_t> a = dst, b = dst;
    subtractBytesScalar(a.data(), src.data(), a.size());
    subtractBytesSse2(b.data(), src.data(), b.size());
    EXPECT_EQ(a, b);
    if (simdKernels().avx2) {
        std::vector<uint8_t> e = dst;
        subtractBytesAvx2(e.data(), src.data(), e.size());
        EXPECT_EQ(a, e);
    }
    // 10 - 200 would wrap to 66 in eight bits; the result must stop at 0. A length of 1 also takes
    // the path for less than one vector.
    uint8_t d = 10, s = 200;
    subtractBytes(&d, &s, 1);
    EXPECT_EQ(d, 0);
}

TEST_F(KernelTest, MergeScaledVectorMatchesScalar)
{
    // Both ends of the listed range, the neighbours of 64 and some odd values, where a difference
    // in rounding between scalar and vector code would show.
    for (unsigned opacity : {0u, 1u, 37u, 63u, 64u, 65u, 100u, 127u, 128u}) {
        std::vector<uint8_t> a = dst, b = dst;
        mergeScaledBytesScalar(a.data(), src.data(), a.size(), opacity);
        mergeScaledBytesSse2(b.data(), src.data(), b.size(), opacity);
        ASSERT_EQ(a, b) << "opacity " << opacity;
        if (simdKernels().avx2) {
            std::vector<uint8_t> e = dst;
            mergeScaledBytesAvx2(e.data(), src.data(), e.size(), opacity);
            ASSERT_EQ(a, e) << "opacity " << opacity;
        }
    }
}

TEST(Kernels, OddLengthsAndOffsets)
{
    std::mt19937 rng(7);
    // Lengths just below, at and just above 16, 32 and 64 give whole blocks with and without a
    // tail; 33 leaves one byte after 32. Length 0 must change nothing.
    for (size_t n : {0u, 1u, 3u, 15u, 16u, 17u, 31u, 33u, 63u, 64u, 65u, 100u, 129u}) {
        for (size_t off = 0; off < 4; ++off) {
            // With an offset of at most 3, the 8 spare bytes leave at least 5 beyond the range.
            // Whole vectors are compared, so a stray write before or after the range is noticed.
            std::vector<uint8_t> s(n + 8), d(n + 8);
            for (auto& v : s) v = static_cast<uint8_t>(rng());
            for (auto& v : d) v = static_cast<uint8_t>(rng());
            auto a = d, b = d;
            unionBytesScalar(a.data() + off, s.data() + off, n);
            unionBytes(b.data() + off, s.data() + off, n);
            ASSERT_EQ(a, b);
            a = d, b = d;
            mergeScaledBytesScalar(a.data() + off, s.data() + off, n, 77);
            mergeScaledBytes(b.data() + off, s.data() + off, n, 77);
            ASSERT_EQ(a, b);
            a = d, b = d;
            subtractBytesScalar(a.data() + off, s.data() + off, n);
            subtractBytes(b.data() + off, s.data() + off, n);
            ASSERT_EQ(a, b);
        }
    }
}

TEST(Kernels, FindNonZero)
{
    std::vector<uint8_t> v(100, 0);
    // When no byte is set, the length itself is returned.
    EXPECT_EQ(findNonZero(v.data(), v.size()), 100u);
    // 15 and 16 lie on either side of a 16-byte boundary, and 99 is the last byte, in the 4 left
    // over after 96.
    for (size_t at : {0u, 5u, 15u, 16u, 40u, 99u}) {
        std::fill(v.begin(), v.end(), 0);
        v[at] = 3;
        EXPECT_EQ(findNonZero(v.data(), v.size()), at);
        EXPECT_EQ(findNonZero(v.data(), at), at);  // limit respected
    }
}
