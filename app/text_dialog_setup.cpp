/*
 * Creates the text dialog and links it to the window table, the shell hooks and the canvas.
 */
#include "app/text_dialog_setup.h"

#include "app/app_core.h"
#include "app/main_window.h"
#include "app/program_run.h"
#include "app/startup.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "ui/text_dialog.h"

TextDialog& textDialog()
{
    return programRun().text;
}

bool createTextDialogWindow(WindowHandle mainWindowHandle)
{
    TextDialog& dialog = textDialog();
    if (!dialog.create(mainWindowHandle)) return false;
    appState().windows.attach(PlacedWindow::textDialog, dialog.hwnd);
    // The hooks capture nothing and call textDialog() each time, so they reach the current run's
    // dialog.
    shellHooks().showTextDialog = [] { textDialog().show(); };
    shellHooks().cancelTextDialog = [] { textDialog().close(false); };
    mainWindow().canvas.textDialogActive = [] { return textDialog().showing; };
    return true;
}
