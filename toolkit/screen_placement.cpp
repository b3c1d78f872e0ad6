#include "toolkit/screen_placement.h"

#include "platform/system.h"
#include "platform/window.h"

WinRect keepRectOnScreen(const WinRect& r, const WinRect& v)
{
    int x = r.left, y = r.top;
    const int w = r.width(), h = r.height();
    if (x < v.left) x = v.left;
    if (y < v.top) y = v.top;
    // A window exactly as wide (tall) as the screen is aligned too, not left beyond its far edge.
    if (x > v.right - w && v.right - w >= v.left) x = v.right - w;
    if (y > v.bottom - h && v.bottom - h >= v.top) y = v.bottom - h;
    return WinRect{x, y, x + w, y + h};
}

void keepOnScreen(WindowHandle w)
{
    if (!w || isIconic(w) || isZoomed(w)) return;
    WinRect v, r;
    if (!getVirtualScreen(&v) || !getWindowRect(w, &r)) return;
    const WinRect k = keepRectOnScreen(r, v);
    if (k.left != r.left || k.top != r.top) moveWindow(w, k.left, k.top, k.width(), k.height(), true);
}
