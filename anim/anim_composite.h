#pragma once
// The settings that shape the display composite, gathered for composeDisplay.
#include "anim/onion.h"
#include "core/compose.h"

struct AppSettings;

// Background (ImageBkCol), the grid (GridW, GridH, GridCol, shown while ViewFlag bit 0x0100 is set)
// and, while animation edit mode (ViewFlag bit 0x1000) is on, the onion-skin passes built from
// AnimEditCol1..6 and AnimEditFlag. The result refers to `anim`, which must outlive its use.
DisplayParams displayParamsFromSettings(const AppSettings& settings, AnimEditParams& anim);
