#include "app/info_window_setup.h"

#include "app/app_core.h"
#include "app/startup.h"
#include "canvas/canvas_input.h"
#include "platform/window.h"
#include "settings/app_settings.h"

namespace {
constexpr int kDefaultOffsetX = 7;
constexpr int kDefaultOffsetY = 150;
}  // namespace

InfoWindow& infoWindow()
{
    static InfoWindow window;
    return window;
}

bool createInfoWindow(WindowHandle owner)
{
    InfoWindowLinks links;
    links.document = &appDocument();
    links.view = &appView();
    links.rulerType = &appRulerType();
    links.closeRequested = [] { toggleInfoWindow(); };
    if (!infoWindow().create(owner, links)) return false;
    shellHooks().infoWindow = [] { infoWindow().refreshInfo(); };
    return true;
}

void placeInfoWindow(const WindowPlacementRecord& record, const WinRect& mainRect)
{
    WindowHandle w = infoWindow().hwnd;
    if (!w) return;
    WinRect r;
    if (!getWindowRect(w, &r)) return;
    int x = record.InfoWinX, y = record.InfoWinY;
    if (x == WindowPlacementRecord::kNoPosition) {
        x = mainRect.left + kDefaultOffsetX;
        y = mainRect.top + kDefaultOffsetY;
    }
    moveWindow(w, x, y, r.width(), r.height(), false);
    keepOnScreen(w);
}

void toggleInfoWindow()
{
    WindowHandle w = infoWindow().hwnd;
    if (!w) return;
    AppSettings& s = appSettings();
    s.ViewFlag ^= kViewInfoWindow;
    showWindow(w, (s.ViewFlag & kViewInfoWindow) ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void rememberInfoWindowPlacement(WindowPlacementRecord& record)
{
    WinRect r;
    if (!infoWindow().hwnd || !getNormalRect(infoWindow().hwnd, &r)) return;
    record.InfoWinX = r.left;
    record.InfoWinY = r.top;
}
