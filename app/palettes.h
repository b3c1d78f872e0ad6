#pragma once
// The palette windows of this program as process-wide objects, built on the application state, and
// the shell side they talk to.
#include "settings/window_placement_record.h"

class ControlWindow;
class LayerWindow;
class SizeListWindow;

ControlWindow& controlWindow();
LayerWindow& layerWindow();
SizeListWindow& sizeListWindow();

// Creation steps (each creates its window hidden, owned by the main window, and connects the refresh
// hooks that other parts of the program call).
bool createControlWindow();
bool createLayerWindow();
bool createSizeListWindow();

// Shows or hides a palette window by its view-menu command and flips its ViewFlag bit; false for any
// other command.
bool togglePaletteWindow(int command);
// Shows every created palette window whose ViewFlag bit is set.
void showPaletteWindows();
// Geometry written back at exit.
void storePalettePlacements(WindowPlacementRecord& record);
