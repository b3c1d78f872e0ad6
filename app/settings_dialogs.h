#pragma once
// The settings dialogs: environment (120, four tabbed pages), keys (122) and the line and Bezier
// tapers (130). Each edits a copy and writes what it edits only on OK; the caller then lets the
// running program take up the new values.
#include "platform/win_types.h"

struct AppSettings;
struct KeyTable;

// The environment pages' settings: start-up values, colours, zoom steps, auto-save, undo depth,
// smoothing, button, wheel and side-switch functions, the shift step, OptFlag bits 0..9 (rebuilt
// from the check boxes, other bits cleared) and the onion colours with AnimEditFlag.
bool editEnvironment(WindowHandle owner, AppSettings& settings);
// The 55 keys of the table.
bool editKeys(WindowHandle owner, KeyTable& table);
// LineInLen .. BezOutLen2.
bool editLineTaper(WindowHandle owner, AppSettings& settings);
