/*
 * Connects the palette windows with the rest of the program in both directions. AppPaletteShell
 * passes the palettes' requests on to the main window, the application state and the text dialog.
 * The create functions make each window as a child of the run, attach its handle to the window
 * table and, for the control, layer and preview windows, fill the hooks through which other code
 * asks for a refresh. The main window has to exist first, since its handle is the owner passed to
 * each create call.
 */
#include "app/palettes.h"

#include "app/app_core.h"
#include "app/app_state.h"
#include "app/command_ids.h"
#include "app/document_commands.h"
#include "app/main_window.h"
#include "app/palette_shell.h"
#include "app/program_run.h"
#include "app/settings_commands.h"
#include "app/startup.h"
#include "app/text_dialog_setup.h"
#include "core/document.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "settings/size_list.h"
#include "ui/control_window.h"
#include "ui/image_view_window.h"
#include "ui/layer_window.h"
#include "ui/preview_window.h"
#include "ui/size_list_window.h"
#include "ui/text_dialog.h"

// The palettes name the main window's commands themselves; they must be the same numbers.
constexpr bool sameCommand(int a, int b)
{
    return a == b;
}
// A number changed on one side only stops the build here; otherwise a palette would run a
// different command of the main window.
static_assert(sameCommand(shellCmdUndo, cmdUndo) && sameCommand(shellCmdRedo, cmdRedo) &&
              sameCommand(shellCmdClearLayer, cmdClearLayer) &&
              sameCommand(shellCmdControlWindow, cmdControlWindow) &&
              sameCommand(shellCmdLayerWindow, cmdLayerWindow) &&
              sameCommand(shellCmdPreviewWindow, cmdPreviewWindow) &&
              sameCommand(shellCmdImageViewWindow, cmdImageViewWindow) &&
              sameCommand(shellCmdAnimEditMode, cmdAnimEditMode) && sameCommand(shellCmdMirror, cmdMirror) &&
              sameCommand(shellCmdSizeListWindow, cmdSizeListWindow) &&
              sameCommand(layerCmdNew, cmdLayerNew) && sameCommand(layerCmdMergeDown, cmdLayerMergeDown));

WindowHandle AppPaletteShell::mainWindow()
{
    // The leading :: is needed: inside the class the plain name means this member, which would
    // call itself.
    return ::mainWindow().hwnd;
}

void AppPaletteShell::runCommand(int id)
{
    ::mainWindow().executeCommand(id);
}

// A floating selection of the area and move tools refuses the layer commands.
bool AppPaletteShell::selectionFloating()
{
    return appState().areaTools.selectionFloating();
}

void AppPaletteShell::releaseKeyboard(WindowHandle palette)
{
    // A null handle is ignored, and a palette that already has the focus does not get it set
    // again.
    if (palette && getFocus() != palette) setFocus(palette);
}

void AppPaletteShell::forwardKey(unsigned message, unsigned vk, LParam keyData)
{
    // Sent, not posted, so the main window has handled the key before this returns. Without a main
    // window the key is dropped.
    if (::mainWindow().hwnd) sendMessage(::mainWindow().hwnd, message, vk, keyData);
}

void AppPaletteShell::brushChanged()
{
    // The hook is empty until createControlWindow has run, so it is tested before the call.
    if (shellHooks().controlWindow) shellHooks().controlWindow();
}

void AppPaletteShell::openBrushListDialog(int entry)
{
    runBrushListCommand(appState(), ::mainWindow().hwnd, entry);
}

std::string AppPaletteShell::documentPath()
{
    return documentSession().path;
}

bool AppPaletteShell::placementDone()
{
    return ::placementDone();
}

WindowHandle AppPaletteShell::shownTextDialog()
{
    return textDialog().showing ? textDialog().hwnd : nullptr;
}

ControlWindow& controlWindow()
{
    // Looked up in the current run at each call. beginProgramRun deletes the old run with its
    // windows, so a reference must not be kept across it.
    return programRun().control;
}

LayerWindow& layerWindow()
{
    return programRun().layers;
}

SizeListWindow& sizeListWindow()
{
    return programRun().sizeList;
}

PreviewWindow& previewWindow()
{
    return programRun().preview;
}

ImageViewWindow& imageViewWindow()
{
    return programRun().imageView;
}

bool createControlWindow()
{
    ControlWindow& w = controlWindow();
    // On failure nothing has been attached and no hook set.
    if (!w.create(mainWindow().hwnd)) return false;
    appState().windows.attach(PlacedWindow::control, w.hwnd);
    ShellHooks& hooks = shellHooks();
    // The hook captures nothing and asks for the window when it runs, so it holds no reference to
    // a window of an ended run.
    hooks.controlWindow = [] {
        ControlWindow& c = controlWindow();
        c.showBrush();
        c.refreshCaption();
        c.syncViewChecks();
        c.scrollBrushIntoView(c.model.brushes.slots.workingIndex);
        c.setToolButton(c.model.input.tool);
        c.setDrawTypeButton(c.model.input.drawType);
    };
    hooks.toolButton = [](int tool) { controlWindow().setToolButton(tool); };
    return true;
}

bool createLayerWindow()
{
    if (!layerWindow().create(mainWindow().hwnd)) return false;
    appState().windows.attach(PlacedWindow::layer, layerWindow().hwnd);
    ShellHooks& hooks = shellHooks();
    hooks.layerWindow = [] { layerWindow().rebuild(); };
    // Passes the change itself to the window, while the hook above rebuilds the whole list.
    hooks.layerChange = [](const DocumentChange& change) { layerWindow().follow(change); };
    return true;
}

bool createSizeListWindow()
{
    if (!sizeListWindow().create(mainWindow().hwnd)) return false;
    appState().windows.attach(PlacedWindow::sizeList, sizeListWindow().hwnd);
    return true;
}

bool createPreviewWindow()
{
    PreviewWindow& w = previewWindow();
    if (!w.create(mainWindow().hwnd)) return false;
    AppState& app = appState();
    // Shown again, it is rebuilt first.
    app.windows.attach(PlacedWindow::preview, w.hwnd, [] { previewWindow().relayout(); });
    ShellHooks& hooks = app.hooks;
    hooks.preview = [] {
        PreviewWindow& p = previewWindow();
        // A preview that is hidden or not yet created is skipped. Nothing is lost, as the callback
        // given to attach lays it out when it is shown again.
        if (p.hwnd && isWindowVisible(p.hwnd)) p.relayout();
    };
    hooks.previewRect = [](const Rect& image) { previewWindow().redrawImageRect(image); };
    hooks.canvasViewMoved = [] { previewWindow().canvasViewChanged(); };
    return true;
}

bool createImageViewWindow()
{
    if (!imageViewWindow().create(mainWindow().hwnd)) return false;
    appState().windows.attach(PlacedWindow::imageView, imageViewWindow().hwnd);
    return true;
}
