// Stand-in history that keeps no records: every record call succeeds and sets the modified mark,
// undo and redo do nothing. Replaced by the real history.
#include "core/history.h"

History::~History() = default;

bool History::recordPixels(Document&, const Rect&) { return modified_ = true; }
bool History::recordPixelsFrom(Document&, const DensityPlane&, const Rect&) { return modified_ = true; }
bool History::recordWholeDocument(Document&) { return modified_ = true; }
bool History::recordFlipAll(Document&, bool) { return modified_ = true; }
bool History::recordTurnAll(Document&, bool) { return modified_ = true; }
bool History::recordDeleted(Document&) { return modified_ = true; }
bool History::recordCreated(Document&) { return modified_ = true; }
bool History::recordMoved(Document&, bool) { return modified_ = true; }
bool History::recordMovedTo(Document&, int) { return modified_ = true; }
bool History::recordMerge(Document&, bool) { return modified_ = true; }
bool History::recordLayerFlip(Document&, bool) { return modified_ = true; }
bool History::recordInvert(Document&) { return modified_ = true; }

UndoResult History::undo(Document&) { return UndoResult{}; }
UndoResult History::redo(Document&) { return UndoResult{}; }

void History::clear() {
    undoCount_ = redoCount_ = recordCount_ = 0;
    modified_ = false;
}

void History::setLimit(int undoCnt) { limit_ = undoCnt; }
