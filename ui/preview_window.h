#pragma once
// The preview window: a resizable floating tool window "ﾌﾟﾚﾋﾞｭｰ" showing the whole composite at its
// own zoom with the canvas's visible area outlined. The jumping button (right, or left with PrevFlag
// bit 0) moves the canvas view to the point under the pointer; the other button scrolls the preview.
// The zoom control in the top-right corner steps the zoom and opens the zoom and option menu.
#include "ui/preview_view.h"
#include "toolkit/window_object.h"

class Document;

// What the preview asks of the program.
class PreviewShell {
public:
    virtual ~PreviewShell() = default;
    // The canvas view's origin becomes the image point, its scroll reset, fully redrawn.
    virtual void jumpCanvasTo(int32_t imageX, int32_t imageY) = 0;
    // The image points at the canvas window's four corners (clockwise from the top-left); false
    // while there is no canvas.
    virtual bool canvasCorners(PreviewPoint corners[4]) = 0;
    // Runs a main-window command (the close button toggles the window).
    virtual void runCommand(int id) = 0;
    // Keys the preview receives go on to the main window.
    virtual void forwardKey(unsigned message, unsigned vk, LParam keyData) = 0;
    virtual bool placementDone() = 0;
};

constexpr int kPreviewToggleCommand = 40102;

class PreviewWindow : public WindowObject {
public:
    PreviewWindow(AppSettings& settings, const Document& document, PreviewShell& shell);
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
    int onClose() override;
    int onPaint() override;
    int onSize(unsigned type, int width, int height) override;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onRButtonDown(unsigned keys, int x, int y) override;
    int onLButtonUp(unsigned keys, int x, int y) override;
    int onRButtonUp(unsigned keys, int x, int y) override;
    int onMouseMove(unsigned keys, int x, int y) override;
    int onCaptureChanged(WindowHandle gaining) override;
    int onKeyDown(unsigned vk, LParam keyData) override;
    int onKeyUp(unsigned vk, LParam keyData) override;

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

    AppSettings& settings_;
    const Document& document_;
    PreviewShell& shell_;
    FontHandle font_ = nullptr;
    Drag drag_ = Drag::none;
    int lastX_ = 0, lastY_ = 0;
};
