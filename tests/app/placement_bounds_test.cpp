// Hostile saved geometry: every rectangle placed from it is no larger than the virtual screen and
// lies near it, and the arithmetic of the placement itself stays within 32 bits.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "app/placement_bounds.h"
#include "app/window_table.h"
#include "toolkit/screen_placement.h"

namespace {

const WinRect kScreen{0, 0, 1600, 1000};

void expectSound(const WinRect& r, const char* what)
{
    EXPECT_GE(r.width(), 1) << what;
    EXPECT_LE(r.width(), kScreen.width()) << what;
    EXPECT_GE(r.height(), 1) << what;
    EXPECT_LE(r.height(), kScreen.height()) << what;
    const WinRect kept = keepRectOnScreen(r, kScreen);
    EXPECT_GE(kept.left, kScreen.left) << what;
    EXPECT_LT(kept.left, kScreen.right) << what;
    EXPECT_GE(kept.top, kScreen.top) << what;
    EXPECT_LT(kept.top, kScreen.bottom) << what;
}

TEST(PlacementBounds, ExtremeValuesGiveRectanglesWithinTheScreen)
{
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -100000, -10001, -1, 0, 1599, 100000, INT32_MAX};
    for (int32_t a : extremes) {
        for (int32_t b : extremes) {
            if (a == WindowPlacementRecord::kNoPosition) continue;
            WindowPlacementRecord p;
            p.MainWinLeft = a;
            p.MainWinRight = b;
            p.MainWinTop = b;
            p.MainWinBottom = a;
            p.CtlWinX = p.LayerWinX = p.PrevWinLeft = p.ImgVWinLeft = p.InfoWinX = p.SListWinLeft =
                p.TextWinX = a;
            p.CtlWinY = p.LayerWinY = p.PrevWinTop = p.ImgVWinTop = p.InfoWinY = p.SListWinTop = p.TextWinY =
                b;
            p.LayerWinH = b;
            p.PrevWinRight = p.ImgVWinRight = p.SListWinRight = b;
            p.PrevWinBottom = p.ImgVWinBottom = p.SListWinBottom = a;
            boundPlacement(p, kScreen);
            const WinRect main{p.MainWinLeft, p.MainWinTop, p.MainWinRight, p.MainWinBottom};
            expectSound(main, "main");
            for (int i = 0; i < kPlacedWindowCount; ++i) {
                const WinRect r =
                    placementTarget(placementEntry(static_cast<PlacedWindow>(i)), p, main, 208, 317);
                expectSound(r, "palette");
            }
        }
    }
}

TEST(PlacementBounds, SoundValuesAndUnsavedGroupsAreKept)
{
    WindowPlacementRecord p;
    p.MainWinLeft = -200;  // partly on a monitor left of the primary one
    p.MainWinTop = 30;
    p.MainWinRight = 500;
    p.MainWinBottom = 580;
    p.LayerWinX = 1500;
    p.LayerWinY = 700;
    p.LayerWinH = 300;
    p.SListWinLeft = -5000;  // on a monitor that is gone: the size survives the move
    p.SListWinTop = 40;
    p.SListWinRight = -4800;
    p.SListWinBottom = 190;
    const WindowPlacementRecord before = p;
    boundPlacement(p, kScreen);
    EXPECT_EQ(p.MainWinLeft, before.MainWinLeft);
    EXPECT_EQ(p.MainWinTop, before.MainWinTop);
    EXPECT_EQ(p.MainWinRight, before.MainWinRight);
    EXPECT_EQ(p.MainWinBottom, before.MainWinBottom);
    EXPECT_EQ(p.LayerWinX, 1500);
    EXPECT_EQ(p.LayerWinY, 700);
    EXPECT_EQ(p.LayerWinH, 300);
    EXPECT_EQ(p.SListWinRight - p.SListWinLeft, 200);
    EXPECT_EQ(p.SListWinBottom - p.SListWinTop, 150);
    // Nothing saved stays nothing saved, whatever the group's other fields hold.
    EXPECT_EQ(p.CtlWinX, WindowPlacementRecord::kNoPosition);
    EXPECT_EQ(p.PrevWinLeft, WindowPlacementRecord::kNoPosition);
    EXPECT_EQ(p.PrevWinRight, 0);
}

}  // namespace
