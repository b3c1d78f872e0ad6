#pragma once
// Everything the brushes are made of: the brush list, the pen and eraser slots with the working copy,
// and the tip set. One instance belongs to the application state; tests make their own.
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"

struct BrushState {
    BrushList list{};
    BrushSlots slots;
    TipSet tips{};
};
