#include "toolkit/screen_placement.h"

#include <algorithm>

#include "platform/system.h"
#include "platform/window.h"

void moveTopLeft(WindowHandle w, int x, int y)
{
    WinRect r;
    if (!getWindowRect(w, &r)) return;
    moveWindow(w, x, y, r.width(), r.height(), true);
}

void moveToRect(WindowHandle w, const WinRect& rect)
{
    moveWindow(w, rect.left, rect.top, std::max(1, rect.width()), std::max(1, rect.height()), true);
}

void keepOnScreen(WindowHandle w)
{
    if (isIconic(w) || isZoomed(w)) return;
    WinRect v;
    if (!getVirtualScreen(&v)) return;
    WinRect r;
    if (!getWindowRect(w, &r)) return;
    int x = r.left, y = r.top;
    const int ww = r.width(), hh = r.height();
    if (x < v.left) x = v.left;
    if (y < v.top) y = v.top;
    if (x > v.right - ww && v.right - ww > v.left) x = v.right - ww;
    if (y > v.bottom - hh && v.bottom - hh > v.top) y = v.bottom - hh;
    if (x != r.left || y != r.top) moveWindow(w, x, y, ww, hh, true);
}
