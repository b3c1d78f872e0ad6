#pragma once
// What every palette window shares: closing toggles it through its view-menu command, and the keys it
// receives go on to the main window (tool keys and key-plus-drag keep working after a click in it).
// Also the toolbars of image strips they are built with.
#include <string>
#include <vector>

#include "toolkit/control_wrappers.h"
#include "ui/palette_context.h"

template <class Base>
class PaletteWindow : public Base {
public:
    PaletteWindow(PaletteShell& s, int toggleCommand) : shell(s), toggleCommand_(toggleCommand) {}
    PaletteShell& shell;

    int onClose() override
    {
        shell.runCommand(toggleCommand_);
        return 1;
    }
    int onKeyDown(unsigned vk, LParam keyData) override
    {
        shell.forwardKey(WM_KEYDOWN, vk, keyData);
        return 1;
    }
    int onKeyUp(unsigned vk, LParam keyData) override
    {
        shell.forwardKey(WM_KEYUP, vk, keyData);
        return 1;
    }

private:
    int toggleCommand_;
};

// Paints a window's back buffer at (0, 0) into its client rectangle; without a buffer, `empty` fills it.
void blitBackBuffer(SurfaceHandle dc, const WinRect& client, SurfaceHandle buffer, int bufferW, int bufferH,
                    uint32_t empty);

// One button of an image toolbar: its image in the strip (−1: a separator), command and style.
struct StripButton {
    int image;
    int command;
    uint8_t style;
    const char* tooltip;
};
// Creates a flat toolbar with tooltips at (x, y) holding the strip's count images of side × side.
bool createStripToolbar(Toolbar& bar, WindowHandle parent, int id, int x, int y,
                        const std::vector<uint32_t>& strip, int count, int side,
                        const std::vector<StripButton>& buttons);
