#pragma once
// The main window: menu bar, the canvas as its only child, the command table, keys, wheel,
// dropped files, the title and the exit sequence.
#include <cstdint>
#include <string>

#include "canvas/canvas_window.h"
#include "toolkit/window_object.h"

class MainWindow : public WindowObject {
public:
    CanvasWindow canvas;
    MenuHandle menuBar = nullptr;
    bool closing = false;

    bool create();
    // Greys the menu items whose windows or dialogs are not part of this build (after every window
    // has been created).
    void greyMissingCommands();
    void updateTitle();
    // Runs a command; false when it is not handled (including commands not available yet).
    bool executeCommand(int id);
    void handleKey(unsigned vk);
    void toggleFullScreen();
    // The exit sequence; false when the user cancelled it.
    bool requestClose();

    int onClose() override;
    int onDestroy() override;
    int onInitMenuPopup(MenuHandle menu, int position, bool systemMenu) override;
    int onDropFiles(WParam drop) override;
    int onCommand(int id, int code, WindowHandle control) override;
    int onActivate(unsigned state, WindowHandle other, bool minimised) override;
    int onMouseWheel(unsigned keys, unsigned delta, int x, int y) override;
    int onKeyDown(unsigned vk, LParam keyData) override;
    int onSize(unsigned type, int width, int height) override;
    int onSizing(unsigned edge, WinRect* rect) override;

private:
    void rebuildRecentMenu(MenuHandle menu);
    void checkViewMenu(MenuHandle menu);
};

MainWindow& mainWindow();

// Whether a command of the menu has its work in this build (others are greyed).
bool commandAvailable(int id);
