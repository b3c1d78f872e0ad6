/*
 * Creates the information window and ties it to the application. The links hold pointers into the
 * application state, which therefore has to outlive the window, and a request to close goes
 * through the window's menu command.
 */
#include "app/info_window_setup.h"

#include "app/app_state.h"
#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/program_run.h"
#include "app/text_dialog_setup.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "ui/text_dialog.h"

InfoWindow& infoWindow()
{
    return programRun().info;
}

bool createInfoWindow(WindowHandle owner, AppState& app)
{
    InfoWindowLinks links;
    links.document = &app.document;
    links.view = &app.view;
    links.rulerType = &app.tools.selectedRuler;
    links.closeRequested = [] { mainWindow().executeCommand(cmdInfoWindow); };
    // While text is being placed the text dialog keeps the keyboard.
    links.activated = [] {
        if (textDialog().showing) setForegroundWindow(textDialog().hwnd);
    };
    // On failure the window is not attached and the refresh hook is not installed; code that tests
    // the hook first then skips the refresh.
    if (!infoWindow().create(owner, links)) return false;
    app.windows.attach(PlacedWindow::info, infoWindow().hwnd);
    app.hooks.infoWindow = [] { infoWindow().refreshInfo(); };
    return true;
}
