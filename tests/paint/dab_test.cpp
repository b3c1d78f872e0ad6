/*
 * Compares the dab rasteriser with a slow reference that works out each pixel from its samples,
 * and with a few cases worked by hand. In the comparisons the same dabs go to two planes, one
 * through dab and one through referenceDab, and the pixels must agree exactly. Positions and
 * diameters are in sixteenths of a pixel. Diameters below 64 take 16 by 16 samples per pixel,
 * larger ones 8 by 8. Tips are tried with and without a key, so cached tables and direct texel
 * runs are both covered.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/density_plane.h"
#include "core/union_table.h"
#include "paint/dab.h"
#include "paint/tip_generators.h"

namespace {

// Straight transcription of the two rasterisers, one sample at a time.
void referenceDab(DensityPlane& plane, int X, int Y, int D, int dabDensity, const StrokeParams& p)
{
    // Captures dabDensity by reference, so it sees the value replaced further down when
    // antialiasing is off. With antialiasing, density 128 and coverage 128 give (16384 + 127) /
    // 255 = 64.
    auto write = [&](int px, int py, int t) {
        int value = p.antialias ? (dabDensity * t + 127) / 255 : dabDensity;
        uint8_t& d = plane.row(py)[px];
        d = p.overpaint ? UnionTable::at(uint8_t(value), d) : std::max<int>(d, value);
    };
    // Has to come before the density is replaced: a zero dab draws nothing even without
    // antialiasing, where p.density would otherwise be written.
    if (dabDensity == 0) return;
    if (D < 64) {
        if (D <= 2) return;
        if (!p.antialias) dabDensity = p.density;
        int L = X - D / 2, T = Y - D / 2;
        // Tip texels per sample with 14 fraction bits, rounded down so that the last sample stays
        // inside the 100 by 100 tip. For D = 40, g is 40960 and sample 39 reads texel 97.
        int g = int(100.0 / D * 16384);
        for (int py = T >> 4; py <= (T + D - 1) >> 4; ++py)
            for (int px = L >> 4; px <= (L + D - 1) >> 4; ++px) {
                if (px < 0 || py < 0 || px >= plane.width || py >= plane.height) continue;
                int sum = 0;
                for (int j = 0; j < 16; ++j)
                    for (int i = 0; i < 16; ++i) {
                        int u = px * 16 - L + i, v = py * 16 - T + j;
                        if (u >= 0 && u < D && v >= 0 && v < D)
                            sum += p.tip[((v * g) >> 14) * 100 + ((u * g) >> 14)];
                    }
                // Average over all 256 samples of the pixel. Samples outside the dab add nothing,
                // so pixels on its edge come out weaker.
                int t = sum >> 8;
                if (t) write(px, py, t);
            }
        return;
    }
    if (!p.antialias) dabDensity = p.density;
    // From here on lengths are in eighths, so an odd D loses its last bit: 64 and 65 both give E =
    // 32.
    int E = D / 2, r = E / 2;
    int L = X / 2 - r, T = Y / 2 - r;
    int g = int(100.0 / E * 16384);
    for (int py = T >> 3; py <= (T + E - 1) >> 3; ++py)
        for (int px = L >> 3; px <= (L + E - 1) >> 3; ++px) {
            if (px < 0 || py < 0 || px >= plane.width || py >= plane.height) continue;
            int us = px * 8 - L, vs = py * 8 - T;
            int t;
            // A pixel whose eight samples stay within one texel both ways takes that texel without
            // averaging. This needs 7 * g below 16384, which first holds at E = 700, where g is
            // 2340.
            if (((us * g) >> 14) == (((us + 7) * g) >> 14) && ((vs * g) >> 14) == (((vs + 7) * g) >> 14)) {
                // Samples before the dab's edge have negative texel numbers, which can agree too,
                // so such pixels must be dropped before the tip is read.
                if (!(us >= 0 && us < E && vs >= 0 && vs < E)) continue;
                t = p.tip[((vs * g) >> 14) * 100 + ((us * g) >> 14)];
            } else {
                int sum = 0;
                for (int j = 0; j < 8; ++j)
                    for (int i = 0; i < 8; ++i) {
                        int u = us + i, v = vs + j;
                        if (u >= 0 && u < E && v >= 0 && v < E)
                            sum += p.tip[((v * g) >> 14) * 100 + ((u * g) >> 14)];
                    }
                t = sum >> 6;
            }
            if (t) write(px, py, t);
        }
}

struct DabFixture : ::testing::Test {
    // Built once for the suite and only read by its tests. In the noise tip neighbouring texels
    // mostly differ, so a sample read from the wrong texel tends to show.
    static inline uint8_t hard[kTipTexels], soft[kTipTexels], noise[kTipTexels];
    static void SetUpTestSuite()
    {
        generateHardDisc(hard);
        generateGradient(soft, 64, 255);
        std::mt19937 rng(7);
        for (auto& t : noise) t = uint8_t(rng());
    }
    StrokeParams params(const uint8_t* tip, bool aa, bool over, int density = 255)
    {
        StrokeParams p;
        p.tip = tip;
        p.antialias = aa;
        p.overpaint = over;
        p.density = density;
        return p;
    }
    static bool samePlanes(const DensityPlane& a, const DensityPlane& b)
    {
        // Compares the pixels of each row but not its padding; both planes must have the same
        // size.
        for (int y = 0; y < a.height; ++y)
            if (std::memcmp(a.row(y), b.row(y), size_t(a.width)) != 0) return false;
        return true;
    }
};

}  // namespace

TEST_F(DabFixture, MatchesSampleBySampleDefinition)
{
    DensityPlane a, b;
    ASSERT_TRUE(a.create(37, 29));
    ASSERT_TRUE(b.create(37, 29));
    std::mt19937 rng(12345);
    const uint8_t* tips[] = {hard, soft, noise};
    for (int iter = 0; iter < 6000; ++iter) {
        int D;
        switch (iter % 4) {
            case 0:
                D = int(rng() % 70);
                break;  // around the fine/coarse threshold
            case 1:
                D = 60 + int(rng() % 10);
                break;
            case 2:
                D = 64 + int(rng() % 600);
                break;
            default:
                D = int(rng() % 1700);
                break;  // up to 106 px, larger than the plane
        }
        int X = int(rng() % (37 * 16 + 400)) - 200;
        int Y = int(rng() % (29 * 16 + 400)) - 200;
        int dens = int(rng() % 256);
        StrokeParams p = params(tips[rng() % 3], rng() & 1, rng() & 1, 1 + int(rng() % 255));
        if (rng() % 3 != 0) p.tipKey = tipKey(p.tip);  // cached tables; without a key, texel runs
        // Fifty dabs pile up between clears, so both ways of combining also meet density that is
        // already there.
        if (iter % 50 == 0) {
            a.clear();
            b.clear();
        }
        dab(a, X, Y, D, dens, p);
        referenceDab(b, X, Y, D, dens, p);
        ASSERT_TRUE(samePlanes(a, b)) << "iter " << iter << " D " << D << " X " << X << " Y " << Y;
    }
}

TEST_F(DabFixture, TablesFollowAChangedTip)
{
    // The same tip memory with other texels gets another key, so no stale table is used.
    static uint8_t tip[kTipTexels];
    generateHardDisc(tip);
    DensityPlane a, b;
    ASSERT_TRUE(a.create(20, 20));
    ASSERT_TRUE(b.create(20, 20));
    for (int pass = 0; pass < 2; ++pass) {
        StrokeParams p = params(tip, true, false);
        p.tipKey = tipKey(tip);
        a.clear();
        b.clear();
        for (int D : {10, 40, 100, 250}) {
            dab(a, 150, 170, D, 255, p);
            referenceDab(b, 150, 170, D, 255, p);
        }
        EXPECT_TRUE(samePlanes(a, b)) << pass;
        // The second pass thus runs with new texels at the same address.
        generateGradient(tip, 0, 100);
    }
}

// A diameter that follows the pressure returns to sizes whose plans are kept, among sizes that share
// a place in the cache (64 sizes apart on both grids), at every phase.
TEST_F(DabFixture, VaryingDiametersReuseOnlyTheirOwnPlans)
{
    DensityPlane a, b;
    ASSERT_TRUE(a.create(64, 64));
    ASSERT_TRUE(b.create(64, 64));
    StrokeParams p = params(noise, true, false);
    p.tipKey = tipKey(noise);
    // 200, 328 and 456 halve to 100, 164 and 228 eighths, 64 apart; 329 gives the same 164 as 328.
    const int diameters[] = {20, 21, 20, 200, 328, 200, 456, 329, 328, 21};
    for (int i = 0; i < 200; ++i) {
        const int D = diameters[i % 10];
        const int X = 32 * 16 + (i * 7) % 16, Y = 30 * 16 + (i * 3) % 16;
        a.clear();
        b.clear();
        dab(a, X, Y, D, 255, p);
        referenceDab(b, X, Y, D, 255, p);
        ASSERT_TRUE(samePlanes(a, b)) << "dab " << i << " D " << D;
    }
}

TEST_F(DabFixture, HugeDabsAreDrawnInWindows)
{
    DensityPlane a, b;
    ASSERT_TRUE(a.create(700, 9));
    ASSERT_TRUE(b.create(700, 9));
    for (bool keyed : {false, true}) {
        StrokeParams p = params(noise, true, false);
        p.tipKey = keyed ? tipKey(noise) : 0;
        a.clear();
        b.clear();
        dab(a, 350 * 16 + 5, 60, 11000, 255, p);
        referenceDab(b, 350 * 16 + 5, 60, 11000, 255, p);
        EXPECT_TRUE(samePlanes(a, b));
        // The dab starts at eighth 52, in column 6, so column 10 lies inside it. Without this
        // check two empty planes would pass as equal.
        EXPECT_NE(0, a.at(10, 4));
    }
}

TEST(Div255, ExactOverTheRangeUsed)
{
    for (int d = 0; d <= 255; ++d)
        for (int t = 0; t <= 255; ++t) {
            const int x = d * t + 127;
            // Division by 255 done with shifts. For d = t = 255, x is 65152 and (65152 + 1 + 254)
            // >> 8 is 255, the same as 65152 / 255.
            ASSERT_EQ(x / 255, (x + 1 + (x >> 8)) >> 8);
        }
}

TEST_F(DabFixture, SmallDiametersAndThresholds)
{
    DensityPlane pl;
    ASSERT_TRUE(pl.create(8, 8));
    pl.clear();
    // D = 2 draws nothing.
    dab(pl, 4 * 16 + 8, 4 * 16 + 8, 2, 255, params(hard, true, false));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(0, pl.at(x, y));
    // D = 3 centred on a pixel marks that pixel only.
    dab(pl, 4 * 16 + 8, 4 * 16 + 8, 3, 255, params(hard, true, false));
    // The samples on each axis are 71 to 73, all in pixel 4, which holds 64 to 79. At most 9 of
    // 256 samples count, so the value is 8 at best.
    int marked = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) marked += pl.at(x, y) != 0;
    EXPECT_EQ(1, marked);
    EXPECT_NE(0, pl.at(4, 4));
    // Zero density draws nothing.
    pl.clear();
    dab(pl, 64, 64, 40, 0, params(hard, true, false));
    EXPECT_EQ(0, pl.at(4, 4));
}

TEST_F(DabFixture, NoAntialiasWritesFullDensityAtLowPressure)
{
    DensityPlane pl;
    ASSERT_TRUE(pl.create(16, 16));
    pl.clear();
    dab(pl, 8 * 16, 8 * 16, 48, 1, params(soft, false, false, 200));
    int full = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_TRUE(pl.at(x, y) == 0 || pl.at(x, y) == 200);
            full += pl.at(x, y) == 200;
        }
    EXPECT_GT(full, 4);
}

TEST_F(DabFixture, OverpaintUnitesMaximumKeeps)
{
    DensityPlane pl;
    ASSERT_TRUE(pl.create(40, 40));
    for (bool over : {false, true}) {
        pl.clear();
        StrokeParams p = params(hard, false, over, 128);
        dab(pl, 20 * 16, 20 * 16, 16 * 16, 128, p);
        dab(pl, 22 * 16, 20 * 16, 16 * 16, 128, p);
        // The dabs cover columns 12 to 27 and 14 to 29, so this pixel gets both. Uniting 128 with
        // 128 gives 255 - 127 * 127 / 255, about 192; the maximum stays 128.
        EXPECT_EQ(over ? 192 : 128, pl.at(21, 20));
    }
}

TEST_F(DabFixture, CoarseGridFromSixtyFour)
{
    // D = 64: E = 32 eighths, r = 16, so a dab centred at pixel corner (10, 10) covers columns 8..11.
    DensityPlane pl;
    ASSERT_TRUE(pl.create(20, 20));
    pl.clear();
    dab(pl, 160, 160, 64, 255, params(hard, true, false));
    for (int x = 0; x < 20; ++x) {
        bool inside = x >= 8 && x <= 11;
        EXPECT_EQ(inside, pl.at(x, 9) != 0) << x;
    }
}

TEST_F(DabFixture, NeverWritesOutsideAndSkipsFarAway)
{
    DensityPlane pl;
    ASSERT_TRUE(pl.create(5, 3));  // stride 8: the padding must stay untouched
    // Sets the padding bytes to zero as well, so the check below starts from known values.
    std::memset(pl.data, 0, pl.byteSize());
    StrokeParams p = params(hard, true, true);
    for (int y = -60; y < 100; y += 7)
        for (int x = -60; x < 140; x += 9) dab(pl, x, y, 200, 255, p);
    for (int y = 0; y < 3; ++y)
        for (int x = 5; x < 8; ++x) EXPECT_EQ(0, pl.row(y)[x]);
    dab(pl, 1 << 30, -(1 << 30), 1 << 30, 255, p);  // no overflow, no effect
}
