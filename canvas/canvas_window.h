#pragma once
// The canvas window: the child of the main window that shows the back buffer, turns mouse and
// tablet events into pointer samples for the canvas controller and carries out what the
// controller asks of a window (capture, cursor, repaint, inverted previews).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas_input.h"
#include "canvas/view_geometry.h"
#include "toolkit/window_object.h"

class CanvasView;
class CanvasRenderer;
class TabletInput;
struct AppSettings;

// The objects the canvas window works on; all belong to the application state.
struct CanvasWindowParts {
    CanvasView* view = nullptr;
    CanvasInput* input = nullptr;
    TabletInput* tablet = nullptr;
    CanvasRenderer* renderer = nullptr;
    const AppSettings* settings = nullptr;
};

class CanvasWindow : public WindowObject, public CanvasInputHost {
public:
    CanvasWindow() = default;
    ~CanvasWindow() override;
    CanvasWindow(const CanvasWindow&) = delete;
    CanvasWindow& operator=(const CanvasWindow&) = delete;

    WindowHandle mainWindow = nullptr;
    CanvasWindowParts parts;
    uintptr_t tabletContext = 0;
    // Window placement has finished: size changes re-render from then on.
    std::function<bool()> placementDone;
    // True while a modeless text dialog is active (no main-window activation on moves).
    std::function<bool()> textDialogActive;

    // Creates the window inside parent and attaches it to the controller and the renderer.
    bool create(WindowHandle parent, const CanvasWindowParts& with, const std::string& programDir);
    void clientSize(int32_t& w, int32_t& h) const;
    void setScrollBars(bool shown, const ScrollBarLayout& layout, int32_t posX, int32_t posY);

    // CanvasInputHost.
    void captureMouse(bool on) override;
    void setCanvasCursor(int32_t tool) override { setToolCursor(tool); }
    void repaintNow() override;
    CanvasPreview* preview() override;
    // Opens the tablet context (ignored when there is none).
    bool openTablet();
    void closeTablet();

    int onPaint() override;
    int onSize(unsigned type, int width, int height) override;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onLButtonUp(unsigned keys, int x, int y) override;
    int onRButtonDown(unsigned keys, int x, int y) override;
    int onRButtonUp(unsigned keys, int x, int y) override;
    int onMButtonDown(unsigned keys, int x, int y) override;
    int onMButtonUp(unsigned keys, int x, int y) override;
    int onMouseMove(unsigned keys, int x, int y) override;
    int onHScroll(unsigned code, unsigned position, WindowHandle scrollBar) override;
    int onVScroll(unsigned code, unsigned position, WindowHandle scrollBar) override;
    int onSetCursor(WindowHandle window, int hitTest, unsigned mouseMessage) override;
    // Wheel and keys belong to the main window, whichever of the two has the focus.
    int onMouseWheel(unsigned keys, unsigned delta, int x, int y) override;
    int onKeyDown(unsigned vk, LParam keyData) override;

    void setToolCursor(int32_t tool);
    void onScroll(bool horizontal, unsigned code, int32_t thumb);
    // A sample of the tablet context, handed over while its event is delivered.
    void onTabletSample(const PointerSample& tablet);

    // The keys held now: ModifierKey bits and the key-plus-drag actions whose key is held.
    uint32_t modifiersNow() const;
    uint32_t dragKeysNow() const;

private:
    // The sample of a mouse message at client (x, y) with MK_* keys.
    PointerSample mouseSample(unsigned keys, int x, int y) const;
    CursorHandle drawCursor_ = nullptr;
    CursorHandle moveCursor_ = nullptr;
    CursorHandle rotateCursor_ = nullptr;
    CursorHandle textCursor_ = nullptr;
    CursorHandle areaCursor_ = nullptr;
    CursorHandle current_ = nullptr;
    std::vector<CursorHandle> ownedCursors_;  // made or loaded here (the standard ones are shared)
    void loadCursors(const std::string& programDir);
    // Keeps a cursor made or loaded here, to be destroyed with the window object; null passes.
    CursorHandle own(CursorHandle cursor);
};
