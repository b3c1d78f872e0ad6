// Top-level windows: the outer rectangle asked for before the first show, and the size limits that
// the window's sizing handler sets, kept by the window system while the user drags a border.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window.h"

namespace {

constexpr int kMinSide = 200, kMaxSide = 800;

// Clamps every sizing rectangle to kMinSide..kMaxSide, moving the bottom-right corner.
LResult sizingProc(WindowHandle w, unsigned m, WParam wp, LParam lp)
{
    if (m == WM_SIZING) {
        auto* r = reinterpret_cast<WinRect*>(lp);
        r->right = r->left + std::clamp(r->width(), kMinSide, kMaxSide);
        r->bottom = r->top + std::clamp(r->height(), kMinSide, kMaxSide);
        return 1;
    }
    return defWindowProc(w, m, wp, lp);
}

class SizingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformInitialise());
        static bool registered = false;
        if (!registered) {
            WindowClass wc;
            wc.name = "SizingWindow";
            wc.proc = sizingProc;
            ASSERT_TRUE(registerWindowClass(wc));
            registered = true;
        }
        win = createWindowEx(0, "SizingWindow", "s", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr);
        ASSERT_NE(win, nullptr);
    }
    void TearDown() override
    {
        if (win) destroyWindow(win);
        processPendingMessages();
    }
    WinRect outer() const
    {
        WinRect r{};
        getWindowRect(win, &r);
        return r;
    }
    WindowHandle win = nullptr;
};

TEST_F(SizingTest, RectanglePlacedBeforeTheFirstShowIsTheOuterOne)
{
    moveWindow(win, 40, 30, 700, 550, false);
    showWindow(win, SW_SHOWNORMAL);
    processMessagesFor(20);
    const WinRect r = outer();
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.width(), 700);
    EXPECT_EQ(r.height(), 550);
    WinRect client{};
    getClientRect(win, &client);
    EXPECT_LT(client.width(), 700);  // the frame's margins come off the client area
}

TEST_F(SizingTest, TheSizingLimitsHoldOnceShown)
{
    moveWindow(win, 10, 10, 400, 300, false);
    showWindow(win, SW_SHOWNORMAL);
    processMessagesFor(20);
    // (asked width, asked height, resulting outer width, height)
    const int cases[][4] = {{100, 10, kMinSide, kMinSide}, {5000, 450, kMaxSide, 450}, {300, 250, 300, 250}};
    for (const auto& c : cases) {
        moveWindow(win, 10, 10, c[0], c[1], true);
        processPendingMessages();
        EXPECT_EQ(outer().width(), c[2]) << c[0];
        EXPECT_EQ(outer().height(), c[3]) << c[1];
    }
}

}  // namespace
