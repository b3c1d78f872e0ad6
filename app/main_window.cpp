/*
 * Creates the main window and turns its messages into commands, canvas input and setting changes.
 * Menu choices and bound keys meet in executeCommand, which tries the palette toggles, then the
 * command table, then the line art commands. View state lives as bits in AppSettings::ViewFlag;
 * menu marks are worked out from the settings when a menu opens, so toggles need not update the
 * menu. Closing goes from onClose through requestClose to a directly sent WM_DESTROY, whose
 * handler does the shutdown.
 */
#include "app/main_window.h"

#include <filesystem>

#include "app/animation_output_dialogs.h"
#include "app/media_output_dialog.h"
#include "app/animation_test_dialog.h"
#include "app/app_core.h"
#include "app/window_table.h"
#include "canvas/area_tools.h"
#include "app/command_ids.h"
#include "app/dialog_ids.h"
#include "app/document_commands.h"
#include "app/info_window_setup.h"
#include "app/interface_language.h"
#include "app/line_art_menu.h"
#include "app/main_commands.h"
#include "app/image_dialogs.h"
#include "app/key_dispatch.h"
#include "app/menu_resources.h"
#include "app/palettes.h"
#include "app/program_run.h"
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
#include "settings/alt_substitute.h"
#include "settings/app_settings.h"
#include "settings/data_folder.h"
#include "settings/recent_files.h"
#include "settings/text_utils.h"
#include "ui/layer_window.h"
#include "ui/text_dialog.h"

namespace {

const char* const kMainClass = "Main";

// Asks for the key's state at this moment, not its state when the message being handled was
// queued.
bool keyDown(unsigned vk)
{
    return (getAsyncKeyState(vk) & kKeyDownBit) != 0;
}

}  // namespace

// The window is a member of the program run object, so this hands out a reference and never
// creates one.
MainWindow& mainWindow()
{
    return programRun().main;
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
    // The class is registered once per process. After a failure the flag stays false, so a later
    // create tries again.
    static bool registered = false;
    if (!registered) {
        registered = registerWindowClass(kMainClass, nullptr, nullptr, nullptr, -1, nullptr, 0);
        if (!registered) return false;
    }
    // The menu is loaded before the window because it is handed over at creation.
    menuBar = loadMenu(resMainMenu);
    if (!createWindowFor(this, WS_EX_ACCEPTFILES, kMainClass, "Linetta - 新規作成",
                         WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 500, 400, nullptr, menuBar))
        return false;
    // The accelerators are tied to the window handle, which exists only from here on.
    installAccelerators(hwnd);
    return true;
}

// Visits the direct children of each top menu; entries inside nested submenus are not reached. It
// only greys and never enables again, so it has to run after the palette windows exist, or their
// toggles would stay grey.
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
        windowTitle(documentSession().path, (appState().settings.OptFlag & kOptTitleFileNameOnly) != 0);
    setWindowText(hwnd, title.c_str());
}

// The order matters: unavailable commands stop first, then a palette toggle is consumed by the
// window table, and only then is the command table asked. What neither knows goes to the line art
// commands, whose answer decides whether the id counts as handled.
bool MainWindow::executeCommand(int id)
{
    if (!commandAvailable(id)) return false;
    AppState& app = appState();
    if (app.windows.toggle(id, app.settings.ViewFlag)) return true;
    if (const MainCommandRow* row = mainCommandFor(id)) {
        row->run(MainCommandContext{*this, app, app.session, app.settings, id});
        return true;
    }
    return runLineArtCommand(app, id);
}

void MainWindow::toggleFullScreen()
{
    AppSettings& a = appState().settings;
    a.ViewFlag ^= kViewFullScreen;
    setFullScreen(hwnd, (a.ViewFlag & kViewFullScreen) != 0);
}

void MainWindow::rebuildRecentMenu(MenuHandle menu)
{
    // Always deletes position 0, because the remaining items move up after each removal. The item
    // count ends the loop early for a short menu.
    for (int i = 0; i < 10 && getMenuItemCount(menu) > 0; ++i) deleteMenu(menu, 0, MF_BYPOSITION);
    const std::string ini = recentIniPath(documentSession());
    for (int n = 0; n < kRecentFileCount; ++n) {
        const std::string path = recentFileEntry(ini, n);
        // The first empty entry ends the list, so later entries are not shown.
        if (path.empty()) break;
        // The ampersand makes the digit the item's access key: entry 0 reads "&0 " followed by its
        // path.
        const std::string text = "&" + std::to_string(n) + " " + path;
        // The id carries the index, which recentFile gets back by subtracting cmdRecentFirst.
        insertMenu(menu, static_cast<unsigned>(n), MF_BYPOSITION | MF_STRING,
                   static_cast<uintptr_t>(cmdRecentFirst + n), text.c_str());
    }
}

