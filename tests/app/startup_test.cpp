#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_core.h"
#include "app/document_commands.h"
#include "app/info_window_setup.h"
#include "app/key_dispatch.h"
#include "app/main_window.h"
#include "app/menu_resources.h"
#include "app/palettes.h"
#include "app/startup.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/tablet.h"
#include "platform/window.h"
#include "paint/brush_entry.h"
#include "paint/brush_slots.h"
#include "settings/app_settings.h"
#include "settings/recent_files.h"
#include "ui/control_window.h"
#include "ui/preview_window.h"

namespace fs = std::filesystem;

// Layer and history queries through the program state, without the raster headers here.
int testInkCount();
int testUndoCount();
int testLayerWidth();
bool testWriteDocument(const std::string& path, int w, int h);

namespace {

fs::path freshDir(const char* name)
{
    const fs::path dir = fs::temp_directory_path() /
                         (std::string("linetta_startup_") + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "portable");  // a copy that keeps its settings beside it
    return dir;
}

struct ModalAnswers {
    int messageBoxes = 0;
    std::string lastText;
    int answer = IDNO;
    std::string filePath;
    int fileDialogs = 0;
};

void answerModal(int kind, WindowHandle window, void* ctx)
{
    auto* a = static_cast<ModalAnswers*>(ctx);
    if (kind == ModalMessageBox) {
        char text[512] = {};
        getMessageBoxText(window, text, sizeof text);
        a->lastText = text;
        ++a->messageBoxes;
        answerMessageBox(window, a->answer);
    } else if (kind == ModalSaveFile || kind == ModalOpenFile) {
        ++a->fileDialogs;
        fileDialogAccept(window, a->filePath.c_str());
    }
}

void executeAndCheck(MainWindow& main, int id)
{
    EXPECT_TRUE(main.executeCommand(id)) << id;
}

void drag(WindowHandle w, std::initializer_list<std::pair<int, int>> points)
{
    auto it = points.begin();
    simulateMouse(w, WM_LBUTTONDOWN, it->first, it->second, MK_LBUTTON);
    for (++it; it != points.end(); ++it) simulateMouse(w, WM_MOUSEMOVE, it->first, it->second, MK_LBUTTON);
    const auto last = *(points.end() - 1);
    simulateMouse(w, WM_LBUTTONUP, last.first, last.second, 0);
    processPendingMessages();
}

// The whole life of the program in one process: the window objects exist once.
TEST(Startup, OversizedDefaultImageEndsWithoutAWindow)
{
    const fs::path dir = freshDir("oversized");
    {
        std::ofstream(dir / "config.ini") << "[Env]\r\nDefImgW=9001\r\n";
    }
    EXPECT_FALSE(initialiseApplication("", StartupOptions{dir.string()}));
    EXPECT_EQ(mainWindow().hwnd, nullptr);
    fs::remove_all(dir);
}

TEST(Startup, OpensTheCommandLineDrawsUndoesAndWritesEverythingAtExit)
{
    const fs::path dir = freshDir("full");
    const fs::path docDir = dir / "with space";
    fs::create_directories(docDir);
    const std::string docPath = (docDir / "start.lnt").string();
    ASSERT_TRUE(testWriteDocument(docPath, 320, 240));

    ASSERT_TRUE(initialiseApplication("\"" + docPath + "\"", StartupOptions{dir.string()}));
    MainWindow& main = mainWindow();
    ASSERT_NE(main.hwnd, nullptr);
    EXPECT_EQ(documentWidth(), 320);
    char title[512] = {};
    getWindowText(main.hwnd, title, sizeof title);
    EXPECT_EQ(std::string(title), "Linetta - " + docPath);
    processPendingMessages();

    // A free-hand stroke through real mouse events on the canvas window.
    WinRect client;
    getClientRect(main.canvas.hwnd, &client);
    const int cx = client.width() / 2, cy = client.height() / 2;
    drag(main.canvas.hwnd, {{cx, cy}, {cx + 5, cy}, {cx + 10, cy + 2}, {cx + 20, cy + 4}});
    EXPECT_GT(testInkCount(), 0);
    EXPECT_EQ(testUndoCount(), 1);

    // Ctrl+Z goes through the accelerator table.
    simulateKey(main.hwnd, 'Z', true, false, true, false, nullptr);
    simulateKey(main.hwnd, 'Z', false, false, true, false, nullptr);
    processPendingMessages();
    EXPECT_EQ(testInkCount(), 0);

    // The information window: created hidden at (+7, +150) from the main window, shown by Ctrl+F.
    {
        WindowHandle info = infoWindow().hwnd;
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(isWindowVisible(info));
        WinRect m, r;
        ASSERT_TRUE(getWindowRect(main.hwnd, &m));
        ASSERT_TRUE(getWindowRect(info, &r));
        EXPECT_EQ(r.left, m.left + 7);
        EXPECT_EQ(r.top, m.top + 150);
        simulateKey(main.hwnd, 'F', true, false, true, false, nullptr);
        simulateKey(main.hwnd, 'F', false, false, true, false, nullptr);
        processPendingMessages();
        EXPECT_TRUE(isWindowVisible(info));
        EXPECT_TRUE(appState().settings.ViewFlag & kViewInfoWindow);
        executeAndCheck(main, 40124);
        EXPECT_FALSE(isWindowVisible(info));
    }
    // L held while dragging draws a straight line; the polyline ends with Esc; each is one step.
    {
        simulateKey(main.canvas.hwnd, 'L', true, false, false, false, nullptr);
        drag(main.canvas.hwnd, {{cx - 40, cy}, {cx, cy + 1}, {cx + 40, cy + 1}});
        simulateKey(main.canvas.hwnd, 'L', false, false, false, false, nullptr);
        EXPECT_GT(testInkCount(), 0);
        EXPECT_EQ(testUndoCount(), 1);
        CanvasInput& in = appInput();
        in.drawType = drawPolyline;
        for (int x : {cx - 30, cx, cx + 30}) {
            simulateMouse(main.canvas.hwnd, WM_LBUTTONDOWN, x, cy + 20, MK_LBUTTON);
            simulateMouse(main.canvas.hwnd, WM_LBUTTONUP, x, cy + 20 + (x - cx) / 3, 0);
            processPendingMessages();
        }
        EXPECT_EQ(in.state, InteractionState::multiClick);
        simulateKey(main.hwnd, 0x1B, true, false, false, false, nullptr);
        simulateKey(main.hwnd, 0x1B, false, false, false, false, nullptr);
        processPendingMessages();
        EXPECT_EQ(in.state, InteractionState::idle);
        EXPECT_EQ(testUndoCount(), 2);
        in.drawType = drawFree;
        for (int i = 0; i < 2; ++i) commandUndo(false);
        EXPECT_EQ(testInkCount(), 0);
    }

    // The canvas scroll bars (shown by default) scroll the view one pixel a line.
    ScrollInfo info;
    ASSERT_TRUE(getScrollInfo(main.canvas.hwnd, SB_HORZ, &info));
    EXPECT_GT(info.max, 0);
    const int scrollBefore = appView().g.scrollX;
    sendMessage(main.canvas.hwnd, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(appView().g.scrollX, scrollBefore + 1);
    executeAndCheck(main, 40126);  // scroll reset
    EXPECT_EQ(appView().g.scrollX, 0);

    // No item of the main menu is greyed.
    for (const MenuNode& top : mainMenuTree())
        for (const MenuNode& item : top.children)
            if (!item.isSubmenu() && !item.isSeparator()) {
                EXPECT_FALSE(getMenuState(main.menuBar, static_cast<unsigned>(item.id), MF_BYCOMMAND) &
                             MF_GRAYED)
                    << item.id;
            }
    // Ctrl+G toggles the grid through the accelerator table.
    const uint16_t flags = appState().settings.ViewFlag;
    simulateKey(main.hwnd, 'G', true, false, true, false, nullptr);
    simulateKey(main.hwnd, 'G', false, false, true, false, nullptr);
    processPendingMessages();
    EXPECT_EQ(appState().settings.ViewFlag ^ flags, 0x0100);

    // Zoom keys: the default key table has Up for zoom in.
    const int zoom = appView().zoomPercent();
    simulateKey(main.hwnd, 0x26, true, false, false, false, nullptr);
    simulateKey(main.hwnd, 0x26, false, false, false, false, nullptr);
    processPendingMessages();
    EXPECT_GT(appView().zoomPercent(), zoom);
    // A brush shortcut key selects that brush for the pen; a key that the key table also holds
    // runs only the key-table action.
    {
        int freeKey = 0;
        for (int vk = 'A'; vk <= 'Z' && !freeKey; ++vk)
            if (keyTableCommandFor(appState().settings.keyTable, vk) < 0) freeKey = vk;
        ASSERT_NE(freeKey, 0);
        BrushList& list = appState().brushes.list;
        const BrushList saved = list;
        const int pen = appState().brushes.slots.penIndex;
        const int target = pen == 5 ? 6 : 5;
        list.entries[target].key = static_cast<uint8_t>(freeKey);
        list.entries[target == 5 ? 7 : 8].key = 0x26;  // also the key table's zoom in
        const int zoomBefore = appView().zoomPercent();
        simulateKey(main.hwnd, 0x26, true, false, false, false, nullptr);
        simulateKey(main.hwnd, 0x26, false, false, false, false, nullptr);
        processPendingMessages();
        EXPECT_GT(appView().zoomPercent(), zoomBefore);
        EXPECT_EQ(appState().brushes.slots.penIndex, pen);
        simulateKey(main.hwnd, freeKey, true, false, false, false, nullptr);
        simulateKey(main.hwnd, freeKey, false, false, false, false, nullptr);
        processPendingMessages();
        EXPECT_EQ(appState().brushes.slots.penIndex, target);
        EXPECT_EQ(appState().brushes.slots.workingIndex, target);
        selectBrush(appState().brushes.slots, list, pen, false, true);
        list = saved;
    }
    // The wheel over the canvas steps the zoom back (the main window decides what it does).
    const int zoomed = appView().zoomPercent();
    simulateWheel(main.canvas.hwnd, cx, cy, -120, 0);
    processPendingMessages();
    EXPECT_LT(appView().zoomPercent(), zoomed);

    // Save as through the save dialog and the progress dialog, then open it again.
    {
        ModalAnswers files;
        files.filePath = (dir / "saved.png").string();
        setModalHook(answerModal, &files);
        EXPECT_TRUE(mainWindow().executeCommand(40004));
        setModalHook(nullptr, nullptr);
        EXPECT_EQ(files.fileDialogs, 1);
        EXPECT_EQ(files.messageBoxes, 0) << files.lastText;
        EXPECT_TRUE(fs::exists(files.filePath));
        EXPECT_FALSE(documentModified());
        getWindowText(main.hwnd, title, sizeof title);
        EXPECT_EQ(std::string(title), "Linetta - " + files.filePath);

        ModalAnswers open;
        open.filePath = docPath;
        setModalHook(answerModal, &open);
        EXPECT_TRUE(mainWindow().executeCommand(40002));
        setModalHook(nullptr, nullptr);
        EXPECT_EQ(open.fileDialogs, 1);
        EXPECT_EQ(open.messageBoxes, 0) << open.lastText;
        EXPECT_EQ(documentSession().path, docPath);
        EXPECT_EQ(testInkCount(), 0);
        drag(main.canvas.hwnd, {{cx, cy}, {cx + 8, cy + 8}});
        EXPECT_TRUE(documentModified());
    }

    // Dropping files opens the first one after the question about the unsaved stroke.
    {
        ModalAnswers drop;
        drop.answer = IDNO;
        setModalHook(answerModal, &drop);
        const std::string png = (dir / "saved.png").string();
        const char* paths[2] = {png.c_str(), docPath.c_str()};
        simulateFileDrop(main.hwnd, paths, 2, Point{10, 10});
        processPendingMessages();
        setModalHook(nullptr, nullptr);
        EXPECT_EQ(drop.messageBoxes, 1);
        EXPECT_EQ(documentSession().path, png);
        EXPECT_FALSE(documentModified());
    }

    // Ctrl+O from the keyboard, with Ctrl and O let go inside the file dialog: afterwards Space and a
    // drag move the canvas instead of turning it (Ctrl is not still counted as held).
    {
        struct Open {
            std::string path;
            int dialogs = 0;
        } open{docPath};
        setModalHook(
            [](int kind, WindowHandle d, void* ctx) {
                auto* o = static_cast<Open*>(ctx);
                if (kind != ModalOpenFile) return;
                ++o->dialogs;
                simulateKey(d, 'O', false, false, true, false, nullptr);
                simulateKey(d, VK_CONTROL, false, false, false, false, nullptr);
                fileDialogAccept(d, o->path.c_str());
            },
            &open);
        setFocus(main.hwnd);
        simulateKey(main.hwnd, VK_CONTROL, true, false, true, false, nullptr);
        simulateKey(main.hwnd, 'O', true, false, true, false, nullptr);
        processPendingMessages();
        setModalHook(nullptr, nullptr);
        ASSERT_EQ(open.dialogs, 1);
        EXPECT_EQ(documentSession().path, docPath);
        const int scrollX = appView().g.scrollX;
        simulateKey(main.hwnd, VK_SPACE, true, false, false, false, " ");
        drag(main.canvas.hwnd, {{cx, cy}, {cx - 30, cy}, {cx - 60, cy}});
        simulateKey(main.hwnd, VK_SPACE, false, false, false, false, nullptr);
        EXPECT_EQ(appView().angleDegrees(), 0);
        EXPECT_EQ(appView().g.scrollX, scrollX + 60);
        EXPECT_EQ(testInkCount(), 0);
    }

    // A tablet stroke with pressure (last: the window layer holds mouse messages back while the
    // pen stays near).
    if (main.canvas.tabletContext) {
        simulateTablet(main.canvas.hwnd, 0, cx, cy, 0.4, 0, false);
        for (int i = 1; i <= 6; ++i)
            simulateTablet(main.canvas.hwnd, 1, cx + i * 4, cy, 0.4 + i * 0.05, 0, false);
        simulateTablet(main.canvas.hwnd, 2, cx + 24, cy, 0.0, 0, false);
        processPendingMessages();
        EXPECT_GT(testInkCount(), 0);
        EXPECT_EQ(testUndoCount(), 1);  // the dropped file started a fresh history
    }

    // The recent-files submenu is rebuilt when it opens and stops at the first empty entry; the view
    // menu gets its check marks.
    {
        RecentFileList list;
        list.entries[0] = docPath;
        list.entries[1] = (dir / "saved.png").string();
        list.entries[3] = (dir / "later.lnt").string();
        ASSERT_TRUE(saveRecentFiles((dir / "recent.ini").string(), list));
        MenuHandle recent = getSubMenu(getSubMenu(main.menuBar, 0), kRecentSubmenuPosition);
        ASSERT_NE(recent, nullptr);
        sendMessage(main.hwnd, WM_INITMENUPOPUP, reinterpret_cast<WParam>(recent), kRecentSubmenuPosition);
        ASSERT_EQ(getMenuItemCount(recent), 2);
        EXPECT_EQ(getMenuItemId(recent, 0), 8000);
        EXPECT_EQ(getMenuItemId(recent, 1), 8001);
        sendMessage(main.hwnd, WM_INITMENUPOPUP, reinterpret_cast<WParam>(recent), kRecentSubmenuPosition);
        EXPECT_EQ(getMenuItemCount(recent), 2);
        MenuHandle view = getSubMenu(main.menuBar, 2);
        sendMessage(main.hwnd, WM_INITMENUPOPUP, reinterpret_cast<WParam>(view), 2);
        const bool grid = (appState().settings.ViewFlag & 0x0100) != 0;
        EXPECT_EQ((getMenuState(main.menuBar, 40120, MF_BYCOMMAND) & MF_CHECKED) != 0, grid);
        EXPECT_FALSE(getMenuState(main.menuBar, 40125, MF_BYCOMMAND) & MF_CHECKED);
    }
    // The wait cursor (copy of the whole image, auto-save) gives back the cursor it replaced.
    {
        CursorHandle cross = loadStandardCursor(IDC_CROSS);
        const CursorHandle before = setCursor(cross);
        executeAndCheck(main, 40052);
        EXPECT_EQ(setCursor(before), cross);
    }
    // Grid settings confirmed while the grid shows: recomposite and the layer window refreshed.
    {
        if (!(appState().settings.ViewFlag & 0x0100)) executeAndCheck(main, 40120);
        int layerRefreshes = 0;
        shellHooks().layerWindow = [&] { ++layerRefreshes; };
        setModalHook(
            [](int kind, WindowHandle window, void*) {
                if (kind == ModalDialog) sendMessage(window, WM_COMMAND, IDOK, 0);
            },
            nullptr);
        executeAndCheck(main, 40202);
        setModalHook(nullptr, nullptr);
        shellHooks().layerWindow = nullptr;
        EXPECT_EQ(layerRefreshes, 1);
    }
    // Full screen and back: the previous rectangle returns and the window leaves the topmost band.
    {
        WinRect before;
        ASSERT_TRUE(getWindowRect(main.hwnd, &before));
        executeAndCheck(main, 40128);
        processPendingMessages();
        EXPECT_TRUE(appState().settings.ViewFlag & 0x4000);
        EXPECT_TRUE(getWindowExStyle(main.hwnd) & WS_EX_TOPMOST);
        // One monitor here: the window covers it whole.
        WinRect full, screen;
        ASSERT_TRUE(getWindowRect(main.hwnd, &full));
        ASSERT_TRUE(getVirtualScreen(&screen));
        EXPECT_EQ(full.width(), screen.width());
        EXPECT_EQ(full.height(), screen.height());
        // No caption or frame: the client area (menu bar included) is the whole monitor.
        WinRect client, margins;
        ASSERT_TRUE(getClientRect(main.hwnd, &client));
        ASSERT_TRUE(getFrameMargins(main.hwnd, &margins));
        EXPECT_EQ(margins.left + margins.right, 0);
        EXPECT_EQ(client.width(), screen.width());
        EXPECT_FALSE(getWindowStyle(main.hwnd) & (WS_CAPTION | WS_THICKFRAME));
        executeAndCheck(main, 40128);
        processPendingMessages();
        WinRect after;
        ASSERT_TRUE(getWindowRect(main.hwnd, &after));
        EXPECT_FALSE(appState().settings.ViewFlag & 0x4000);
        EXPECT_FALSE(getWindowExStyle(main.hwnd) & WS_EX_TOPMOST);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.width(), before.width());
        EXPECT_EQ(after.height(), before.height());
        EXPECT_TRUE(getWindowStyle(main.hwnd) & WS_CAPTION);
    }
    // With the exit confirmation off, closing never asks, even with unsaved changes.
    drag(main.canvas.hwnd, {{cx, cy + 10}, {cx + 12, cy + 14}});
    ASSERT_TRUE(documentModified());
    const int32_t options = appState().settings.OptFlag;
    {
        ModalAnswers none;
        setModalHook(answerModal, &none);
        appState().settings.OptFlag = options & ~0x4;
        EXPECT_TRUE(main.requestClose());
        appState().settings.OptFlag = options | 0x4;
        setModalHook(nullptr, nullptr);
        EXPECT_EQ(none.messageBoxes, 0);
    }
    // Cancel keeps the program running and writes nothing.
    {
        ModalAnswers cancel;
        cancel.answer = IDCANCEL;
        setModalHook(answerModal, &cancel);
        sendMessage(main.hwnd, WM_CLOSE, 0, 0);
        setModalHook(nullptr, nullptr);
        EXPECT_EQ(cancel.messageBoxes, 1);
        EXPECT_FALSE(main.closing);
        EXPECT_TRUE(documentModified());
        EXPECT_FALSE(fs::exists(dir / "config.ini"));
        EXPECT_TRUE(isWindow(main.hwnd));
    }
    // Closing with unsaved changes asks; No ends the program without saving the document.
    ModalAnswers answers;
    answers.answer = IDNO;
    setModalHook(answerModal, &answers);
    const auto before = fs::last_write_time(docPath);
    sendMessage(main.hwnd, WM_CLOSE, 0, 0);
    setModalHook(nullptr, nullptr);
    EXPECT_EQ(answers.messageBoxes, 1);
    EXPECT_EQ(answers.lastText, "イメージが変更されています。保存しますか？");
    // The size list is written only when it changed; it did not here.
    for (const char* f : {"config.ini", "bstyle.dat", "blist.dat"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
    EXPECT_EQ(fs::last_write_time(docPath), before);
    fs::remove_all(dir);
}

TEST(Startup, SettingsOfAProgramFolderGoneUnwritableAreWrittenToTheConfigFolder)
{
    const fs::path dir = freshDir("unwritable");
    const fs::path config = dir.string() + "-config", away = dir.string() + "-away";
    fs::remove_all(config);
    fs::remove_all(away);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::ofstream(dir / "config.ini") << "[Env]\r\nOptFlag=0\r\n";
    ASSERT_TRUE(initialiseApplication("", StartupOptions{dir.string()}));
    processPendingMessages();
    // The folder is taken away while the program runs (a removed USB stick, a remounted share).
    fs::rename(dir, away);
    sendMessage(mainWindow().hwnd, WM_CLOSE, 0, 0);
    for (const char* f : {"config.ini", "bstyle.dat", "blist.dat"})
        EXPECT_TRUE(fs::exists(config / "linetta" / f)) << f;
    EXPECT_FALSE(fs::exists(dir));
    fs::remove_all(away);
    fs::remove_all(config);
}

TEST(Startup, SavedGeometryAtTheEndsOfTheIntegerRangeOpensOnTheScreen)
{
    const fs::path dir = freshDir("extremes");
    std::ofstream(dir / "config.ini")
        << "[Window]\r\nMainWinLeft=-100000\r\nMainWinTop=-2147483648\r\n"
           "MainWinRight=2147483647\r\nMainWinBottom=2147483647\r\n"
           "CtlWinX=2147483647\r\nCtlWinY=-2147483647\r\n"
           "PrevWinLeft=2147483647\r\nPrevWinTop=0\r\nPrevWinRight=-2147483648\r\n"
           "PrevWinBottom=2147483647\r\n[Env]\r\nOptFlag=0\r\n";
    ASSERT_TRUE(initialiseApplication("", StartupOptions{dir.string()}));
    processPendingMessages();
    WinRect v{}, m{}, c{}, p{};
    ASSERT_TRUE(getVirtualScreen(&v));
    ASSERT_TRUE(getWindowRect(mainWindow().hwnd, &m));
    ASSERT_TRUE(getWindowRect(controlWindow().hwnd, &c));
    ASSERT_TRUE(getWindowRect(previewWindow().hwnd, &p));
    for (const WinRect& r : {m, c, p}) {
        EXPECT_GE(r.left, v.left);
        EXPECT_LT(r.left, v.right);
        EXPECT_GE(r.top, v.top);
        EXPECT_LT(r.top, v.bottom);
        EXPECT_LE(r.width(), v.width() + 64);  // at most the screen, with a frame around it
    }
    EXPECT_GT(m.width(), 200);  // not the sliver an overflowed width gave
    fs::remove_all(dir);
}

}  // namespace
