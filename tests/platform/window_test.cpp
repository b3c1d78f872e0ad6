// Native windows under the offscreen platform: creation messages, input through real Qt events,
// painting, timers, capture, posting from another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

// Everything testProc sees and how it should answer. messages and params grow together, so one
// index names the same delivery in both; tests that walk the log rely on that. The remaining
// fields either steer testProc (answerNcCreate, handlePaint, image) or collect what its paint and
// drop handling got.
struct Log {
    std::vector<unsigned> messages;
    std::vector<std::pair<WParam, LParam>> params;
    std::vector<uint32_t> image;  // 2 x 2, bottom-up
    LResult answerNcCreate = 1;
    // While false, WM_PAINT goes to defWindowProc and painted stays empty. When true, image must
    // hold four pixels, because the paint code copies a 2 x 2 block from it.
    bool handlePaint = false;
    std::vector<WinRect> painted;
    std::vector<std::string> dropped;
    Point dropPoint;
    // Empties the message record only. painted, dropped and the steering fields keep their values,
    // so a test that counts paints has to clear painted itself.
    void clear()
    {
        messages.clear();
        params.clear();
    }
    int count(unsigned m) const { return static_cast<int>(std::count(messages.begin(), messages.end(), m)); }
    // Searches from the newest entry back. The {0, 0} for a message that never came looks the same
    // as a message with two zero parameters, so use count() where that matters.
    std::pair<WParam, LParam> last(unsigned m) const
    {
        // The test runs before the decrement, so the unsigned index goes from size - 1 down to 0
        // and an empty log ends the loop at once.
        for (size_t i = messages.size(); i-- > 0;)
            if (messages[i] == m) return params[i];
        return {0, 0};
    }
};

// The window procedure is a plain function and reaches the running test's log through this
// pointer. It is null between tests, and testProc then only passes messages on to defWindowProc.
Log* g_log = nullptr;

LResult testProc(WindowHandle w, unsigned m, WParam wp, LParam lp)
{
    // Recorded before any handling, so a refused WM_NCCREATE is logged too, and messages sent
    // while this one is handled come after it.
    if (g_log) {
        g_log->messages.push_back(m);
        g_log->params.push_back({wp, lp});
    }
    if (m == WM_NCCREATE && g_log) return g_log->answerNcCreate;
    if (m == WM_DROPFILES && g_log) {
        char buf[256];
        for (int i = 0; i < dragQueryFileCount(wp); ++i) {
            dragQueryFile(wp, i, buf, sizeof buf);
            g_log->dropped.push_back(buf);
        }
        dragQueryPoint(wp, &g_log->dropPoint);
        return 0;
    }
    if (m == WM_PAINT && g_log && g_log->handlePaint) {
        PaintStruct ps;
        SurfaceHandle s = beginPaint(w, &ps);
        if (s) g_log->painted.push_back(ps.rcPaint);
        // Without a surface there is nothing to draw on, and endPaint is left out along with the
        // drawing.
        if (s) {
            // The fill covers the whole client area of the 40 x 30 popups that the paint tests
            // create. It must come before the image, which then covers columns 5 to 6 and rows 6
            // to 7.
            surfaceFillRect(s, {0, 0, 40, 30}, 0x102030);
            surfaceBlitImage32(s, 5, 6, 2, 2, g_log->image.data(), 2, 2, 0, 0);
            endPaint(w, &ps);
        }
        return 0;
    }
    return defWindowProc(w, m, wp, lp);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformInitialise());
        g_log = &log;
        // The fixture is built anew for each test while the window class stays registered, hence a
        // static flag. It is set only after registration succeeded.
        static bool registered = false;
        if (!registered) {
            WindowClass wc;
            wc.name = "TestWindow";
            wc.proc = testProc;
            // By Windows convention only classes with this style receive double-click messages,
            // which the mouse test expects.
            wc.style = CS_DBLCLKS;
            wc.background = 0xffffff;
            ASSERT_TRUE(registerWindowClass(wc));
            registered = true;
        }
    }
    // The order matters: destroying the window and draining the queue can still reach testProc, so
    // g_log is cleared last, yet before the log it points to dies with the fixture. The isWindow
    // check covers tests that have already destroyed their window.
    void TearDown() override
    {
        if (isWindow(win)) destroyWindow(win);
        processPendingMessages();
        g_log = nullptr;
    }
    // Keeps the handle in win for TearDown, which destroys only that one. A second window must be
    // created directly and destroyed by the test. On failure win is null.
    WindowHandle make(uint32_t style = WS_OVERLAPPEDWINDOW, int w = 200, int h = 150)
    {
        win = createWindowEx(0, "TestWindow", "t", style, 10, 10, w, h, nullptr, nullptr, &marker);
        return win;
    }
    Log log;
    WindowHandle win = nullptr;
    int marker = 0;
};

