#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/compose.h"
#include "core/density_plane.h"
#include "core/document.h"
#include "core/image32.h"
#include "core/pixel_memory.h"

// Sets a pixel budget for the lifetime of the object: allocations beyond current use + extra fail.
class PixelBudgetScope {
public:
    explicit PixelBudgetScope(size_t extra) : saved_(pixelBudget())
    {
        setPixelBudget(pixelBytesInUse() + extra);
    }
    ~PixelBudgetScope() { setPixelBudget(saved_); }
    PixelBudgetScope(const PixelBudgetScope&) = delete;
    PixelBudgetScope& operator=(const PixelBudgetScope&) = delete;

private:
    size_t saved_;
};

// Fills every byte of a plane (padding included) with pseudo-random values, a share of them zero.
inline void fillRandom(DensityPlane& p, unsigned seed, int zeroPercent = 0)
{
    std::mt19937 rng(seed);
    for (size_t i = 0; i < p.byteSize(); ++i) {
        uint8_t v = static_cast<uint8_t>(rng());
        if (static_cast<int>(rng() % 100) < zeroPercent) v = 0;
        p.data[i] = v;
    }
}

// A plane of w x h with every byte (padding included) set to fill.
inline DensityPlane makePlane(int w, int h, uint8_t fill = 0)
{
    DensityPlane p;
    EXPECT_TRUE(p.create(w, h));
    std::memset(p.data, fill, p.byteSize());
    return p;
}

// An image of w x h filled with one colour.
inline Image32 makeImage(int w, int h, uint32_t fill)
{
    Image32 img;
    EXPECT_TRUE(img.create(w, h));
    img.fill(fill);
    return img;
}

// Every byte of every tile the plane's occupancy leaves unmarked is zero.
inline void expectUnmarkedTilesEmpty(const DensityPlane& p, const char* step)
{
    const TileOccupancy& t = p.occupancy();
    for (int32_t ty = 0; ty < t.rows(); ++ty)
        for (int32_t tx = 0; tx < t.columns(); ++tx) {
            if (t.mayHoldInk(tx, ty)) continue;
            const Rect r = t.tileRect(tx, ty);
            for (int32_t y = r.y; y < r.bottom(); ++y)
                for (int32_t x = r.x; x < r.right(); ++x)
                    ASSERT_EQ(p.row(y)[x], 0)
                        << step << ": tile " << tx << "," << ty << " at " << x << "," << y;
        }
}

// The resident memory of this process in MiB (0 when it cannot be read).
inline double residentMiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double v = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) v = std::atof(line + 6) / 1024.0;
    std::fclose(f);
    return v;
}

// Two documents that must show the same picture: the whole composite, then a part of it composed
// again, and both flattens.
inline void expectSamePictures(Document& a, Document& b, const Rect& part, uint32_t paper)
{
    DisplayParams params;
    params.imageBkCol = paper;
    composeDisplayAll(a, params);
    composeDisplayAll(b, params);
    ASSERT_EQ(0, std::memcmp(a.composite.pixels, b.composite.pixels, a.composite.pixelCount() * 4));
    composeDisplay(a, part, params);
    composeDisplay(b, part, params);
    ASSERT_EQ(0, std::memcmp(a.composite.pixels, b.composite.pixels, a.composite.pixelCount() * 4));
    Image32 fa, fb;
    ASSERT_TRUE(flatten(a, fa, 0x00ffffffu) && flatten(b, fb, 0x00ffffffu));
    EXPECT_EQ(0, std::memcmp(fa.pixels, fb.pixels, fa.pixelCount() * 4));
    ASSERT_TRUE(flattenWithAlpha(a, fa, nullptr) && flattenWithAlpha(b, fb, nullptr));
    EXPECT_EQ(0, std::memcmp(fa.pixels, fb.pixels, fa.pixelCount() * 4));
}
