// Top-level windows: the outer rectangle asked for before the first show, and the size limits that
// the window's sizing handler sets, kept by the window system while the user drags a border.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/system.h"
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

// The restored rectangle told while maximised is the one asked for, not grown by the maximised frame.
TEST_F(SizingTest, TheRestoredRectangleOfAMaximisedWindowIsTheOneAskedFor)
{
    moveWindow(win, 40, 30, 700, 550, false);
    showWindow(win, SW_SHOWMAXIMIZED);
    processMessagesFor(20);
    for (int cycle = 0; cycle < 2; ++cycle) {
        WinRect n{};
        ASSERT_TRUE(getNormalRect(win, &n));
        EXPECT_EQ(n.left, 40) << cycle;
        EXPECT_EQ(n.top, 30) << cycle;
        EXPECT_EQ(n.width(), 700) << cycle;
        EXPECT_EQ(n.height(), 550) << cycle;
        showWindow(win, SW_RESTORE);
        processMessagesFor(20);
        showWindow(win, SW_SHOWMAXIMIZED);
        processMessagesFor(20);
    }
}

// Owned windows (palettes, dialogs) are sized by their own area, the same with a window manager's
// frame or without one; those without a sizing border keep one size, maximised or not.
TEST_F(SizingTest, OwnedWindowsKeepTheirOwnSizeWithAFrameAroundThem)
{
    struct Case {
        uint32_t style;
        bool fixed;
    };
    for (const Case c : {Case{WS_POPUP | WS_CAPTION | WS_SYSMENU, true},
                         Case{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, false}}) {
        WindowHandle owned = createWindowEx(WS_EX_TOOLWINDOW, "SizingWindow", "p", c.style, 0, 0, 10, 10, win,
                                            nullptr, nullptr);
        ASSERT_NE(owned, nullptr);
        moveWindow(owned, 50, 60, 208, 317, false);
        showWindow(owned, SW_SHOWNORMAL);
        processMessagesFor(20);
        WinRect client{}, rect{}, normal{};
        getClientRect(owned, &client);
        getWindowRect(owned, &rect);
        getNormalRect(owned, &normal);
        EXPECT_EQ(client.width(), 208) << c.fixed;
        EXPECT_EQ(client.height(), 317) << c.fixed;
        EXPECT_EQ(rect.left, 50) << c.fixed;
        EXPECT_EQ(rect.top, 60) << c.fixed;
        EXPECT_EQ(rect.width(), 208) << c.fixed;
        EXPECT_EQ(normal.left, 50) << c.fixed;
        EXPECT_EQ(normal.height(), 317) << c.fixed;
        // The program may still change the size (a palette collapsing to its upper part).
        moveWindow(owned, 50, 60, 208, 250, true);
        processPendingMessages();
        getClientRect(owned, &client);
        EXPECT_EQ(client.height(), 250) << c.fixed;
        if (c.fixed) {
            showWindow(owned, SW_SHOWMAXIMIZED);
            processMessagesFor(20);
            getClientRect(owned, &client);
            EXPECT_EQ(client.width(), 208);
            EXPECT_EQ(client.height(), 250);
        }
        destroyWindow(owned);
    }
}

// Full screen covers the screen exactly, without the sizing limits of the normal frame, and gives the
// window back its rectangle when it ends.
TEST_F(SizingTest, FullScreenCoversTheScreenAndReturnsExactly)
{
    moveWindow(win, 40, 30, 500, 400, false);
    showWindow(win, SW_SHOWNORMAL);
    processMessagesFor(20);
    const WinRect before = outer();
    WinRect clientBefore{};
    getClientRect(win, &clientBefore);
    WinRect screen{};
    ASSERT_TRUE(getVirtualScreen(&screen));
    ASSERT_TRUE(setFullScreen(win, true));
    processMessagesFor(700);
    const WinRect full = outer();
    EXPECT_EQ(full.left, screen.left);
    EXPECT_EQ(full.top, screen.top);
    EXPECT_EQ(full.width(), screen.width());  // beyond kMaxSide
    EXPECT_EQ(full.height(), screen.height());
    ASSERT_TRUE(setFullScreen(win, false));
    processMessagesFor(100);
    const WinRect after = outer();
    WinRect clientAfter{};
    getClientRect(win, &clientAfter);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(clientAfter.width(), clientBefore.width());
    EXPECT_EQ(clientAfter.height(), clientBefore.height());
}

}  // namespace