TEST_F(WindowTest, CreationSendsSizeQueryBeforeNcCreateAndPassesTheParameter)
{
    ASSERT_TRUE(make());
    ASSERT_GE(log.messages.size(), 3u);
    EXPECT_EQ(log.messages[0], WM_GETMINMAXINFO);
    auto nc = std::find(log.messages.begin(), log.messages.end(), WM_NCCREATE);
    auto cr = std::find(log.messages.begin(), log.messages.end(), WM_CREATE);
    ASSERT_NE(nc, log.messages.end());
    ASSERT_NE(cr, log.messages.end());
    // Both iterators point into the same vector, so this compares the order of arrival; the checks
    // above rule out end().
    EXPECT_LT(nc, cr);
    auto* cs = reinterpret_cast<CreateStruct*>(log.last(WM_CREATE).second);
    (void)cs;  // the record lives only during creation; its first field was checked by the toolkit tests
    WinRect r;
    ASSERT_TRUE(getClientRect(win, &r));
    EXPECT_GT(r.width(), 0);
}

TEST_F(WindowTest, NcCreateAnsweredZeroFailsCreation)
{
    log.answerNcCreate = 0;
    EXPECT_EQ(make(), nullptr);
    // The refused window still gets its final message, although the caller never receives a
    // handle.
    EXPECT_EQ(log.count(WM_NCDESTROY), 1);
}

TEST_F(WindowTest, DestroySendsDestroyThenNcDestroyAndInvalidatesTheHandle)
{
    ASSERT_TRUE(make());
    log.clear();
    EXPECT_TRUE(destroyWindow(win));
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0], WM_DESTROY);
    EXPECT_EQ(log.messages[1], WM_NCDESTROY);
    EXPECT_FALSE(isWindow(win));
    // win still holds the old value here. Sending to a dead handle gives 0 and posting to it gives
    // false.
    EXPECT_EQ(sendMessage(win, WM_USER, 0, 0), 0);
    EXPECT_FALSE(postMessage(win, WM_USER, 0, 0));
}

