#pragma once
// The canvas window: the child of the main window that shows the back buffer and turns mouse,
// scroll-bar and tablet messages into calls of the canvas controller.
#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/window_object.h"

class CanvasView;
class CanvasInput;
class TabletInput;
struct CanvasWindowServices;

class CanvasWindow : public WindowObject {
public:
    WindowHandle mainWindow = nullptr;
    CanvasView* view = nullptr;
    CanvasInput* input = nullptr;
    TabletInput* tablet = nullptr;
    uintptr_t tabletContext = 0;
    // Back buffer for painting (rows bottom-up).
    std::function<const uint32_t*(int32_t& w, int32_t& h)> backBuffer;
    // Window placement has finished: size changes re-render from then on.
    std::function<bool()> placementDone;
    // True while a modeless text dialog is active (no main-window activation on moves).
    std::function<bool()> textDialogActive;

    // Creates the window inside parent; installs the window services.
    bool create(WindowHandle parent, CanvasWindowServices& services, const std::string& programDir);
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
    int onUserMessage(unsigned message, WParam w, LParam l) override;
    int onSetCursor(WindowHandle window, int hitTest, unsigned mouseMessage) override;
    // Wheel and keys belong to the main window, whichever of the two has the focus.
    int onMouseWheel(unsigned keys, unsigned delta, int x, int y) override;
    int onKeyDown(unsigned vk, LParam keyData) override;

    void setToolCursor(int32_t tool);
    void onScroll(bool horizontal, unsigned code, int32_t thumb);
    void onTabletPacket(uint32_t serial, uintptr_t context);

private:
    // The latest mouse message's position in client coordinates; used as the cursor position
    // while it is newer than the last tablet packet.
    bool haveMousePoint_ = false;
    bool havePacket_ = false;
    Point mousePoint_;
    void noteMouse(int x, int y);
    CursorHandle drawCursor_ = nullptr;
    CursorHandle moveCursor_ = nullptr;
    CursorHandle rotateCursor_ = nullptr;
    CursorHandle textCursor_ = nullptr;
    CursorHandle areaCursor_ = nullptr;
    CursorHandle current_ = nullptr;
    void loadCursors(const std::string& programDir);
};
