#include "app/text_dialog_setup.h"

#include "app/app_core.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/screen_placement.h"
#include "settings/window_placement_record.h"
#include "ui/text_dialog.h"

namespace {
constexpr int kDefaultOffset = 100;
}

TextDialog& textDialog()
{
    static TextDialog* dialog =
        new TextDialog(appState().settings, appState().areaTools, appState().input);  // lives until exit
    return *dialog;
}

bool createTextDialogWindow(WindowHandle mainWindowHandle)
{
    TextDialog& dialog = textDialog();
    if (!dialog.create(mainWindowHandle)) return false;
    shellHooks().showTextDialog = [] { textDialog().show(); };
    shellHooks().cancelTextDialog = [] { textDialog().close(false); };
    mainWindow().canvas.textDialogActive = [] { return textDialog().showing; };
    return true;
}

void placeTextDialogWindow(const WinRect& main, const WindowPlacementRecord& p)
{
    WindowHandle w = textDialog().hwnd;
    WinRect r;
    if (!w || !getWindowRect(w, &r)) return;
    const bool saved = p.TextWinX != WindowPlacementRecord::kNoPosition;
    const int x = saved ? p.TextWinX : main.left + kDefaultOffset;
    const int y = saved ? p.TextWinY : main.top + kDefaultOffset;
    moveWindow(w, x, y, r.width(), r.height(), false);
    keepOnScreen(w);
}

void rememberTextDialogPlacement(WindowPlacementRecord& p)
{
    WinRect r;
    WindowHandle w = textDialog().hwnd;
    if (!w || !getNormalRect(w, &r)) return;
    p.TextWinX = r.left;
    p.TextWinY = r.top;
}