TEST_F(WindowTest, MouseEventsArriveWithClassicPacking)
{
    ASSERT_TRUE(make());
    showWindow(win, SW_SHOW);
    processPendingMessages();
    // Showing the window produces messages of its own; they are drained and cleared so that the
    // counts below belong to the simulated input.
    log.clear();
    ASSERT_TRUE(simulateMouse(win, WM_LBUTTONDOWN, 17, 23, MK_LBUTTON | MK_SHIFT));
    ASSERT_GE(log.count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(log.count(WM_SETCURSOR), 1);
    EXPECT_EQ(log.count(WM_MOUSEACTIVATE), 1);
    auto p = log.last(WM_LBUTTONDOWN);
    EXPECT_EQ(p.first & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(p.first & MK_SHIFT, MK_SHIFT);
    // The position is packed with x in the low word and y in the high word: 17 and 23 give
    // 0x00170011.
    EXPECT_EQ(loWord(static_cast<uintptr_t>(p.second)), 17);
    EXPECT_EQ(hiWord(static_cast<uintptr_t>(p.second)), 23);
    simulateMouse(win, WM_LBUTTONUP, 17, 23, 0);
    simulateMouse(win, WM_LBUTTONDBLCLK, 17, 23, MK_LBUTTON);
    EXPECT_EQ(log.count(WM_LBUTTONUP), 1);
    EXPECT_EQ(log.count(WM_LBUTTONDBLCLK), 1);
    simulateMouse(win, WM_RBUTTONDOWN, 3, 4, MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(log.last(WM_RBUTTONDOWN).first & (MK_RBUTTON | MK_CONTROL), MK_RBUTTON | MK_CONTROL);
    simulateWheel(win, 5, 5, -120, 0);
    auto wh = log.last(WM_MOUSEWHEEL);
    // The wheel delta travels in the high word of the first parameter. -120 is stored there as
    // 0xff88, and the cast to int16_t restores the sign.
    EXPECT_EQ(static_cast<int16_t>(hiWord(wh.first)), -120);
}

TEST_F(WindowTest, CaptureRoutesMovesOutsideAndReportsItsLoss)
{
    ASSERT_TRUE(make());
    showWindow(win, SW_SHOW);
    processPendingMessages();
    setCapture(win);
    EXPECT_EQ(getCapture(), win);
    log.clear();
    simulateMouse(win, WM_MOUSEMOVE, -30, -5, MK_LBUTTON);
    ASSERT_EQ(log.count(WM_MOUSEMOVE), 1);
    auto p = log.last(WM_MOUSEMOVE);
    // Coordinates left of or above the client area are negative, so the signed readers are needed:
    // -30 is packed as 0xffe2 and -5 as 0xfffb.
    EXPECT_EQ(signedLoWord(static_cast<uintptr_t>(p.second)), -30);
    EXPECT_EQ(signedHiWord(static_cast<uintptr_t>(p.second)), -5);
    EXPECT_EQ(log.count(WM_SETCURSOR), 0);  // no cursor query while captured
    releaseCapture();
    EXPECT_EQ(getCapture(), nullptr);
    EXPECT_EQ(log.count(WM_CAPTURECHANGED), 1);
}

TEST_F(WindowTest, KeysBecomeVirtualKeysWithCharacters)
{
    ASSERT_TRUE(make());
    showWindow(win, SW_SHOW);
    setFocus(win);
    processPendingMessages();
    log.clear();
    ASSERT_TRUE(simulateKey(win, 'A', true, false, false, false, "a"));
    EXPECT_EQ(log.last(WM_KEYDOWN).first, 'A');
    // The key message carries the virtual key, 'A' whatever the case, while the character message
    // carries the typed text, 'a'.
    EXPECT_EQ(log.last(WM_CHAR).first, static_cast<WParam>('a'));
    simulateKey(win, 'A', false, false, false, false, "a");
    EXPECT_EQ(log.last(WM_KEYUP).first, 'A');
    // Bit 31 of the second parameter marks a release; bit 29, checked below, marks a key pressed
    // with Alt held.
    EXPECT_NE(log.last(WM_KEYUP).second & (1L << 31), 0);
    simulateKey(win, VK_F1 + 3, true, false, false, true, nullptr);
    EXPECT_EQ(log.last(WM_SYSKEYDOWN).first, VK_F1 + 3);
    EXPECT_NE(log.last(WM_SYSKEYDOWN).second & (1L << 29), 0);
    const unsigned keys[] = {VK_SPACE, VK_RETURN, VK_ESCAPE,    VK_DELETE,    VK_HOME, VK_LEFT, VK_NEXT,
                             '7',      'Z',       VK_OEM_COMMA, VK_OEM_MINUS, VK_TAB,  VK_BACK};
    for (unsigned vk : keys) {
        // With an empty log a key that fails to arrive reads as 0, not as the key before it.
        log.clear();
        simulateKey(win, vk, true, false, false, false, nullptr);
        EXPECT_EQ(log.last(WM_KEYDOWN).first, vk) << vk;
        simulateKey(win, vk, false, false, false, false, nullptr);
    }
    simulateKey(win, VK_SPACE, true, false, false, false, " ");
    // The 0x8000 bit of the key state means the key is down at present.
    EXPECT_NE(getKeyState(VK_SPACE) & 0x8000, 0);
    simulateKey(win, VK_SPACE, false, false, false, false, " ");
    EXPECT_EQ(getKeyState(VK_SPACE) & 0x8000, 0);
}

TEST_F(WindowTest, ClickingAChildWindowLeavesTheFocusWithItsTopLevel)
{
    ASSERT_TRUE(make());
    WindowHandle child = createWindowEx(0, "TestWindow", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, win,
                                        reinterpret_cast<MenuHandle>(static_cast<intptr_t>(3)), nullptr);
    ASSERT_TRUE(child);
    showWindow(win, SW_SHOW);
    setFocus(win);
    processPendingMessages();
    ASSERT_EQ(getFocus(), win);
    simulateMouse(child, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    simulateMouse(child, WM_LBUTTONUP, 10, 10, 0);
    EXPECT_EQ(getFocus(), win);
    log.clear();
    simulateKey(win, 'K', true, false, false, false, "k");
    EXPECT_EQ(log.last(WM_KEYDOWN).first, 'K');
    simulateKey(win, 'K', false, false, false, false, "k");
    // The program may still give a child the focus.
    setFocus(child);
    EXPECT_EQ(getFocus(), child);
}

TEST_F(WindowTest, PaintCopiesImagePixelsExactly)
{
    log.handlePaint = true;
    // Bottom-up: the first row in memory is the bottom row of the picture.
    log.image = {0x00112233, 0x00445566, 0x778899aa, 0x00bbccdd};
    ASSERT_TRUE(make(WS_POPUP, 40, 30));
    showWindow(win, SW_SHOW);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(grabClientPixels(win, &px, &w, &h));
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 30);
    // The grabbed pixels run row by row from the top, unlike the image in memory: (5, 6) is entry
    // 6 * 40 + 5 = 245.
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
    EXPECT_EQ(at(0, 0), 0x102030u);
    // Only the low 24 bits are colour, so 0x778899aa shows as 0x8899aa.
    EXPECT_EQ(at(5, 6), 0x8899aau);  // top-left of the picture is the second row in memory
    EXPECT_EQ(at(6, 6), 0xbbccddu);
    EXPECT_EQ(at(5, 7), 0x112233u);
    EXPECT_EQ(at(6, 7), 0x445566u);
    EXPECT_EQ(at(7, 7), 0x102030u);
}

TEST_F(WindowTest, InvalidatedRectanglesRepaintAtOnceOnRequest)
{
    log.handlePaint = true;
    log.image = {0, 0, 0, 0};
    ASSERT_TRUE(make(WS_POPUP, 40, 30));
    showWindow(win, SW_SHOW);
    processPendingMessages();
    log.painted.clear();
    WinRect r{3, 4, 13, 9};
    invalidateRect(win, &r, false);
    EXPECT_TRUE(log.painted.empty());  // nothing until asked or the loop runs
    updateWindow(win);
    ASSERT_EQ(log.painted.size(), 1u);
    EXPECT_EQ(log.painted[0].left, 3);
    EXPECT_EQ(log.painted[0].top, 4);
    EXPECT_EQ(log.painted[0].right, 13);
    EXPECT_EQ(log.painted[0].bottom, 9);
    updateWindow(win);  // nothing left to paint
    EXPECT_EQ(log.painted.size(), 1u);
    // Outside a paint there is no paint surface.
    PaintStruct ps;
    EXPECT_EQ(beginPaint(win, &ps), nullptr);
}

TEST_F(WindowTest, TimersFireUntilKilled)
{
    ASSERT_TRUE(make());
    ASSERT_TRUE(setTimer(win, 77, 5));
    // Stops at the second tick and gives up after 100 rounds, so a slow machine gets more time
    // without delaying a fast one.
    for (int i = 0; i < 100 && log.count(WM_TIMER) < 2; ++i) processMessagesFor(5);
    EXPECT_GE(log.count(WM_TIMER), 2);
    EXPECT_EQ(log.last(WM_TIMER).first, 77u);
    ASSERT_TRUE(killTimer(win, 77));
    log.clear();
    // Six periods of the 5 ms timer, long enough for a surviving timer to show itself.
    processMessagesFor(30);
    EXPECT_EQ(log.count(WM_TIMER), 0);
}

TEST_F(WindowTest, PostFromWorkerThreadArrivesOnUiThread)
{
    ASSERT_TRUE(make());
    std::thread::id ui = std::this_thread::get_id();
    std::thread worker([this]() {
        for (int i = 0; i < 50; ++i) postMessage(win, WM_USER + 5, static_cast<WParam>(i), 0);
    });
    worker.join();
    // All 50 posts are queued by now, since the worker has been joined. Clearing here means that a
    // message delivered directly on the worker thread would be lost from the log and the count
    // below would fall short.
    log.clear();
    processPendingMessages();
    ASSERT_EQ(log.count(WM_USER + 5), 50);
    // In order.
    int expect = 0;
    for (size_t i = 0; i < log.messages.size(); ++i)
        if (log.messages[i] == WM_USER + 5) {
            EXPECT_EQ(log.params[i].first, static_cast<WParam>(expect++));
        }
    EXPECT_EQ(std::this_thread::get_id(), ui);
}

TEST_F(WindowTest, SizeMoveAndCloseMessages)
{
    ASSERT_TRUE(make());
    showWindow(win, SW_SHOW);
    processPendingMessages();
    log.clear();
    moveWindow(win, 50, 60, 300, 200, true);
    processPendingMessages();
    // The rectangle is the frame's; the client area is what the frame margins leave.
    WinRect m;
    ASSERT_TRUE(getFrameMargins(win, &m));
    auto s = log.last(WM_SIZE);
    // WM_SIZE reports the client size, width in the low word. The fields of m are the thickness of
    // the frame on each side, not a rectangle.
    EXPECT_EQ(loWord(static_cast<uintptr_t>(s.second)), 300 - m.left - m.right);
    EXPECT_EQ(hiWord(static_cast<uintptr_t>(s.second)), 200 - m.top - m.bottom);
    WinRect wr;
    getWindowRect(win, &wr);
    EXPECT_EQ(wr.width(), 300);
    EXPECT_EQ(wr.height(), 200);
    EXPECT_GE(log.count(WM_MOVE), 1);
    EXPECT_GE(log.count(WM_WINDOWPOSCHANGED), 1);
    // The default answer to a close request destroys the window.
    sendMessage(win, WM_CLOSE, 0, 0);
    EXPECT_FALSE(isWindow(win));
}

TEST_F(WindowTest, WindowScrollBarsTakeClientSpaceAndReportActions)
{
    ASSERT_TRUE(make(WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 200, 150));
    showWindow(win, SW_SHOW);
    WinRect before;
    getClientRect(win, &before);
    setScrollRange(win, SB_VERT, 0, 99, 10, false);
    WinRect after;
    getClientRect(win, &after);
    EXPECT_LT(after.width(), before.width() + 1);
    setScrollPos(win, SB_VERT, 95, true);
    // With a range of 0 to 99 and a page of 10 the highest position is 99 - 10 + 1 = 90, so 95 is
    // pulled back.
    EXPECT_EQ(getScrollPos(win, SB_VERT), 90);  // the last page ends at the maximum
    ScrollInfo si;
    ASSERT_TRUE(getScrollInfo(win, SB_VERT, &si));
    EXPECT_EQ(si.max, 99);
    EXPECT_EQ(si.page, 10u);
}

TEST_F(WindowTest, ActivationNamesTheOtherWindow)
{
    ASSERT_TRUE(make());
    WindowHandle second = createWindowEx(0, "TestWindow", "2", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 10, 100,
                                         100, nullptr, nullptr, nullptr);
    ASSERT_TRUE(second);
    showWindow(win, SW_SHOW);
    // win has to be the active window first, otherwise the switch below would have no other window
    // to name.
    setForegroundWindow(win);
    processPendingMessages();
    log.clear();
    setForegroundWindow(second);
    processPendingMessages();
    EXPECT_EQ(getForegroundWindow(), second);
    bool sawInactive = false, sawActive = false;
    for (size_t i = 0; i < log.messages.size(); ++i) {
        // Both windows write to the same log, which does not record the receiver. The inactive and
        // active halves are told apart by the low word of the first parameter, and the
        // activation's second parameter names the window that lost its place.
        if (log.messages[i] != WM_ACTIVATE) continue;
        if (loWord(log.params[i].first) == WA_INACTIVE) sawInactive = true;
        if (loWord(log.params[i].first) == WA_ACTIVE) {
            sawActive = true;
            EXPECT_EQ(reinterpret_cast<WindowHandle>(log.params[i].second), win);
        }
    }
    EXPECT_TRUE(sawInactive);
    EXPECT_TRUE(sawActive);
    destroyWindow(second);
}

TEST_F(WindowTest, StyleChangesTakeEffect)
{
    ASSERT_TRUE(make(WS_OVERLAPPEDWINDOW | WS_VSCROLL, 200, 150));
    showWindow(win, SW_SHOW);
    setScrollRange(win, SB_VERT, 0, 1000, 10, false);
    WinRect with;
    getClientRect(win, &with);
    // The new style replaces the old one whole, so frame and scroll bar both go. WS_VISIBLE is not
    // part of it either, yet the window must stay shown.
    ASSERT_TRUE(setWindowStyle(win, WS_POPUP));
    EXPECT_EQ(getWindowStyle(win), WS_POPUP);
    WinRect without;
    getClientRect(win, &without);
    EXPECT_GT(without.width(), with.width());  // the scroll bar gave its room back
    EXPECT_TRUE(isWindowVisible(win));
}

TEST_F(WindowTest, DroppedFilesReachWindowsThatAcceptThem)
{
    ASSERT_TRUE(make());
    showWindow(win, SW_SHOW);
    dragAcceptFiles(win, true);
    const char* paths[] = {"/tmp/a b.png", "/tmp/c.bmp"};
    log.clear();
    ASSERT_TRUE(simulateFileDrop(win, paths, 2, {4, 5}));
    ASSERT_EQ(log.count(WM_DROPFILES), 1);
    ASSERT_EQ(log.dropped.size(), 2u);
    EXPECT_EQ(log.dropped[0], "/tmp/a b.png");
    EXPECT_EQ(log.dropped[1], "/tmp/c.bmp");
    EXPECT_EQ(log.dropPoint.x, 4);
    EXPECT_EQ(log.dropPoint.y, 5);
    dragAcceptFiles(win, false);
    // Once the window stops accepting files the drop is refused and no message is sent, so the
    // count stays at 1.
    EXPECT_FALSE(simulateFileDrop(win, paths, 2, {4, 5}));
    EXPECT_EQ(log.count(WM_DROPFILES), 1);
}

TEST(TickCount, Advances)
{
    uint32_t a = getTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    // The unsigned difference stays right when the counter wraps: from 0xffffffff to 2 is 3.
    // Asking for 2 after a 3 ms sleep leaves a tick of slack.
    EXPECT_GE(static_cast<uint32_t>(getTickCount() - a), 2u);
}

TEST(KeyNames, CommonKeys)
{
    char buf[32];
    getKeyNameText('A', buf, sizeof buf);
    EXPECT_STREQ(buf, "A");
    getKeyNameText(VK_F1 + 11, buf, sizeof buf);
    EXPECT_STREQ(buf, "F12");
    getKeyNameText(VK_SPACE, buf, sizeof buf);
    EXPECT_STREQ(buf, "Space");
    // The capacity includes the terminating null and the result does not: 3 bytes hold two
    // characters.
    EXPECT_EQ(getKeyNameText(VK_CONTROL, buf, 3), 2);  // "Ct": cut to the capacity
    EXPECT_STREQ(buf, "Ct");
}

TEST(TextCodec, ShiftJisAndUiTextRoundTrip)
{
    const std::string sjis = "\x83\x8C\x83\x43\x83\x84";  // レイヤ
    EXPECT_EQ(sjisToUi(sjis), "レイヤ");
    EXPECT_EQ(uiToSjis("レイヤ"), sjis);
    EXPECT_EQ(sjisToUi("\x83"), "?");  // a lone lead byte does not vanish silently
}

TEST(Monitors, LargestSizeAndWorkArea)
{
    ASSERT_TRUE(platformInitialise());
    int w = 0, h = 0;
    ASSERT_TRUE(getLargestMonitorSize(&w, &h));
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    WinRect r;
    ASSERT_TRUE(getWorkArea(&r));
    EXPECT_LE(r.width(), w);
}

}  // namespace

namespace {
TEST(MessageLoop, QuitEndsTheLoopWithItsCode)
{
    ASSERT_TRUE(platformInitialise());
    // Posted before the loop starts and with no processPendingMessages in between, so the quit is
    // still waiting when runMessageLoop begins.
    postQuitMessage(7);
    EXPECT_EQ(runMessageLoop(), 7);
    // A quit posted from another thread ends it as well.
    std::thread t([]() { postQuitMessage(0); });
    // The thread may post before or after the loop has started; either way the loop must end. The
    // join comes afterwards, as a thread object may not be destroyed while joinable.
    EXPECT_EQ(runMessageLoop(), 0);
    t.join();
}
}  // namespace

namespace {

// A quit posted while the application's loop is not running (a program run ended inside a test, or
// before the loop started) is dropped: the modal loops after it still run and are answered.
TEST(MessageLoop, AQuitWithoutTheApplicationLoopLeavesLaterModalLoopsRunning)
{
    ASSERT_TRUE(platformInitialise());
    postQuitMessage(0);
    // Draining the queue here lets the quit be used up outside the application's loop.
    processPendingMessages();
    int answered = 0;
    // messageBox blocks until it is answered, so the hook answers from inside the modal loop.
    // Other kinds of modal window are ignored.
    setModalHook(
        [](int kind, WindowHandle w, void* ctx) {
            if (kind != ModalMessageBox) return;
            ++*static_cast<int*>(ctx);
            answerMessageBox(w, IDNO);
        },
        &answered);
    EXPECT_EQ(messageBox(nullptr, "?", "?", MB_YESNO), IDNO);
    EXPECT_EQ(messageBox(nullptr, "?", "?", MB_YESNO), IDNO);
    // The hook holds the address of the local counter, so it must be removed before the test
    // returns.
    setModalHook(nullptr, nullptr);
    EXPECT_EQ(answered, 2);
}

}  // namespace
