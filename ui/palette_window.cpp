/*
 * Copies a window's back buffer to the screen and builds a toolbar from one strip of equally sized
 * images.
 */
#include "ui/palette_window.h"

#include <algorithm>

#include "platform/surface.h"
#include "ui/toolbar_art.h"

void blitBackBuffer(SurfaceHandle dc, const WinRect& client, SurfaceHandle buffer, int bufferW, int bufferH,
                    uint32_t empty)
{
    // Limiting the copy to the smaller of client and buffer keeps it from reading past either;
    // client area beyond a smaller buffer is left unpainted.
    if (buffer)
        surfaceBlit(dc, 0, 0, std::min(client.width(), bufferW), std::min(client.height(), bufferH), buffer,
                    0, 0);
    else
        surfaceFillRect(dc, client, empty);
}

bool createStripToolbar(Toolbar& bar, WindowHandle parent, int id, int x, int y,
                        const std::vector<uint32_t>& strip, int count, int side,
                        const std::vector<StripButton>& buttons)
{
    constexpr uint32_t kStyle =
        TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;
    if (!bar.create(parent, id, kStyle, x, y, 200, side + 7)) return false;
    bar.setBitmapSize(side, side);
    const int first = bar.addBitmap(strip.data(), count * side, side, kArtTransparent);
    // Image numbers in the list count from the start of this strip, so the index addBitmap gave is
    // added. A negative image makes a separator, whose command and tooltip are ignored.
    for (const StripButton& s : buttons) {
        ToolbarButton b;
        if (s.image < 0) {
            b.style = TBSTYLE_SEP;
        } else {
            b.bitmap = first + s.image;
            b.command = s.command;
            b.style = s.style;
            b.tooltip = s.tooltip;
        }
        bar.addButton(b);
    }
    return true;
}
