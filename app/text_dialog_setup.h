#pragma once
// The text dialog's steps of start-up and exit: creation in the fixed order, placement from the
// saved position, and the position written back.
#include "platform/win_types.h"

class TextDialog;
struct WindowPlacementRecord;

// The one text dialog of the program.
TextDialog& textDialog();
// Creates it hidden, owned by the main window, and connects the text tool and the canvas to it.
bool createTextDialogWindow(WindowHandle mainWindow);
// Moves it to its saved top-left, or 100 pixels right of and below the main window's top-left.
void placeTextDialogWindow(const WinRect& mainWindowRect, const WindowPlacementRecord& placement);
// Keeps the top-left of its restored rectangle for config.ini.
void rememberTextDialogPlacement(WindowPlacementRecord& placement);
