#include "app/main_window.h"

#include <filesystem>

#include "app/animation_output_dialogs.h"
#include "app/animation_test_dialog.h"
#include "app/app_core.h"
#include "app/window_table.h"
#include "canvas/area_tools.h"
#include "app/command_ids.h"
#include "app/dialog_ids.h"
#include "app/document_commands.h"
#include "app/info_window_setup.h"
#include "app/line_art_menu.h"
#include "app/image_dialogs.h"
#include "app/key_dispatch.h"
#include "app/menu_resources.h"
#include "app/palettes.h"
#include "app/resources.h"
#include "app/settings_commands.h"
#include "app/shell_rules.h"
#include "app/text_dialog_setup.h"
#include "app/startup.h"
#include "paint/brush_entry.h"
#include "paint/brush_slots.h"
#include "platform/common_dialogs.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "settings/data_folder.h"
#include "settings/recent_files.h"
#include "settings/text_utils.h"
#include "ui/layer_window.h"
#include "ui/text_dialog.h"

namespace {

constexpr char kHelpFileName[] = "help.html";
const char* const kMainClass = "Main";

bool keyDown(unsigned vk)
{
    return (getAsyncKeyState(vk) & kKeyDownBit) != 0;
}

// The README that the home-page command opens: beside the program, or in the source tree above a
// build folder.
std::string findReadme(const std::string& programDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = programDir.empty() ? fs::current_path(ec) : fs::path(programDir);
    for (int i = 0; i < 5 && !dir.empty(); ++i) {
        const fs::path candidate = dir / "README.md";
        if (fs::exists(candidate, ec)) return candidate.string();
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return std::string();
}

}  // namespace

MainWindow& mainWindow()
{
    static MainWindow* w = new MainWindow;  // lives for the whole run
    return *w;
}

bool commandAvailable(int id)
{
    // A palette window's toggle works once its window exists; everything else always does.
    if (const WindowPlacementEntry* e = paletteEntryForCommand(id))
        return appState().windows.handle(e->window);
    return true;
}

bool MainWindow::create()
{
    registerAppResources();
    static bool registered = false;
    if (!registered) {
        registered = registerWindowClass(kMainClass, nullptr, nullptr, nullptr, -1, nullptr, 0);
        if (!registered) return false;
    }
    menuBar = loadMenu(resMainMenu);
    if (!createWindowFor(this, WS_EX_ACCEPTFILES, kMainClass, "Linetta - 新規作成",
                         WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 500, 400, nullptr, menuBar))
        return false;
    installAccelerators(hwnd);
    return true;
}

void MainWindow::greyMissingCommands()
{
    if (!menuBar) return;
    for (const MenuNode& top : mainMenuTree())
        for (const MenuNode& item : top.children)
            if (!item.isSubmenu() && !item.isSeparator() && !commandAvailable(item.id))
                enableMenuItem(menuBar, item.id, MF_BYCOMMAND | MF_GRAYED);
    drawMenuBar(hwnd);
}

void MainWindow::updateTitle()
{
    const std::string title =
        windowTitle(documentSession().path, (appSettings().OptFlag & kOptTitleFileNameOnly) != 0);
    setWindowText(hwnd, title.c_str());
}

void MainWindow::refreshAllViews(const std::string* path)
{
    refreshAllViewsCore(path);
}

bool MainWindow::executeCommand(int id)
{
    DocumentSession& s = documentSession();
    if (id >= cmdRecentFirst && id <= cmdRecentLast) {
        openRecentCommand(s, id - cmdRecentFirst);
        return true;
    }
    if (id >= cmdZoom25 && id <= cmdZoom500) {
        appView().setZoom(kZoomPresets[id - cmdZoom25]);
        return true;
    }
    if (!commandAvailable(id)) return false;
    if (id >= cmdLayerNew && id <= cmdLayerMergeDown) {
        layerWindow().runCommand(id);
        return true;
    }
    AppSettings& a = appSettings();
    if (appState().windows.toggle(id, a.ViewFlag)) return true;
    switch (id) {
        case cmdNew:
            newImageCommand(s);
            return true;
        case cmdOpen:
            openCommand(s);
            return true;
        case cmdSave:
            saveCommand(s, false);
            return true;
        case cmdSaveAs:
            saveCommand(s, true);
            return true;
        case cmdOpenAutoSave:
            openAutoSaveCommand(s);
            return true;
        case cmdExit:
            sendMessage(hwnd, WM_CLOSE, 0, 0);
            return true;
        case cmdSaveAlphaPng:
            saveAlphaPngCommand(s);
            return true;
        // The frames these read are packed again once their workers are done.
        case cmdAnimatedGif:
            animatedGifCommand(hwnd, appDocument(), a, s.path);
            appDocument().packIdleLayers();
            return true;
        case cmdSequentialOutput:
            sequenceOutputCommand(hwnd, appDocument(), a);
            appDocument().packIdleLayers();
            return true;
        case cmdAnimationTest:
            runAnimationTest(hwnd, appDocument(), a);
            appDocument().packIdleLayers();
            setForegroundWindow(hwnd);
            return true;
        case cmdUndo:
        case cmdRedo:
            commandUndo(id == cmdRedo);
            return true;
        case cmdCopyWhole:
            if (shellHooks().waitCursor) shellHooks().waitCursor(true);
            commandCopyToClipboard(true);
            if (shellHooks().waitCursor) shellHooks().waitCursor(false);
            return true;
        case cmdCopyLayer:
            commandCopyToClipboard(false);
            return true;
        case cmdPasteRgb:
        case cmdPaste32:
            commandPasteAsLayer(id == cmdPaste32);
            return true;
        case cmdClearLayer:
            commandClearLayer();
            return true;
        case cmdImageSize: {
            CanvasSizeChoice c;
            if (askCanvasSize(hwnd, documentWidth(), documentHeight(), c)) {
                commandResizeCanvas(c.width, c.height, c.anchorX, c.anchorY);
                setForegroundWindow(hwnd);
            }
            return true;
        }
        case cmdFlipAllHorizontal:
        case cmdFlipAllVertical:
            commandFlipAll(id == cmdFlipAllVertical);
            return true;
        case cmdTurnAllRight:
        case cmdTurnAllLeft:
            commandTurnAll(id == cmdTurnAllRight);
            return true;
        case cmdScaleAll: {
            int32_t w = 0, h = 0;
            if (askScaleSize(hwnd, documentWidth(), documentHeight(), w, h)) {
                commandScaleAll(w, h);
                setForegroundWindow(hwnd);
            }
            return true;
        }
        case cmdFlipLayerHorizontal:
        case cmdFlipLayerVertical:
            commandFlipLayer(id == cmdFlipLayerVertical);
            return true;
        case cmdInvertLayer:
            commandInvertLayer();
            return true;
        case cmdGrid:
            commandToggleGrid();
            return true;
        case cmdScrollBars:
            a.ViewFlag ^= kViewScrollBars;
            appView().setScrollBarsShown((a.ViewFlag & kViewScrollBars) != 0);
            return true;
        case cmdAnimEditMode:
            commandToggleAnimEdit();
            if (shellHooks().controlWindow) shellHooks().controlWindow();
            return true;
        case cmdMirror:
            a.ViewFlag ^= kViewMirror;
            appView().setMirror((a.ViewFlag & kViewMirror) != 0);
            return true;
        case cmdScrollReset:
            appView().resetScroll();
            return true;
        case cmdFullScreen:
            toggleFullScreen();
            return true;
        case cmdHideAll:
            appState().windows.hideAllOrRestore(a.ViewFlag, a.ViewBkFlag);
            setForegroundWindow(hwnd);
            return true;
        case cmdHelp: {
            const std::string help = shippedFile(programFolderPath(), kHelpFileName);
            if (!help.empty()) shellOpen(help.c_str());
            return true;
        }
        case cmdHomePage: {
            const std::string readme = findReadme(appState().programDir);
            if (!readme.empty()) shellOpen(readme.c_str());
            return true;
        }
        case cmdVersion:
            showVersionDialog(hwnd);
            return true;
        case cmdGridSettings:
            if (editGridSettings(hwnd) && (a.ViewFlag & kViewGrid)) {
                recomposeAndRedrawAll();
                if (shellHooks().layerWindow) shellHooks().layerWindow();
            }
            return true;
        case cmdEnvironment:
            runEnvironmentCommand(appState(), hwnd);
            return true;
        case cmdKeySettings:
            runKeySettingsCommand(appState(), hwnd);
            return true;
        case cmdLineSettings:
            runLineTaperCommand(appState(), hwnd);
            return true;
        case cmdBrushList:
            runBrushListCommand(appState(), hwnd, -1);
            return true;
        case cmdBrushShapes:
            runBrushShapesCommand(appState(), hwnd);
            return true;
        default:
            return runLineArtCommand(appState(), id);
    }
}

void MainWindow::toggleFullScreen()
{
    AppSettings& a = appSettings();
    a.ViewFlag ^= kViewFullScreen;
    setFullScreen(hwnd, (a.ViewFlag & kViewFullScreen) != 0);
}

void MainWindow::rebuildRecentMenu(MenuHandle menu)
{
    for (int i = 0; i < 10 && getMenuItemCount(menu) > 0; ++i) deleteMenu(menu, 0, MF_BYPOSITION);
    const std::string ini = recentIniPath(documentSession());
    for (int n = 0; n < kRecentFileCount; ++n) {
        const std::string path = recentFileEntry(ini, n);
        if (path.empty()) break;
        const std::string text = "&" + std::to_string(n) + " " + path;
        insertMenu(menu, static_cast<unsigned>(n), MF_BYPOSITION | MF_STRING,
                   static_cast<uintptr_t>(cmdRecentFirst + n), text.c_str());
    }
}

void MainWindow::checkViewMenu(MenuHandle menu)
{
    const uint16_t f = appSettings().ViewFlag;
    const struct {
        int id;
        uint16_t bit;
    } marks[] = {{cmdControlWindow, kViewControlWindow},
                 {cmdLayerWindow, kViewLayerWindow},
                 {cmdPreviewWindow, kViewPreviewWindow},
                 {cmdImageViewWindow, kViewImageViewWindow},
                 {cmdInfoWindow, kViewInfoWindow},
                 {cmdSizeListWindow, kViewSizeListWindow},
                 {cmdGrid, kViewGrid},
                 {cmdMirror, kViewMirror},
                 {cmdScrollBars, kViewScrollBars},
                 {cmdAnimEditMode, kViewAnimEdit},
                 {cmdFullScreen, kViewFullScreen}};
    for (const auto& m : marks)
        checkMenuItem(menu, static_cast<unsigned>(m.id),
                      MF_BYCOMMAND | ((f & m.bit) ? MF_CHECKED : MF_UNCHECKED));
}

int MainWindow::onInitMenuPopup(MenuHandle menu, int, bool systemMenu)
{
    if (systemMenu || !menuBar) return 0;
    MenuHandle file = getSubMenu(menuBar, 0);
    if (file && menu == getSubMenu(file, kRecentSubmenuPosition)) {
        rebuildRecentMenu(menu);
        return 1;
    }
    if (menu == getSubMenu(menuBar, 2)) {
        checkViewMenu(menu);
        return 1;
    }
    checkLineArtMenu(menuBar, appSettings());
    return 0;
}

int MainWindow::onDropFiles(WParam drop)
{
    if (dragQueryFileCount(drop) < 1) return 1;
    char path[4096];
    if (dragQueryFile(drop, 0, path, sizeof path) <= 0) return 1;
    dropFileCommand(documentSession(), path);
    setForegroundWindow(hwnd);
    return 1;
}

int MainWindow::onCommand(int id, int, WindowHandle)
{
    return executeCommand(id) ? 1 : 0;
}

int MainWindow::onActivate(unsigned state, WindowHandle, bool)
{
    // While the text dialog shows it keeps the keyboard: activation goes back to it.
    if (state != WA_INACTIVE && textDialog().showing) setForegroundWindow(textDialog().hwnd);
    return 0;
}

int MainWindow::onMouseWheel(unsigned, unsigned delta, int, int)
{
    appInput().wheel(static_cast<int16_t>(static_cast<uint16_t>(delta)));
    return 1;
}

void MainWindow::handleKey(unsigned vk)
{
    CanvasInput& in = appInput();
    if (in.waitingForClicks() || in.state == InteractionState::lassoPath) {
        in.keyDown(static_cast<int>(vk), getTickCount());
        return;
    }
    if (!in.idle()) return;
    if (vk == kVkEscape && appAreaTools().selectionExists()) {
        appAreaTools().cancelSelection();
        return;
    }
    const int32_t command = keyTableCommandFor(appSettings().keyTable, static_cast<int>(vk));
    const bool enter = keyDown(kVkReturn);
    const bool manual = (appSettings().OptFlag & kOptManualBrushSave) != 0;
    const bool brushTool = in.tool == toolPen || in.tool == toolEraser;
    if (command < 0) {
        if (brushTool && selectBrushByKey(appState().brushes.slots, appState().brushes.list,
                                          static_cast<uint8_t>(vk), enter, manual))
            if (shellHooks().controlWindow) shellHooks().controlWindow();
        return;
    }
    const KeyAction a = keyActionForCommandByte(static_cast<uint8_t>(command));
    const AppSettings& s = appSettings();
    switch (a.kind) {
        case KeyActionKind::selectTool:
            in.selectTool(a.value, true);
            break;
        case KeyActionKind::command:
            executeCommand(a.value);
            break;
        case KeyActionKind::zoomIn:
        case KeyActionKind::zoomOut:
            appView().zoomStep(a.kind == KeyActionKind::zoomIn, s.ScaleDownAdd, s.ScaleUpAdd);
            break;
        case KeyActionKind::zoom100:
            appView().setZoom(100);
            break;
        case KeyActionKind::resetRotation:
            appView().resetRotation();
            break;
        case KeyActionKind::brushStep:
            if (brushTool && stepBrush(appState().brushes.slots, appState().brushes.list,
                                       static_cast<BrushStep>(a.value), enter, manual))
                if (shellHooks().controlWindow) shellHooks().controlWindow();
            break;
        case KeyActionKind::layerAbove:
        case KeyActionKind::layerBelow:
            commandSelectLayer(a.kind == KeyActionKind::layerBelow);
            break;
        case KeyActionKind::togglePenEraser:
            in.selectTool(in.tool == toolPen ? toolEraser : toolPen, true);
            break;
        case KeyActionKind::drawType:
            // Every draw type can be chosen, as on the control window's bar; presses of those whose
            // tools are not built yet draw nothing.
            if (a.value >= 0 && a.value < drawTypeCount) {
                in.drawType = a.value;
                appSettings().DrawType = a.value;
                if (shellHooks().controlWindow) shellHooks().controlWindow();
            }
            break;
        case KeyActionKind::opacityUp:
        case KeyActionKind::opacityDown:
            commandStepOpacity(a.kind == KeyActionKind::opacityDown);
            break;
        case KeyActionKind::toggleVisible:
            commandToggleCurrentVisible();
            break;
        case KeyActionKind::none:
            break;
    }
}

int MainWindow::onKeyDown(unsigned vk, LParam)
{
    handleKey(vk);
    return 1;
}

int MainWindow::onSize(unsigned type, int width, int height)
{
    if (type != SIZE_MINIMIZED && canvas.hwnd) moveWindow(canvas.hwnd, 0, 0, width, height, true);
    return 1;
}

int MainWindow::onSizing(unsigned edge, WinRect* rect)
{
    if (!rect) return 0;
    int mw = 0, mh = 0;
    getLargestMonitorSize(&mw, &mh);
    SizingRect r{rect->left, rect->top, rect->right, rect->bottom};
    clampSizing(static_cast<int>(edge), r, mw, mh);
    *rect = WinRect{r.left, r.top, r.right, r.bottom};
    return 1;
}

bool MainWindow::requestClose()
{
    if (appSettings().OptFlag & kOptConfirmExit) {
        if (!confirmDiscard(documentSession())) return false;
    }
    return true;
}

int MainWindow::onClose()
{
    if (closing) return 1;
    if (!requestClose()) return 1;
    closing = true;
    // The destroy notification is sent directly; the window object stays for the whole run.
    sendMessage(hwnd, WM_DESTROY, 0, 0);
    return 1;
}

int MainWindow::onDestroy()
{
    shutDownOnDestroy();
    return 1;
}
