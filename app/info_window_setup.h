#pragma once
// The information window of the application: created hidden at start-up, placed from the saved
// position, shown and hidden by its command, its position remembered at exit.
#include "platform/win_types.h"
#include "settings/window_placement_record.h"
#include "ui/info_window.h"

InfoWindow& infoWindow();

class AppState;

// Creates it owned by the main window, linked to the application's document, view and rulers, and
// installs the refresh hook the view and the full refresh call.
bool createInfoWindow(WindowHandle owner, AppState& app);
// Moves it to the saved position or, when none was saved, to (+7, +150) from the top-left of the
// main window's rectangle; then keeps it on screen.
void placeInfoWindow(const WindowPlacementRecord& record, const WinRect& mainRect);
// The command: shows or hides the window and flips its visibility bit in ViewFlag.
void toggleInfoWindow();
// Exit: the top-left of its restored rectangle into the record.
void rememberInfoWindowPlacement(WindowPlacementRecord& record);
