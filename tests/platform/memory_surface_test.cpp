// Memory surfaces at the screen's scale: pixels put in cover the device pixels of their place, and a
// surface shown in a window keeps its size in logical pixels. The scaled case runs in a process of
// its own started with QT_SCALE_FACTOR=2 (the scale is fixed when the application starts).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/window.h"

namespace {

constexpr char kChildVariable[] = "LINETTA_TEST_SCALED_CHILD";

// Puts a 3 × 2 block half outside a 4 × 3 surface and reads the device pixels back.
void checkPutAtScale(int expectedScale)
{
    ASSERT_TRUE(platformInitialise());
    SurfaceHandle s = createMemorySurface(4, 3);
    ASSERT_NE(s, nullptr);
    const int f = memorySurfaceScale(s);
    ASSERT_EQ(f, expectedScale);
    surfaceFillRect(s, WinRect{0, 0, 4, 3}, 0x000000);
    const uint32_t block[] = {0x010203, 0x040506, 0x070809, 0x0a0b0c, 0x0d0e0f, 0x101112};
    ASSERT_TRUE(memorySurfacePut(s, -1, 2, 3, 2, block, 3));  // the first column and the last row are off
    int w = 0, h = 0, stride = 0;
    const uint32_t* px = memorySurfacePixels(s, &w, &h, &stride);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(w, 4 * f);
    ASSERT_EQ(h, 3 * f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int lx = x / f, ly = y / f;
            const uint32_t expected = ly == 2 && lx < 2 ? 0xff000000u | block[lx + 1] : 0xff000000u;
            EXPECT_EQ(px[y * stride + x], expected) << x << "," << y;
        }
    deleteMemorySurface(s);
}

TEST(MemorySurfaceChild, PutCoversTheDevicePixelsAtScaleTwo)
{
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs as the child of the scale test";
    checkPutAtScale(2);
}

TEST(MemorySurface, PutClipsAndCoversItsDevicePixelsAtEveryScale)
{
    checkPutAtScale(1);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string cmd = std::string(kChildVariable) + "=1 QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen '" +
                            self + "' --gtest_filter=MemorySurfaceChild.* >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
}

}  // namespace
