// The preview window on the offscreen platform: the zoom control's cells and menu, the jump and
// scroll buttons and their swap, the close button.
#include <gtest/gtest.h>

#include "platform/menu.h"
#include "tests/ui/palette_fixture.h"
#include "ui/preview_window.h"

namespace {

struct PreviewWindowTest : PaletteFixture {
    PreviewWindow window{model, shell};
    struct ViewHost : CanvasViewHost {
        void clientSize(int32_t& w, int32_t& h) override
        {
            w = 300;
            h = 200;
        }
        void renderAll(SamplerKind) override {}
        void renderImageRect(const Rect&, const Rect*, SamplerKind) override {}
        void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
        void viewChanged() override {}
    } viewHost;

    void SetUp() override
    {
        PaletteFixture::SetUp();
        ASSERT_TRUE(doc.create(400, 400, true));
        view.host = &viewHost;
        view.initialise(100, 300, 200, false);
        view.setImageSize(400, 400);
        view.resetToImageCentre();
        ASSERT_TRUE(window.create(nullptr));
        WinRect r{0, 0, 150, 120};
        adjustWindowRect(window.hwnd, &r);
        moveWindow(window.hwnd, 20, 20, r.width(), r.height(), true);
        showWindow(window.hwnd, SW_SHOWNORMAL);
        window.relayout();
        processPendingMessages();
    }
    void TearDown() override
    {
        destroyWindow(window.hwnd);
        PaletteFixture::TearDown();
    }
    void click(unsigned down, unsigned up, int x, int y, unsigned keys)
    {
        simulateMouse(window.hwnd, down, x, y, keys);
        simulateMouse(window.hwnd, up, x, y, 0);
        processPendingMessages();
    }
    ViewPoint canvasCentre() const { return view.g.windowToImageInt(view.g.halfW(), view.g.halfH()); }
};

TEST_F(PreviewWindowTest, ZoomControlCellsAndMenu)
{
    const int x0 = window.view.clientW - kPreviewZoomControlW;
    settings.PrevScale = 150;
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, x0 + 30, 5, MK_LBUTTON);  // "+"
    EXPECT_EQ(settings.PrevScale, 250);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, x0 + 50, 5, MK_LBUTTON);  // "-"
    EXPECT_EQ(settings.PrevScale, 150);
    // The zoom cell opens the menu: its last item switches fit mode on and lays the preview out.
    setMenuAutoChoice(previewMenuFit);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, x0 + 5, 5, MK_LBUTTON);
    EXPECT_TRUE(settings.PrevFlag & kPreviewFit);
    // The square image fits the client area's height (the smaller side).
    const int fitted = window.view.clientH * 100 / 400;
    EXPECT_LT(window.view.clientH, window.view.clientW);
    EXPECT_EQ(settings.PrevScale, fitted);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, x0 + 30, 5, MK_LBUTTON);
    EXPECT_EQ(settings.PrevScale, fitted);  // the steps do nothing in fit mode
    // A preset out of fit mode.
    settings.PrevFlag = 0;
    setMenuAutoChoice(previewMenuPresetFirst + 3);  // 400, 300, 200, 100
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, x0 + 5, 5, MK_LBUTTON);
    EXPECT_EQ(settings.PrevScale, 100);
    setMenuAutoChoice(0);
    EXPECT_TRUE(shell.commands.empty());
}

TEST_F(PreviewWindowTest, JumpScrollSwapAndClose)
{
    settings.PrevScale = 50;
    window.relayout();
    // The right button jumps: the canvas centre lands on the image point under the pointer.
    const PreviewPoint at = window.view.imageToWindow(100, 300, 400, 400);
    click(WM_RBUTTONDOWN, WM_RBUTTONUP, at.x, at.y, MK_RBUTTON);
    EXPECT_EQ(canvasCentre().x, 100);
    EXPECT_EQ(canvasCentre().y, 300);
    // The left button scrolls the preview; the picture follows the pointer, the canvas stays.
    simulateMouse(window.hwnd, WM_LBUTTONDOWN, 70, 60, MK_LBUTTON);
    simulateMouse(window.hwnd, WM_MOUSEMOVE, 60, 50, MK_LBUTTON);
    simulateMouse(window.hwnd, WM_LBUTTONUP, 60, 50, 0);
    processPendingMessages();
    EXPECT_EQ(window.view.scrollX, 10);
    EXPECT_EQ(window.view.scrollY, 10);
    EXPECT_EQ(canvasCentre().x, 100);
    // Swapped, the left button jumps.
    settings.PrevFlag = kPreviewSwapButtons;
    const PreviewPoint centre = window.view.imageToWindow(200, 200, 400, 400);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, centre.x, centre.y, MK_LBUTTON);
    EXPECT_EQ(canvasCentre().x, 200);
    EXPECT_EQ(canvasCentre().y, 200);
    // Keys go on to the main window; the close button runs the toggle command.
    simulateKey(window.hwnd, 'P', true, false, false, false, nullptr);
    processPendingMessages();
    EXPECT_EQ(shell.keys, std::vector<unsigned>{'P'});
    sendMessage(window.hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(shell.commands, std::vector<int>{shellCmdPreviewWindow});
}

}  // namespace
