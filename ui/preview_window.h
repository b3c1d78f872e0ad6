#pragma once
// The preview window: a resizable floating tool window "ﾌﾟﾚﾋﾞｭｰ" showing the whole composite at its
// own zoom with the canvas's visible area outlined. The jumping button (right, or left with PrevFlag
// bit 0) moves the canvas view to the point under the pointer; the other button scrolls the preview.
// The zoom control in the top-right corner steps the zoom and opens the zoom and option menu.
#include "toolkit/window_object.h"
#include "ui/palette_window.h"
#include "ui/preview_view.h"

// The items of the zoom control's menu: the presets 400 down to 10 from previewMenuPresetFirst on, then
// the two options.
enum PreviewMenuItem : int {
    previewMenuPresetFirst = 1,
    previewMenuSwapButtons = 100,
    previewMenuFit = 101,
};

class PreviewWindow : public PaletteWindow<WindowObject> {
public:
    PreviewWindow(PaletteModel& model, PaletteShell& shell);
    ~PreviewWindow() override;

    PreviewView view;

    bool create(WindowHandle owner);
    // Whole preview, and the part showing an image rectangle (only while the window is shown).
    void redrawAll();
    void redrawImageRect(const Rect& image);
    // After a change of the window's or the document's size.
    void relayout();
    // The canvas view moved, zoomed or turned: the outline of its area follows.
    void canvasViewChanged();

    int preFilter(unsigned message, WParam w, LParam l, LResult* result) override;
    int onPaint() override;
    int onSize(unsigned type, int width, int height) override;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onRButtonDown(unsigned keys, int x, int y) override;
    int onLButtonUp(unsigned keys, int x, int y) override;
    int onRButtonUp(unsigned keys, int x, int y) override;
    int onMouseMove(unsigned keys, int x, int y) override;
    int onCaptureChanged(WindowHandle gaining) override;

private:
    enum class Drag { none, left, right };
    void press(Drag button, int x, int y);
    void release(Drag button);
    bool jumps(Drag button) const;
    void jumpAt(int x, int y);
    void clickZoomControl(int x);
    void zoomMenu();
    void zoomChanged();
    void paintZoomControl(SurfaceHandle s);
    void paintCanvasOutline(SurfaceHandle s);

    void canvasCorners(PreviewPoint corners[4]) const;

    PaletteModel& model_;
    FontHandle font_ = nullptr;
    Drag drag_ = Drag::none;
    int lastX_ = 0, lastY_ = 0;
};
