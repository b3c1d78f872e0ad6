#include "app/info_window_setup.h"

#include "app/app_state.h"
#include "app/startup.h"
#include "app/text_dialog_setup.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/screen_placement.h"
#include "ui/text_dialog.h"

namespace {
constexpr int kDefaultOffsetX = 7;
constexpr int kDefaultOffsetY = 150;
}  // namespace

InfoWindow& infoWindow()
{
    static InfoWindow window;
    return window;
}

bool createInfoWindow(WindowHandle owner, AppState& app)
{
    InfoWindowLinks links;
    links.document = &app.document;
    links.view = &app.view;
    links.rulerType = &app.tools.selectedRuler;
    links.closeRequested = [] { toggleInfoWindow(); };
    // While text is being placed the text dialog keeps the keyboard.
    links.activated = [] {
        if (textDialog().showing) setForegroundWindow(textDialog().hwnd);
    };
    if (!infoWindow().create(owner, links)) return false;
    app.hooks.infoWindow = [] { infoWindow().refreshInfo(); };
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
