// The palette windows at start-up and exit: default placement, visibility from the view flags, the
// view menu toggles, the layer accelerators and the geometry written back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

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
#include "settings/size_list.h"
#include "ui/control_window.h"
#include "ui/layer_window.h"
#include "ui/size_list_window.h"

namespace fs = std::filesystem;

namespace {

WinRect rectOf(WindowHandle w)
{
    WinRect r;
    getWindowRect(w, &r);
    return r;
}

// The question about unsaved changes at exit is answered No.
void answerNo(int kind, WindowHandle window, void*)
{
    // Other kinds of modal window are left alone.
    if (kind == ModalMessageBox) answerMessageBox(window, IDNO);
}

// The popup handler brings the marks up to date, so it has to run before the state is read. Index
// 2 is the view menu's position on the bar.
bool menuChecked(MainWindow& main, int id)
{
    main.onInitMenuPopup(getSubMenu(main.menuBar, 2), 2, false);
    return (getMenuState(main.menuBar, static_cast<unsigned>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

TEST(PaletteStartup, DefaultPlacementTogglesAcceleratorsAndSavedGeometry)
{
    const fs::path dir = fs::temp_directory_path() / ("linetta_palettes_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "portable");  // a copy that keeps its settings beside it
    ASSERT_TRUE(initialiseApplication("", StartupOptions{dir.string()}));
    processPendingMessages();
    MainWindow& main = mainWindow();
    const WinRect r = rectOf(main.hwnd);

    const WinRect ctl = rectOf(controlWindow().hwnd);
    EXPECT_EQ(ctl.left, r.right - 270);
    EXPECT_EQ(ctl.top, r.top + 55);
    const WinRect layer = rectOf(layerWindow().hwnd);
    EXPECT_EQ(layer.left, r.left + 10);
    EXPECT_EQ(layer.top, r.bottom - 270);
    EXPECT_EQ(layer.height(), 240);
    const WinRect sizes = rectOf(sizeListWindow().hwnd);
    EXPECT_EQ(sizes.left, r.left + 7);
    EXPECT_EQ(sizes.top, r.top + 120);
    EXPECT_EQ(sizes.width(), 150);
    EXPECT_EQ(sizes.height(), 150);
    EXPECT_TRUE(isWindowVisible(controlWindow().hwnd));
    EXPECT_TRUE(isWindowVisible(layerWindow().hwnd));
    EXPECT_FALSE(isWindowVisible(sizeListWindow().hwnd));

    // The caption follows the zoom.
    appView().setZoom(200);
    char caption[80] = {};
    getWindowText(controlWindow().hwnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "(400x400) [200%] [0度]");

    // A stroke on the canvas refreshes the current row's thumbnail at pen-up.
    {
        WinRect c;
        getClientRect(main.canvas.hwnd, &c);
        const int cx = c.width() / 2, cy = c.height() / 2;
        // The thumbnail cell of row 0.
        auto thumbnail = [] {
            std::vector<uint32_t> px, cell;
            int w = 0, h = 0;
            grabClientPixels(layerWindow().list.hwnd, &px, &w, &h);
            for (int y = 2; y < 33; ++y)
                for (int x = 2; x < 32; ++x) cell.push_back(px[static_cast<size_t>(y * w + x)]);
            return cell;
        };
        const std::vector<uint32_t> before = thumbnail();
        // A diagonal crosses the thumbnail's sample rows and columns.
        simulateMouse(main.canvas.hwnd, WM_LBUTTONDOWN, cx - 100, cy - 100, MK_LBUTTON);
        for (int i = 1; i <= 40; ++i)
            simulateMouse(main.canvas.hwnd, WM_MOUSEMOVE, cx - 100 + i * 5, cy - 100 + i * 5, MK_LBUTTON);
        simulateMouse(main.canvas.hwnd, WM_LBUTTONUP, cx + 100, cy + 100, 0);
        processPendingMessages();
        int ink = 0;
        const DensityPlane& plane = appDocument().current->plane;
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x) ink += plane.at(x, y) != 0;
        EXPECT_GT(ink, 0);
        EXPECT_NE(thumbnail(), before);
    }

    // A pick in the size list moves the control window's size slider.
    appState().sizes.append(345, 0);
    sizeListWindow().rebuild();
    simulateMouse(sizeListWindow().hwnd, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    simulateMouse(sizeListWindow().hwnd, WM_LBUTTONUP, 10, 10, 0);
    EXPECT_EQ(controlWindow().sliders[0].value, 345);
    appState().sizes.clear();

    // The view menu's marks follow the windows, whichever way they were toggled.
    EXPECT_TRUE(menuChecked(main, cmdLayerWindow));
    EXPECT_TRUE(main.executeCommand(cmdLayerWindow));
    EXPECT_FALSE(isWindowVisible(layerWindow().hwnd));
    EXPECT_FALSE(menuChecked(main, cmdLayerWindow));
    sendMessage(controlWindow().hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(isWindowVisible(controlWindow().hwnd));
    EXPECT_FALSE(menuChecked(main, cmdControlWindow));
    EXPECT_TRUE(main.executeCommand(cmdSizeListWindow));
    EXPECT_TRUE(isWindowVisible(sizeListWindow().hwnd));
    EXPECT_TRUE(menuChecked(main, cmdSizeListWindow));
    simulateKey(main.hwnd, 'L', true, false, true, false, nullptr);
    simulateKey(main.hwnd, 'L', false, false, true, false, nullptr);
    EXPECT_TRUE(isWindowVisible(layerWindow().hwnd));

    // Ctrl+Shift+N and Ctrl+Shift+D reach the layer window's buttons.
    simulateKey(main.hwnd, 'N', true, true, true, false, nullptr);
    simulateKey(main.hwnd, 'N', false, true, true, false, nullptr);
    EXPECT_EQ(appDocument().layerCount(), 2);
    simulateKey(main.hwnd, 'D', true, true, true, false, nullptr);
    simulateKey(main.hwnd, 'D', false, true, true, false, nullptr);
    // A plain key afterwards: Qt takes the modifiers it reports from the last simulated press, and the
    // tests after this one start with nothing held.
    simulateKey(main.hwnd, VK_F24, true, false, false, false, nullptr);
    simulateKey(main.hwnd, VK_F24, false, false, false, false, nullptr);
    EXPECT_EQ(appDocument().layerCount(), 1);
    EXPECT_EQ(appDocument().history.undoCount(), 3);  // the stroke, the new layer, its deletion

    moveWindow(layerWindow().hwnd, r.left + 20, r.top + 30, layer.width(), 300, true);
    setModalHook(answerNo, nullptr);
    sendMessage(main.hwnd, WM_CLOSE, 0, 0);
    setModalHook(nullptr, nullptr);
    std::ifstream in(dir / "config.ini");
    std::stringstream text;
    text << in.rdbuf();
    const std::string ini = text.str();
    EXPECT_NE(ini.find("LayerWinX=" + std::to_string(r.left + 20)), std::string::npos);
    EXPECT_NE(ini.find("LayerWinH=300"), std::string::npos);
    EXPECT_NE(ini.find("CtlWinX=" + std::to_string(ctl.left)), std::string::npos);
    EXPECT_NE(ini.find("SListWinLeft=" + std::to_string(sizes.left)), std::string::npos);
    fs::remove_all(dir);
}

// Each start is a run of its own: the windows of the run before are gone, its unsaved state with them,
// and nothing of it is written; the new run starts from its own folder.
TEST(ProgramRuns, EachStartBeginsAfreshAndTheFormerRunWritesNothing)
{
    const fs::path base = fs::temp_directory_path() / ("linetta_runs_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "first");
    fs::create_directories(base / "second");
    // Folders marked portable keep their settings beside the program.
    std::ofstream(base / "first" / "portable");
    std::ofstream(base / "second" / "portable");
    std::ofstream(base / "first" / "config.ini") << "[Env]\r\nDefImgW=320\r\nDefImgH=240\r\nGridW=7\r\n";
    ASSERT_TRUE(initialiseApplication("", StartupOptions{(base / "first").string()}));
    ASSERT_EQ(appDocument().width, 320);
    ASSERT_EQ(appState().settings.GridW, 7);
    ASSERT_TRUE(appDocument().newLayer(false, true));
    appState().settings.GridH = 9;
    fs::remove(base / "first" / "config.ini");

    ASSERT_TRUE(initialiseApplication("", StartupOptions{(base / "second").string()}));
    EXPECT_FALSE(fs::exists(base / "first" / "config.ini"));  // the former run left without its exit
    EXPECT_EQ(appDocument().width, 400);
    EXPECT_EQ(appDocument().layerCount(), 1);
    EXPECT_EQ(appDocument().history.undoCount(), 0);
    EXPECT_NE(appState().settings.GridW, 7);
    EXPECT_NE(appState().settings.GridH, 9);
    EXPECT_TRUE(isWindowVisible(layerWindow().hwnd));

    setModalHook(answerNo, nullptr);
    sendMessage(mainWindow().hwnd, WM_CLOSE, 0, 0);
    setModalHook(nullptr, nullptr);
    EXPECT_TRUE(fs::exists(base / "second" / "config.ini"));
    fs::remove_all(base);
}

}  // namespace
