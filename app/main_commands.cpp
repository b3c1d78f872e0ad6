/*
 * Maps the main window's command ids to the code that carries them out. MainWindow::executeCommand
 * looks an id up with mainCommandFor and calls the row's handler with a context of references to
 * the window, application state, session and settings. Most handlers are thin: they ask for input
 * in a dialog if needed, then call a document or view command. Because the lookup is a binary
 * search, the table has to stay sorted by id, which is checked while compiling.
 */
#include "app/main_commands.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/animation_output_dialogs.h"
#include "app/animation_test_dialog.h"
#include "app/app_core.h"
#include "app/command_ids.h"
#include "app/image_dialogs.h"
#include "app/interface_language.h"
#include "app/main_window.h"
#include "app/media_output_dialog.h"
#include "app/palettes.h"
#include "app/resources.h"
#include "app/settings_commands.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "settings/data_folder.h"
#include "settings/text_utils.h"
#include "ui/layer_window.h"

namespace {

constexpr char kHelpFileName[] = "help.html";

// The README that the home-page command opens: beside the program, or in the source tree above a
// build folder.
std::string findReadme(const std::string& programDir)
{
    namespace fs = std::filesystem;
    // With an error code passed, exists reports an unreadable folder as false instead of throwing,
    // so the search simply moves on to the parent.
    std::error_code ec;
    fs::path dir = programDir.empty() ? fs::current_path(ec) : fs::path(programDir);
    // Looks in the starting folder and at most four above it. From /src/app/build/bin it tries
    // bin, build, app, src and then the root.
    for (int i = 0; i < 5 && !dir.empty(); ++i) {
        const fs::path candidate = dir / "README.md";
        if (fs::exists(candidate, ec)) return candidate.string();
        // A root folder is its own parent, so going on would test the same place again.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return std::string();
}

WindowHandle mainHandle(const MainCommandContext& c)
{
    return c.window.hwnd;
}

// The hook is optional; while none is set the cursor is left alone.
void waitCursor(bool on)
{
    if (shellHooks().waitCursor) shellHooks().waitCursor(on);
}

// The distance from the first recent id is the entry's index: cmdRecentFirst + 3 opens entry 3.
// rebuildRecentMenu numbers its items the same way.
void recentFile(const MainCommandContext& c)
{
    openRecentCommand(c.session, c.id - cmdRecentFirst);
}

// Sends WM_CLOSE instead of shutting down directly, so that the exit command runs through
// MainWindow::onClose with its confirmation and its guard against closing twice.
void exitProgram(const MainCommandContext& c)
{
    sendMessage(mainHandle(c), WM_CLOSE, 0, 0);
}

// The frames these read are packed again once their workers are done.
void animatedGif(const MainCommandContext& c)
{
    animatedGifCommand(mainHandle(c), c.app.document, c.settings, c.session.path);
    c.app.documentIdle();
}

void sequentialOutput(const MainCommandContext& c)
{
    sequenceOutputCommand(mainHandle(c), c.app.document, c.settings);
    c.app.documentIdle();
}

void mediaOutput(const MainCommandContext& c)
{
    mediaOutputCommand(mainHandle(c), c.app.document, c.settings, c.session.path);
    c.app.documentIdle();
}

void animationTest(const MainCommandContext& c)
{
    runAnimationTest(mainHandle(c), c.app.document, c.settings);
    c.app.documentIdle();
    setForegroundWindow(mainHandle(c));
}

// Here true copies the whole picture; the cmdCopyLayer row passes false to the same function for
// the layer alone.
void copyWhole(const MainCommandContext&)
{
    waitCursor(true);
    commandCopyToClipboard(true);
    waitCursor(false);
}

// A cancelled dialog returns before the canvas is touched. The present size is passed in, and the
// anchor chosen with the new size goes on to the resize.
void imageSize(const MainCommandContext& c)
{
    CanvasSizeChoice choice;
    if (!askCanvasSize(mainHandle(c), documentWidth(), documentHeight(), choice)) return;
    commandResizeCanvas(choice.width, choice.height, choice.anchorX, choice.anchorY);
    setForegroundWindow(mainHandle(c));
}

void scaleAll(const MainCommandContext& c)
{
    int32_t w = 0, h = 0;
    if (!askScaleSize(mainHandle(c), documentWidth(), documentHeight(), w, h)) return;
    commandScaleAll(w, h);
    setForegroundWindow(mainHandle(c));
}

// The id's distance from cmdZoom25 indexes kZoomPresets, so the ids from cmdZoom25 to cmdZoom500
// must be consecutive and in the same order as the presets. A preset added to one needs its place
// in the other.
void zoomPreset(const MainCommandContext& c)
{
    c.app.view.setZoom(kZoomPresets[c.id - cmdZoom25]);
}

void scrollBars(const MainCommandContext& c)
{
    // The flag in the settings is flipped first and the view is then set from it, so the stored
    // state and the screen agree. The view menu takes its check mark from the same bit.
    c.settings.ViewFlag ^= kViewScrollBars;
    c.app.view.setScrollBarsShown((c.settings.ViewFlag & kViewScrollBars) != 0);
}

void animEditMode(const MainCommandContext&)
{
    commandToggleAnimEdit();
    // The control window is refreshed through its hook, when one is set, after the mode has
    // changed.
    if (shellHooks().controlWindow) shellHooks().controlWindow();
}

void mirror(const MainCommandContext& c)
{
    c.settings.ViewFlag ^= kViewMirror;
    c.app.view.setMirror((c.settings.ViewFlag & kViewMirror) != 0);
}

void hideAll(const MainCommandContext& c)
{
    c.app.windows.hideAllOrRestore(c.settings.ViewFlag, c.settings.ViewBkFlag);
    setForegroundWindow(mainHandle(c));
}

void help(const MainCommandContext& c)
{
    // An empty path means that the help file was not found, and the command then does nothing.
    const std::string path = shippedFile(programFolderPath(), kHelpFileName);
    if (!path.empty()) shellOpenAt(path.c_str(), helpSection(c.app.language));
}

void homePage(const MainCommandContext& c)
{
    const std::string readme = findReadme(c.app.programDir);
    if (!readme.empty()) shellOpen(readme.c_str());
}

void gridSettings(const MainCommandContext& c)
{
    // A cancelled dialog changes nothing, and new grid values are not visible while the grid is
    // off; in both cases the recomposition is skipped.
    if (!editGridSettings(mainHandle(c), c.settings) || !(c.settings.ViewFlag & kViewGrid)) return;
    recomposeAndRedrawAll();
    if (shellHooks().layerWindow) shellHooks().layerWindow();
}

// The layer window's accelerators arrive at the main window and go on to the layer window.
void layerStack(const MainCommandContext& c)
{
    layerWindow().runCommand(c.id);
}

// The lookup table. A row with first below last covers a run of ids whose handler works out the
// member from c.id, as recentFile, zoomPreset and layerStack do. Lambdas without captures fit here
// because they convert to the plain function pointer in MainCommandRow. Place a new row by the
// value of its id, not by its topic.
constexpr MainCommandRow kRows[] = {
    {cmdRecentFirst, cmdRecentLast, recentFile},
    {cmdNew, cmdNew, [](const MainCommandContext& c) { newImageCommand(c.session); }},
    {cmdOpen, cmdOpen, [](const MainCommandContext& c) { openCommand(c.session); }},
    {cmdSave, cmdSave, [](const MainCommandContext& c) { saveCommand(c.session, false); }},
    {cmdSaveAs, cmdSaveAs, [](const MainCommandContext& c) { saveCommand(c.session, true); }},
    {cmdOpenAutoSave, cmdOpenAutoSave, [](const MainCommandContext& c) { openAutoSaveCommand(c.session); }},
    {cmdAnimatedGif, cmdAnimatedGif, animatedGif},
    {cmdSequentialOutput, cmdSequentialOutput, sequentialOutput},
    {cmdExit, cmdExit, exitProgram},
    {cmdSaveAlphaPng, cmdSaveAlphaPng, [](const MainCommandContext& c) { saveAlphaPngCommand(c.session); }},
    {cmdMediaOutput, cmdMediaOutput, mediaOutput},
    {cmdUndo, cmdUndo, [](const MainCommandContext&) { commandUndo(false); }},
    {cmdRedo, cmdRedo, [](const MainCommandContext&) { commandUndo(true); }},
    {cmdCopyWhole, cmdCopyWhole, copyWhole},
    {cmdClearLayer, cmdClearLayer, [](const MainCommandContext&) { commandClearLayer(); }},
    {cmdImageSize, cmdImageSize, imageSize},
    {cmdFlipAllHorizontal, cmdFlipAllHorizontal, [](const MainCommandContext&) { commandFlipAll(false); }},
    {cmdFlipAllVertical, cmdFlipAllVertical, [](const MainCommandContext&) { commandFlipAll(true); }},
    {cmdTurnAllRight, cmdTurnAllRight, [](const MainCommandContext&) { commandTurnAll(true); }},
    {cmdTurnAllLeft, cmdTurnAllLeft, [](const MainCommandContext&) { commandTurnAll(false); }},
    {cmdScaleAll, cmdScaleAll, scaleAll},
    {cmdFlipLayerHorizontal, cmdFlipLayerHorizontal,
     [](const MainCommandContext&) { commandFlipLayer(false); }},
    {cmdFlipLayerVertical, cmdFlipLayerVertical, [](const MainCommandContext&) { commandFlipLayer(true); }},
    {cmdInvertLayer, cmdInvertLayer, [](const MainCommandContext&) { commandInvertLayer(); }},
    {cmdCopyLayer, cmdCopyLayer, [](const MainCommandContext&) { commandCopyToClipboard(false); }},
    {cmdPasteRgb, cmdPasteRgb, [](const MainCommandContext&) { commandPasteAsLayer(false); }},
    {cmdPaste32, cmdPaste32, [](const MainCommandContext&) { commandPasteAsLayer(true); }},
    {cmdAnimationTest, cmdAnimationTest, animationTest},
    {cmdZoom25, cmdZoom500, zoomPreset},
    {cmdGrid, cmdGrid, [](const MainCommandContext&) { commandToggleGrid(); }},
    {cmdHideAll, cmdHideAll, hideAll},
    {cmdScrollBars, cmdScrollBars, scrollBars},
    {cmdAnimEditMode, cmdAnimEditMode, animEditMode},
    {cmdMirror, cmdMirror, mirror},
    {cmdScrollReset, cmdScrollReset, [](const MainCommandContext& c) { c.app.view.resetScroll(); }},
    {cmdFullScreen, cmdFullScreen, [](const MainCommandContext& c) { c.window.toggleFullScreen(); }},
    {cmdHelp, cmdHelp, help},
    {cmdHomePage, cmdHomePage, homePage},
    {cmdVersion, cmdVersion, [](const MainCommandContext& c) { showVersionDialog(mainHandle(c)); }},
    {cmdEnvironment, cmdEnvironment,
     [](const MainCommandContext& c) { runEnvironmentCommand(c.app, mainHandle(c)); }},
    {cmdKeySettings, cmdKeySettings,
     [](const MainCommandContext& c) { runKeySettingsCommand(c.app, mainHandle(c)); }},
    {cmdGridSettings, cmdGridSettings, gridSettings},
    {cmdBrushList, cmdBrushList,
     [](const MainCommandContext& c) { runBrushListCommand(c.app, mainHandle(c), -1); }},
    {cmdBrushShapes, cmdBrushShapes,
     [](const MainCommandContext& c) { runBrushShapesCommand(c.app, mainHandle(c)); }},
    {cmdLineSettings, cmdLineSettings,
     [](const MainCommandContext& c) { runLineTaperCommand(c.app, mainHandle(c)); }},
    {cmdLayerNew, cmdLayerMergeDown, layerStack},
};

// Checks that no row ends before it starts and that each row starts after the previous one ends.
// Rows 10-19 and 20-20 pass; 10-19 followed by 19-25 fails, since id 19 would belong to both.
constexpr bool rowsInIdOrder()
{
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].last < kRows[i].first || (i > 0 && kRows[i - 1].last >= kRows[i].first)) return false;
    return true;
}
// A misplaced or overlapping row stops the build here; otherwise the binary search could miss
// commands at run time.
static_assert(rowsInIdOrder(), "the rows stand in command-id order, without overlaps");

}  // namespace

// The span refers to the static table, so it stays valid for the whole run and nothing is copied.
std::span<const MainCommandRow> mainCommandRows()
{
    return kRows;
}

// Finds the first row whose last id is not below the wanted one, then checks that the row really
// starts at or before it. The second test catches gaps between rows: with rows 10-19 and 25-25, id
// 22 lands on the row of 25, and 25 <= 22 fails, so the result is null. An id beyond the last row
// gives the end of the table and also null.
const MainCommandRow* mainCommandFor(int id)
{
    // The comparison uses last, not first, so that an id inside a run finds its own row: 15 skips
    // no row that ends at 19.
    const auto* row = std::lower_bound(std::begin(kRows), std::end(kRows), id,
                                       [](const MainCommandRow& r, int v) { return r.last < v; });
    return row != std::end(kRows) && row->first <= id ? row : nullptr;
}
