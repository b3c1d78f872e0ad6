#pragma once
// The rule that keeps a top-level window's top-left corner on the virtual screen.
#include "platform/win_types.h"

// The on-screen rule: does nothing to a maximised or minimised window; otherwise the top-left corner is
// pulled into the virtual screen, and a window that fits is pulled in on the right and bottom too.
void keepOnScreen(WindowHandle window);
// The same rule on a rectangle: only its position changes.
WinRect keepRectOnScreen(const WinRect& rect, const WinRect& virtualScreen);
