#include "app/palettes.h"

#include "app/app_core.h"
#include "app/app_state.h"
#include "app/command_ids.h"
#include "app/document_commands.h"
#include "app/main_window.h"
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
static_assert(sameCommand(shellCmdUndo, cmdUndo) && sameCommand(shellCmdRedo, cmdRedo) &&
              sameCommand(shellCmdClearLayer, cmdClearLayer) &&
              sameCommand(shellCmdControlWindow, cmdControlWindow) &&
              sameCommand(shellCmdLayerWindow, cmdLayerWindow) &&
              sameCommand(shellCmdPreviewWindow, cmdPreviewWindow) &&
              sameCommand(shellCmdImageViewWindow, cmdImageViewWindow) &&
              sameCommand(shellCmdAnimEditMode, cmdAnimEditMode) && sameCommand(shellCmdMirror, cmdMirror) &&
              sameCommand(shellCmdSizeListWindow, cmdSizeListWindow) &&
              sameCommand(layerCmdNew, cmdLayerNew) && sameCommand(layerCmdMergeDown, cmdLayerMergeDown));

namespace {

// A floating selection of the area and move tools refuses the layer commands.
bool floatingSelectionExists()
{
    return appState().areaTools.selectionFloating();
}

class AppPaletteShell : public PaletteShell {
public:
    WindowHandle mainWindow() override { return ::mainWindow().hwnd; }
    void runCommand(int id) override { ::mainWindow().executeCommand(id); }
    bool selectionFloating() override { return floatingSelectionExists(); }
    void releaseKeyboard(WindowHandle palette) override
    {
        if (palette && getFocus() != palette) setFocus(palette);
    }
    void forwardKey(unsigned message, unsigned vk, LParam keyData) override
    {
        if (::mainWindow().hwnd) sendMessage(::mainWindow().hwnd, message, vk, keyData);
    }
    void brushChanged() override;
    // The brush list dialog comes with the brush management dialogs.
    void openBrushListDialog(int entry) override
    {
        runBrushListCommand(appState(), ::mainWindow().hwnd, entry);
    }
    std::string documentPath() override { return documentSession().path; }
    bool placementDone() override { return ::placementDone(); }
    WindowHandle shownTextDialog() override { return textDialog().showing ? textDialog().hwnd : nullptr; }
};

AppPaletteShell& paletteShell()
{
    static AppPaletteShell shell;
    return shell;
}

PaletteModel& paletteModel()
{
    AppState& app = appState();
    static PaletteModel model{app.document, app.brushes, app.sizes, app.settings, app.input, app.view};
    return model;
}

void AppPaletteShell::brushChanged()
{
    if (shellHooks().controlWindow) shellHooks().controlWindow();
}

}  // namespace

ControlWindow& controlWindow()
{
    static ControlWindow* w = new ControlWindow(paletteModel(), paletteShell());  // lives for the whole run
    return *w;
}

LayerWindow& layerWindow()
{
    static LayerWindow* w = new LayerWindow(paletteModel(), paletteShell());
    return *w;
}

SizeListWindow& sizeListWindow()
{
    static SizeListWindow* w = new SizeListWindow(paletteModel(), paletteShell());
    return *w;
}

PreviewWindow& previewWindow()
{
    static PreviewWindow* w = new PreviewWindow(paletteModel(), paletteShell());
    return *w;
}

ImageViewWindow& imageViewWindow()
{
    static ImageViewWindow* w = new ImageViewWindow(appState().settings, paletteShell());
    return *w;
}

bool createControlWindow()
{
    ControlWindow& w = controlWindow();
    if (!w.create(mainWindow().hwnd)) return false;
    appState().windows.attach(PlacedWindow::control, w.hwnd);
    ShellHooks& hooks = shellHooks();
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
    hooks.layerRow = [](int index) { layerWindow().redrawRow(index); };
    hooks.layerWindow = [] { layerWindow().rebuild(); };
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
