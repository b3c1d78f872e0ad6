/*
 * Builds the preview and image view windows on first use and joins them to the rest of the
 * program. Calls from the windows go out through two shell classes to the main window, the view
 * and the start-up state; refreshes reach the preview through the shell hooks that
 * createPreviewWindow fills. Both creation steps pass on the main window's handle, so they come
 * after its creation.
 */
#include "app/view_windows.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/window.h"
#include "ui/image_view_window.h"
#include "ui/preview_window.h"

namespace {

void runMainCommand(int id)
{
    mainWindow().executeCommand(id);
}

class AppPreviewShell : public PreviewShell {
public:
    void jumpCanvasTo(int32_t x, int32_t y) override { appState().view.centreOn(x, y); }
    bool canvasCorners(PreviewPoint corners[4]) override
    {
        const ViewGeometry& g = appState().view.g;
        // With no window or an empty view there is no area to map: corners stays unwritten and the
        // caller must go by the result.
        if (!appState().window || g.viewWidth <= 0 || g.viewHeight <= 0) return false;
        // Clockwise from the top left: (0,0), (w,0), (w,h), (0,h). Each corner is converted on its
        // own, so the result need not be an upright rectangle.
        const int32_t xs[4] = {0, g.viewWidth, g.viewWidth, 0};
        const int32_t ys[4] = {0, 0, g.viewHeight, g.viewHeight};
        for (int i = 0; i < 4; ++i) {
            const ViewPoint p = g.windowToImageInt(xs[i], ys[i]);
            corners[i] = PreviewPoint{p.x, p.y};
        }
        return true;
    }
    void runCommand(int id) override { runMainCommand(id); }
    void forwardKey(unsigned message, unsigned vk, LParam keyData) override
    {
        if (WindowHandle main = mainWindow().hwnd) sendMessage(main, message, vk, keyData);
    }
    // The leading :: picks the global function; without it the override would call itself without
    // end.
    bool placementDone() override { return ::placementDone(); }
};

class AppImageViewShell : public ImageViewShell {
public:
    void runCommand(int id) override { runMainCommand(id); }
    bool placementDone() override { return ::placementDone(); }
};

}  // namespace

PreviewWindow& previewWindow()
{
    static AppPreviewShell shell;
    AppState& app = appState();
    static PreviewWindow* w =
        new PreviewWindow(app.settings, app.document, shell);  // lives for the whole run
    return *w;
}

ImageViewWindow& imageViewWindow()
{
    static AppImageViewShell shell;
    static ImageViewWindow* w = new ImageViewWindow(appState().settings, shell);
    return *w;
}

bool createPreviewWindow()
{
    PreviewWindow& w = previewWindow();
    if (!w.create(mainWindow().hwnd)) return false;
    AppState& app = appState();
    // Shown again: the content is rebuilt first.
    app.windows.attach(PlacedWindow::preview, w.hwnd, [] { previewWindow().relayout(); });
    ShellHooks& hooks = app.hooks;
    hooks.preview = [] {
        PreviewWindow& p = previewWindow();
        // A hidden preview is skipped here, because the callback attached above rebuilds it before
        // it is shown again.
        if (p.hwnd && isWindowVisible(p.hwnd)) p.relayout();
    };
    hooks.previewRect = [](const Rect& image) { previewWindow().redrawImageRect(image); };
    hooks.canvasViewMoved = [] { previewWindow().canvasViewChanged(); };
    return true;
}

bool createImageViewWindow()
{
    ImageViewWindow& w = imageViewWindow();
    if (!w.create(mainWindow().hwnd)) return false;
    appState().windows.attach(PlacedWindow::imageView, w.hwnd);
    return true;
}
