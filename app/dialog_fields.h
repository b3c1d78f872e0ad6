#pragma once
// Drop-down helpers of the program's dialogs.
#include <string>

#include "platform/win_types.h"

// Fills a drop-down list from a "/"-separated list ("a/b/c/") and selects `selected`.
void fillComboList(WindowHandle dialog, int id, const std::string& list, int selected);
// The selected position, or fallback when nothing is selected.
int comboSelection(WindowHandle dialog, int id, int fallback = 0);
