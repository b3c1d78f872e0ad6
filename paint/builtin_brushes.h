#pragma once
// The built-in brush list, used when blist.dat is missing or unreadable.
#include "paint/brush_entry.h"

// Entry 0 "ペン", entry 1 "消しゴム", entries 2..31 copies of entry 0 named "---".
BrushEntry builtinBrushEntry(int index);
void installBuiltinBrushList(BrushList& list);
