// The preview and image view windows in the running program: placement from saved geometry (off
// screen, on a monitor that is gone) and from the defaults, hide-all with Tab, the preview following
// strokes, undo and size changes, and its click landing the canvas on the point.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_core.h"
#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/palettes.h"
#include "app/startup.h"
#include "core/document.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "ui/image_view_window.h"
#include "ui/preview_window.h"

namespace fs = std::filesystem;

namespace {

fs::path freshDir(const char* name)
{
    const fs::path dir =
        fs::temp_directory_path() / (std::string("linetta_views_") + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "portable");  // a copy that keeps its settings beside it
    return dir;
}

WinRect rectOf(WindowHandle w)
{
    WinRect r;
    getWindowRect(w, &r);
    return r;
}

void press(WindowHandle w, unsigned vk)
{
    simulateKey(w, vk, true, false, false, false, nullptr);
    simulateKey(w, vk, false, false, false, false, nullptr);
    processPendingMessages();
}

void answerNo(int kind, WindowHandle window, void*)
{
    if (kind == ModalMessageBox) answerMessageBox(window, IDNO);
}

// The preview's client area equals a whole render of the current composite.
bool previewMatchesComposite()
{
    PreviewWindow& p = previewWindow();
    AppSettings copy = appState().settings;
    PreviewView fresh(copy);
    fresh.background = p.view.background;
    fresh.scrollX = p.view.scrollX;
    fresh.scrollY = p.view.scrollY;
    fresh.relayout(p.view.clientW, p.view.clientH, appDocument().composite);
    for (int y = 0; y < p.view.clientH; ++y)
        for (int x = 0; x < p.view.clientW; ++x)
            if (fresh.buffer.pixelAt(x, y) != p.view.buffer.pixelAt(x, y)) return false;
    return true;
}

int inkedPreviewPixels()
{
    const PreviewView& v = previewWindow().view;
    int n = 0;
    for (int y = 0; y < v.clientH; ++y)
        for (int x = 0; x < v.clientW; ++x) n += (v.buffer.pixelAt(x, y) & 0xffffff) != 0xffffff;
    return n;
}

TEST(ViewWindowsStartup, SavedGeometryTabAndThePreviewFollowingTheDocument)
{
    const fs::path dir = freshDir("saved");
    {
        std::ofstream ini(dir / "config.ini");
        // The preview was on a monitor left of the screen that is gone; the image view lies beyond
        // the right edge. The preview was visible at exit.
        ini << "[Window]\r\nPrevWinLeft=-3000\r\nPrevWinTop=-2000\r\nPrevWinRight=-2800\r\nPrevWinBottom=-"
               "1800\r\n"
               "ImgVWinLeft=50000\r\nImgVWinTop=40\r\nImgVWinRight=50180\r\nImgVWinBottom=200\r\n"
               "[Env]\r\nViewFlag=2695\r\n";
    }
    ASSERT_TRUE(initialiseApplication("", StartupOptions{dir.string()}));
    processPendingMessages();
    MainWindow& main = mainWindow();
    WinRect v;
    ASSERT_TRUE(getVirtualScreen(&v));
    PreviewWindow& preview = previewWindow();
    ImageViewWindow& imageView = imageViewWindow();
    const WinRect p = rectOf(preview.hwnd);
    EXPECT_EQ(p.left, v.left);
    EXPECT_EQ(p.top, v.top);
    EXPECT_EQ(p.width(), 200);
    EXPECT_EQ(p.height(), 200);
    const WinRect i = rectOf(imageView.hwnd);
    EXPECT_EQ(i.left, v.right - 180);
    EXPECT_EQ(i.top, 40);
    EXPECT_EQ(i.height(), 160);
    EXPECT_TRUE(isWindowVisible(preview.hwnd));
    EXPECT_FALSE(isWindowVisible(imageView.hwnd));
    EXPECT_EQ(getMenuState(main.menuBar, cmdPreviewWindow, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(getMenuState(main.menuBar, cmdHideAll, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_TRUE(previewMatchesComposite());

    // Tab from the canvas hides the shown windows; a window opened meanwhile is closed again by the
    // second Tab, which brings back exactly what was shown.
    const uint16_t before = appState().settings.ViewFlag;
    press(main.canvas.hwnd, VK_TAB);
    EXPECT_FALSE(isWindowVisible(preview.hwnd));
    EXPECT_TRUE(appState().settings.ViewFlag & kViewWindowsHidden);
    EXPECT_TRUE(main.executeCommand(cmdImageViewWindow));
    EXPECT_TRUE(isWindowVisible(imageView.hwnd));
    press(main.canvas.hwnd, VK_TAB);
    EXPECT_TRUE(isWindowVisible(preview.hwnd));
    EXPECT_FALSE(isWindowVisible(imageView.hwnd));
    EXPECT_EQ(appState().settings.ViewFlag, before);

    // A stroke on the canvas reaches the preview, and so does its undo.
    WinRect c;
    getClientRect(main.canvas.hwnd, &c);
    const int cx = c.width() / 2, cy = c.height() / 2;
    simulateMouse(main.canvas.hwnd, WM_LBUTTONDOWN, cx - 40, cy - 40, MK_LBUTTON);
    for (int k = 1; k <= 16; ++k)
        simulateMouse(main.canvas.hwnd, WM_MOUSEMOVE, cx - 40 + k * 5, cy - 40 + k * 5, MK_LBUTTON);
    simulateMouse(main.canvas.hwnd, WM_LBUTTONUP, cx + 40, cy + 40, 0);
    processPendingMessages();
    EXPECT_GT(inkedPreviewPixels(), 0);
    EXPECT_TRUE(previewMatchesComposite());
    EXPECT_TRUE(main.executeCommand(cmdUndo));
    EXPECT_EQ(inkedPreviewPixels(), 0);
    EXPECT_TRUE(previewMatchesComposite());
    // A size change of the document lays the preview out again.
    ASSERT_TRUE(commandScaleAll(300, 120));
    EXPECT_TRUE(previewMatchesComposite());

    // The jumping button lands the canvas view on the point under it.
    const PreviewView& pv = preview.view;
    const PreviewPoint target{250, 30};
    const PreviewPoint at = pv.imageToWindow(target.x, target.y, 300, 120);
    simulateMouse(preview.hwnd, WM_RBUTTONDOWN, at.x, at.y, MK_RBUTTON);
    simulateMouse(preview.hwnd, WM_RBUTTONUP, at.x, at.y, 0);
    processPendingMessages();
    const ViewGeometry& g = appView().g;
    const ViewPoint centre = g.windowToImageInt(g.halfW(), g.halfH());
    EXPECT_EQ(centre.x, target.x);
    EXPECT_EQ(centre.y, target.y);
    // With the buttons swapped the left one jumps; the right one scrolls the preview instead.
    appState().settings.PrevFlag |= kPreviewSwapButtons;
    simulateMouse(preview.hwnd, WM_LBUTTONDOWN, pv.clientW / 2, pv.clientH / 2, MK_LBUTTON);
    simulateMouse(preview.hwnd, WM_LBUTTONUP, pv.clientW / 2, pv.clientH / 2, 0);
    processPendingMessages();
    const ViewPoint middle = g.windowToImageInt(g.halfW(), g.halfH());
    EXPECT_EQ(middle.x, 150);
    EXPECT_EQ(middle.y, 60);

    // The geometry goes back to config.ini at exit.
    moveWindow(imageView.hwnd, 33, 44, 170, 150, true);
    setModalHook(answerNo, nullptr);
    sendMessage(main.hwnd, WM_CLOSE, 0, 0);
    setModalHook(nullptr, nullptr);
    std::ifstream in(dir / "config.ini");
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_NE(all.str().find("ImgVWinLeft=33\r\nImgVWinTop=44\r\nImgVWinRight=203\r\nImgVWinBottom=194"),
              std::string::npos);
    EXPECT_NE(all.str().find("PrevWinLeft=" + std::to_string(v.left)), std::string::npos);
    fs::remove_all(dir);
}

TEST(ViewWindowsStartup, DefaultPlacementBesideTheMainWindow)
{
    const fs::path dir = freshDir("defaults");
    ASSERT_TRUE(initialiseApplication("", StartupOptions{dir.string()}));
    processPendingMessages();
    const WinRect r = rectOf(mainWindow().hwnd);
    const WinRect p = rectOf(previewWindow().hwnd);
    EXPECT_EQ(p.left, r.left + 7);
    EXPECT_EQ(p.top, r.top + 60);
    EXPECT_EQ(p.width(), 150);
    EXPECT_EQ(p.height(), 150);
    const WinRect i = rectOf(imageViewWindow().hwnd);
    EXPECT_EQ(i.left, r.left + 50);
    EXPECT_EQ(i.top, r.top + 60);
    EXPECT_EQ(i.width(), 150);
    EXPECT_EQ(i.height(), 150);
    EXPECT_FALSE(isWindowVisible(previewWindow().hwnd));
    EXPECT_FALSE(isWindowVisible(imageViewWindow().hwnd));
    EXPECT_TRUE(placementDone());
    // Shown by its command, the preview has its content at once.
    EXPECT_TRUE(mainWindow().executeCommand(cmdPreviewWindow));
    EXPECT_TRUE(isWindowVisible(previewWindow().hwnd));
    EXPECT_TRUE(previewMatchesComposite());
    setModalHook(answerNo, nullptr);
    sendMessage(mainWindow().hwnd, WM_CLOSE, 0, 0);
    setModalHook(nullptr, nullptr);
    fs::remove_all(dir);
}

}  // namespace
