#pragma once
// The information window of the application: created hidden at start-up; its placement, showing and
// saved position go through the window table.
#include "platform/win_types.h"
#include "ui/info_window.h"

InfoWindow& infoWindow();

class AppState;

// Creates it owned by the main window, linked to the application's document, view and rulers, and
// installs the refresh hook the view and the full refresh call.
bool createInfoWindow(WindowHandle owner, AppState& app);
