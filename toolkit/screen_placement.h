#pragma once
// Start-up placement of top-level windows: moves keeping the size, and the rule that keeps a window's
// top-left corner on the virtual screen.
#include "platform/win_types.h"

// Moves the restored rectangle so that its top-left corner lands on (x, y); the size stays.
void moveTopLeft(WindowHandle window, int x, int y);
// Moves and sizes the window to the rectangle (right and bottom exclusive).
void moveToRect(WindowHandle window, const WinRect& rect);
// The on-screen rule: does nothing to a maximised or minimised window; otherwise the top-left corner is
// pulled into the virtual screen, and a window that fits is pulled in on the right and bottom too.
void keepOnScreen(WindowHandle window);
