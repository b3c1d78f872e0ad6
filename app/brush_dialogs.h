#pragma once
// The brush management dialogs: the brush list (113) and the brush shapes (112). Each edits a
// private copy and replaces the live data only on OK.
#include "platform/win_types.h"

struct BrushList;
struct KeyTable;
struct TipSet;

// All 32 entries, starting at entry `initial`. The tip names come from `tips`; a shortcut key that
// `keys` already uses is refused with a warning. On confirmation `list` holds the edited entries.
bool editBrushList(WindowHandle owner, BrushList& list, const TipSet& tips, const KeyTable& keys,
                   int initial);
// Names and pictures of the 16 tips. On confirmation `tips` holds them and is marked modified.
bool editBrushShapes(WindowHandle owner, TipSet& tips);
