#pragma once
// Saved window geometry brought into a sound range before any arithmetic on it: every saved corner
// within one screen's span of the virtual screen and every saved size between 1 pixel and the virtual
// screen's own. Groups holding kNoPosition (nothing saved) are left as they are.
#include "platform/win_types.h"
#include "settings/window_placement_record.h"

void boundPlacement(WindowPlacementRecord& saved, const WinRect& virtualScreen);
