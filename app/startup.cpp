/*
 * Brings the program up, runs its message loop and saves its state when the main window is
 * destroyed. runApplication checks the processor, then initialiseApplication loads the settings,
 * creates the windows hidden, opens the command-line document and only then places and shows
 * everything. The shared AppState carries the settings, the placement record and the placementDone
 * and shutDown flags between these steps. shutDownOnDestroy writes the geometry back into the same
 * record that the next start reads, and ends the loop by posting quit.
 */
#include "app/startup.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/app_core.h"
#include "app/app_icon.h"
#include "app/command_ids.h"
#include "app/document_commands.h"
#include "app/info_window_setup.h"
#include "app/interface_language.h"
#include "app/main_window.h"
#include "app/palettes.h"
#include "app/placement_bounds.h"
#include "app/program_run.h"
#include "app/shell_ui.h"
#include "app/text_dialog_setup.h"
#include "app/window_table.h"
#include "core/cpu_check.h"
#include "platform/common_dialogs.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "settings/data_folder.h"
#include "settings/text_utils.h"
#include "toolkit/screen_placement.h"
#include "ui/image_view_window.h"
#include "ui/layer_window.h"
#include "ui/preview_window.h"
#include "ui/size_list_window.h"

namespace {

// Positions the main window without showing it and returns the show command, which the caller
// applies once the other windows are ready.
int placeMainWindow(const WindowPlacementRecord& p)
{
    WindowHandle w = mainWindow().hwnd;
    int show = SW_SHOWNORMAL;
    if (p.MainWinLeft == WindowPlacementRecord::kNoPosition) {
        WinRect work;
        if (!getWorkArea(&work)) work = WinRect{0, 0, 1024, 768};
        const int ww = 700, hh = 550;
        // Centres the default size in the work area: with a work area 1920 wide from 0, x is (1920
        // - 700) / 2 = 610. A work area too small for the window gives its left or top edge
        // instead.
        int x = ww < work.width() ? work.left + (work.width() - ww) / 2 : work.left;
        int y = hh < work.height() ? work.top + (work.height() - hh) / 2 : work.top;
        WinRect v;
        if (getVirtualScreen(&v)) {
            // Right and bottom are corrected before left and top, so on a screen smaller than the
            // window the top-left corner stays visible.
            if (x + ww > v.right) x = v.right - ww;
            if (y + hh > v.bottom) y = v.bottom - hh;
            if (x < v.left) x = v.left;
            if (y < v.top) y = v.top;
        }
        moveWindow(w, x, y, ww, hh, false);
    } else {
        // A saved rectangle with its edges equal or reversed still gives a window of at least one
        // pixel each way.
        moveWindow(w, p.MainWinLeft, p.MainWinTop, std::max(1, p.MainWinRight - p.MainWinLeft),
                   std::max(1, p.MainWinBottom - p.MainWinTop), false);
        show = p.MainShowCmd == 3 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;  // never start minimised
    }
    keepOnScreen(w);
    return show;
}

}  // namespace

bool placementDone()
{
    return appState().placementDone;
}

