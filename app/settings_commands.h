#pragma once
// The settings menu's dialogs as commands of the running program: each runs its dialog on the
// application state and, when confirmed, lets everything that reads the edited values take them up.
#include "platform/win_types.h"

class AppState;

// Environment settings: the undo depth, the composite and canvas colours, the title and the
// control window follow at once; the input options are read by the canvas as it goes.
void runEnvironmentCommand(AppState& app, WindowHandle owner);
// Key settings: the key table is replaced (saved at exit with config.ini).
void runKeySettingsCommand(AppState& app, WindowHandle owner);
// Line and Bezier taper lengths.
void runLineTaperCommand(AppState& app, WindowHandle owner);
// Brush list management starting at `initialEntry` (-1: the working brush's entry). The working
// brush is written back to its entry first; on confirmation it is reloaded from the new list and
// the control window refreshed.
void runBrushListCommand(AppState& app, WindowHandle owner, int initialEntry);
// Brush shape management; on confirmation the control window is refreshed.
void runBrushShapesCommand(AppState& app, WindowHandle owner);
