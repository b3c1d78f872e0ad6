#pragma once
// Colour from hints in the program ("ヒントから塗り分け" of the line-art menu): the dialog that picks
// the line-art and hint layers, the run under a progress dialog with a cancel button, and the
// draw-type commands of enclose and fill and lasso fill.
#include <string>

#include "paint/colorize.h"
#include "platform/win_types.h"

class AppState;

// The dialog templates (the options and the progress with its cancel button).
void registerColorizeResources();

// What is wrong with a choice of layers, in the words of the message box; empty when it can run.
std::string colorizeChoiceProblem(const ColorizeLayers& layers);

// Runs one of the colouring commands of the line-art menu; false when id is none of them.
bool runColourCommand(AppState& app, int id);