bool initialiseApplication(const std::string& commandLine, const StartupOptions& options)
{
    // A relative command-line path names a file from where the program was started.
    std::error_code ec;
    const std::string startDir = std::filesystem::current_path(ec).string();
    std::string dir = options.programDir.empty() ? programFolderPath() : options.programDir;
    // An empty folder from here on means that the program folder is unknown or could not be
    // entered.
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) dir.clear();
    // Each start is a fresh run: new settings, state and windows.
    beginProgramRun();
    // Taken after beginProgramRun, since that call renews the state.
    AppState& app = appState();
    // Settings and data files stay beside the program while it may write there.
    if (!appLoadData(dataFolderFor(dir))) return false;
    const UiLanguage language = chooseInterfaceLanguage(app.settings, processEnvironment());
    installInterfaceLanguage(language);
    app.language = language;
    // Done before any window is created or placed, so every later use of the record sees the
    // bounded values.
    if (WinRect screen; getVirtualScreen(&screen)) boundPlacement(app.placement, screen);

    DocumentSession& session = documentSession();
    app.documentUi = makeShellUi(app.settings);
    // The session only borrows the pointer; the application state keeps ownership.
    session.ui = app.documentUi.get();
    MainWindow& main = mainWindow();
    ShellHooks& hooks = shellHooks();
    hooks.updateTitle = [] { mainWindow().updateTitle(); };
    // The wait cursor gives back the cursor it replaced (the canvas tool's, over the canvas).
    hooks.waitCursor = [](bool on) {
        static CursorHandle replaced = nullptr;
        if (on) {
            replaced = setCursor(loadStandardCursor(IDC_WAIT));
        } else {
            // Without a remembered cursor the arrow is set, so switching off never leaves the wait
            // cursor in place.
            setCursor(replaced ? replaced : loadStandardCursor(IDC_ARROW));
            replaced = nullptr;
        }
    };

    setApplicationIcon(kAppIconImages, kAppIconImageCount);
    if (!main.create()) return false;
    CanvasWindow& canvas = main.canvas;
    // Stays false until the placement below has finished, so size changes during start-up can be
    // told from later ones.
    canvas.placementDone = [&app] { return app.placementDone; };
    CanvasWindowParts parts;
    // The canvas receives pointers into the application state, so both work on the same view,
    // input and settings.
    parts.view = &app.view;
    parts.input = &app.input;
    parts.tablet = &app.tablet;
    parts.renderer = &app.renderer;
    parts.settings = &app.settings;
    if (!canvas.create(main.hwnd, parts, dir)) return false;
    app.window = &canvas;
    // The windows in their fixed order, all hidden.
    if (!createControlWindow() || !createLayerWindow() || !createPreviewWindow() ||
        !createImageViewWindow() || !createInfoWindow(main.hwnd, app) || !createSizeListWindow() ||
        !createTextDialogWindow(main.hwnd))
        return false;
    main.greyMissingCommands();

    app.input.resetAutoSaveClock(getTickCount());
    canvas.openTablet();

    int mw = 0, mh = 0;
    // The back buffer takes the size of the largest monitor; if that cannot be learned, 1920 by
    // 1080 stands in.
    if (!getLargestMonitorSize(&mw, &mh) || mw <= 0 || mh <= 0) {
        mw = 1920;
        mh = 1080;
    }
    if (!appCreateBackBuffer(mw, mh)) return false;

    // If the start folder could not be read, an empty one is passed instead.
    commandLineOpen(session, commandLine, ec ? std::string() : startDir);

    const int show = placeMainWindow(app.placement);
    WinRect mainRect;
    // The other windows' default places are offsets from this rectangle, so it is read after the
    // main window has been placed.
    getWindowRect(main.hwnd, &mainRect);
    app.windows.placeAll(app.placement, mainRect);
    app.placementDone = true;
    main.updateTitle();
    WinRect client;
    getClientRect(main.hwnd, &client);
    // The canvas fills the client area before the views are refreshed, so they are worked out for
    // its final size.
    moveWindow(canvas.hwnd, 0, 0, client.width(), client.height(), false);
    refreshAllViewsCore();
    layerWindow().rebuild();
    previewWindow().relayout();
    imageViewWindow().adjustBuffer(true);
    sizeListWindow().rebuild();
    showWindow(main.hwnd, show);
    updateWindow(main.hwnd);
    // The palettes appear after the main window, which then takes the foreground back.
    app.windows.showVisible(app.settings.ViewFlag);
    setForegroundWindow(main.hwnd);
    // Held back until now so that the warning appears over a visible main window.
    showDeferredWarning(session);
    return true;
}

void shutDownOnDestroy()
{
    AppState& app = appState();
    // A second call returns here, so files are saved and quit is posted once per run.
    if (app.shutDown) return;
    app.shutDown = true;
    const std::string& dir = app.programDir;
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
        // The files are named with the folder, so a failed change of folder does not matter.
    }
    MainWindow& main = mainWindow();
    // Leave full screen first so that the window's own rectangle is the one remembered.
    if (main.hwnd && (app.settings.ViewFlag & kViewFullScreen)) main.executeCommand(cmdFullScreen);
    WindowPlacementRecord& p = app.placement;
    WinRect r;
    // If the normal rectangle cannot be read, the record keeps its earlier position and show
    // state.
    if (main.hwnd && getNormalRect(main.hwnd, &r)) {
        p.MainWinLeft = r.left;
        p.MainWinTop = r.top;
        p.MainWinRight = r.right;
        p.MainWinBottom = r.bottom;
        // 3 is maximised, 2 minimised and 1 normal; the next start treats 2 like 1.
        p.MainShowCmd = isZoomed(main.hwnd) ? 3 : isIconic(main.hwnd) ? 2 : 1;
    }
    // The palettes' geometry must be in the record before appSaveData writes it.
    app.windows.storeAll(p);
    appSaveData();
    main.canvas.closeTablet();
    releaseDocumentLayers();
    postQuitMessage(0);
}

int runApplication(const std::string& commandLine, const StartupOptions& options)
{
    platformInitialise();
    if (!processorSupported()) {
        messageBox(nullptr, "MMX命令非対応のCPUには対応していません", nullptr,
                   MB_OK | MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST);
        return 0;
    }
    if (!initialiseApplication(commandLine, options)) {
        // A start that failed never reaches the destroy handler's normal exit through the loop, so
        // the layers are released here.
        releaseDocumentLayers();
        return 0;
    }
    runMessageLoop();
    return 0;
}
