// Inked pixels counted from the tiles that may hold ink, packed layers read where they lie.
#include "core/ink_count.h"

#include <gtest/gtest.h>

#include <random>

#include "core/density_plane.h"

namespace {

uint64_t naiveCount(const DensityPlane& p)
{
    uint64_t n = 0;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) n += p.inkAt(x, y) != 0;
    return n;
}

TEST(InkCount, CountsEveryInkedPixelAndLeavesPackedPlanesPacked)
{
    struct Case {
        const char* what;
        int32_t w, h;
        int strokes;
    } cases[] = {{"empty", 300, 200, 0},
                 {"sparse", 6000, 5000, 40},
                 {"dense", 700, 500, 20000},
                 {"odd width", 1001, 77, 50}};
    std::vector<DensityPlane> planes(std::size(cases));
    std::vector<const DensityPlane*> all;
    std::vector<uint64_t> expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        DensityPlane& p = planes[i];
        ASSERT_TRUE(p.create(c.w, c.h)) << c.what;
        std::mt19937 rng(unsigned(i + 1));
        for (int s = 0; s < c.strokes; ++s) {
            const int32_t x = int32_t(rng() % uint32_t(c.w)), y = int32_t(rng() % uint32_t(c.h));
            // Down a column: every row of the stroke costs a page in rows, a little in blocks.
            for (int k = 0; k < 40 && y + k < c.h; ++k)
                p.setPixel(x, y + k, uint8_t(rng() % 3 ? 1 + rng() % 255 : 0));
        }
        expected.push_back(naiveCount(p));
        const bool packed = p.pack();
        EXPECT_EQ(inkedPixelCount(p), expected.back()) << c.what;
        EXPECT_EQ(p.rowsInPlace(), !packed) << c.what;  // still as it was
        if (c.strokes > 0 && c.strokes < 100 && c.w >= 3000) {
            EXPECT_TRUE(packed) << c.what;  // the case the count must read where it lies
        }
        all.push_back(&p);
    }
    EXPECT_EQ(inkedPixelCounts(all), expected);
}

}  // namespace
