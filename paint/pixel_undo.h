#pragma once
// The undo record a finished tool hands back: a rectangle of the current layer and the plane that
// holds its pixels from before the change. The caller adds it to the document's history.
#include "core/document.h"
#include "core/rect.h"

struct PixelUndo {
    Rect rect{};
    const DensityPlane* before = nullptr;

    bool empty() const { return before == nullptr || rect.isEmpty(); }
};

// Adds the record to doc's history; false when it is empty or could not be made.
inline bool commitUndo(Document& doc, const PixelUndo& undo)
{
    return !undo.empty() && doc.history.recordPixelsFrom(doc, *undo.before, undo.rect);
}
