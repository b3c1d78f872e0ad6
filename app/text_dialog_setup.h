#pragma once
// The text dialog's creation at start-up (its placement goes through the window table).
#include "platform/win_types.h"

class TextDialog;

// The text dialog of the program's current run.
TextDialog& textDialog();
// Creates it hidden, owned by the main window, and connects the text tool and the canvas to it.
bool createTextDialogWindow(WindowHandle mainWindow);