// Sets or clears every mark on each opening, so marks left from an earlier state cannot remain. A
// new ViewFlag toggle in this menu needs its pair of id and bit here.
void MainWindow::checkViewMenu(MenuHandle menu)
{
    const uint16_t f = appState().settings.ViewFlag;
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

// Menus are told apart by handle, found by position: the file menu at 0 and the view menu at 2.
// Reordering the menu bar means changing these numbers. Any other popup refreshes the line art and
// perspective marks and returns 0.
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
    checkLineArtMenu(menuBar, appState().settings, appState().tools.selectedRuler);
    checkPerspectiveMenu(menuBar, appState().tools.selectedRuler, appState().settings);
    return 0;
}

// Opens only the first of the dropped files; the others are ignored. The message counts as handled
// even if no path could be read.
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
    // The delta arrives unsigned, though turning the wheel back is negative. Cutting it to 16 bits
    // and reading those as signed restores the sign: 65416 becomes -120.
    appInput().wheel(static_cast<int16_t>(static_cast<uint16_t>(delta)));
    return 1;
}

// Offers a key to one receiver after another: an unfinished click sequence or lasso, Escape for
// the selection, the key table, and last the brush keys. Each stage that takes the key returns, so
// the order decides who wins when a key has several uses.
void MainWindow::handleKey(unsigned vk)
{
    CanvasInput& in = appInput();
    if (in.waitingForClicks() || in.state == InteractionState::lassoPath) {
        in.keyDown(static_cast<int>(vk), getTickCount());
        return;
    }
    // During any other interaction keys are dropped, so that a tool or document change cannot
    // interrupt a stroke.
    if (!in.idle()) return;
    if (isAltSubstituteLetter(appState().settings.AltSubstitute, vk)) return;  // held for Alt's part
    // Escape cancels a selection even if the key table binds it; without a selection it goes on to
    // the table like other keys.
    if (vk == kVkEscape && appAreaTools().selectionExists()) {
        appAreaTools().cancelSelection();
        return;
    }
    const int32_t command = keyTableCommandFor(appState().settings.keyTable, static_cast<int>(vk));
    // Enter acts as a modifier here: its held state is passed on to brush selection and stepping.
    const bool enter = keyDown(kVkReturn);
    const bool manual = (appState().settings.OptFlag & kOptManualBrushSave) != 0;
    const bool brushTool = in.tool == toolPen || in.tool == toolEraser;
    // A negative result means that the table has no command for the key. It may then pick a brush,
    // but only while the pen or eraser is active; the control window is refreshed only if a brush
    // was selected.
    if (command < 0) {
        if (brushTool && selectBrushByKey(appState().brushes.slots, appState().brushes.list,
                                          static_cast<uint8_t>(vk), enter, manual))
            if (shellHooks().controlWindow) shellHooks().controlWindow();
        return;
    }
    const KeyAction a = keyActionForCommandByte(static_cast<uint8_t>(command));
    const AppSettings& s = appState().settings;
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
            // Anything other than the pen switches to the pen: eraser gives pen, pen gives eraser,
            // and a third tool also gives pen.
            in.selectTool(in.tool == toolPen ? toolEraser : toolPen, true);
            break;
        case KeyActionKind::drawType:
            // Every draw type can be chosen, as on the control window's bar; presses of those whose
            // tools are not built yet draw nothing.
            if (a.value >= 0 && a.value < drawTypeCount) {
                // The type is kept twice, in the input for the next press and in the settings, so
                // both have to change together.
                in.drawType = a.value;
                appState().settings.DrawType = a.value;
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

// The canvas fills the client area. Minimising is skipped so that it keeps its size, and the
// handle is tested because a size message can arrive before the canvas exists.
int MainWindow::onSize(unsigned type, int width, int height)
{
    if (type != SIZE_MINIMIZED && canvas.hwnd) moveWindow(canvas.hwnd, 0, 0, width, height, true);
    return 1;
}

// clampSizing adjusts a copy in its own rectangle type, with the largest monitor's size as a
// limit; the result is written back into the rectangle the system passed, which is how WM_SIZING
// takes a correction.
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

// Asks about the document only when the confirmation option is on; with it off the answer is true
// at once.
bool MainWindow::requestClose()
{
    if (appState().settings.OptFlag & kOptConfirmExit) {
        if (!confirmDiscard(documentSession())) return false;
    }
    return true;
}

// The closing flag lets the shutdown start only once, however often WM_CLOSE arrives. It is set
// after requestClose agrees, so a cancelled exit leaves the window able to close later.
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
