#pragma once

#include <cstdint>

#include "core/rect.h"

class Document;
class DensityPlane;

// What undo() and redo() report to the caller.
//  - applied false: nothing happened.
//  - hasRect: redraw rect of layer `layer` (index from the top).
//  - layer == -1: the document size changed to rect.w x rect.h; resize the document's working
//    rasters and refresh everything.
//  - otherwise: recomposite fully and refresh the layer window.
struct UndoResult {
    bool applied = false;
    bool hasRect = false;
    Rect rect;
    int layer = 0;
};

// The undo history of one document. The Document owns it as its member `history`; every operation
// receives the document it acts on. The record* calls describe the current layer of the document at
// the moment of the call (before the change for pixel, deletion and merge records, after it for
// creation and move records). They return false when the record could not be made; the change then
// proceeds unrecorded. Every added record sets the modified mark.
class History {
public:
    History() = default;
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    bool recordPixels(Document& doc, const Rect& rect);
    bool recordPixelsFrom(Document& doc, const DensityPlane& plane, const Rect& rect);
    bool recordWholeDocument(Document& doc);
    bool recordFlipAll(Document& doc, bool vertical);
    bool recordTurnAll(Document& doc, bool clockwise);
    bool recordDeleted(Document& doc);
    bool recordCreated(Document& doc);
    bool recordMoved(Document& doc, bool up);
    bool recordMovedTo(Document& doc, int oldIndex);
    bool recordMerge(Document& doc, bool deleteUpper);
    bool recordLayerFlip(Document& doc, bool vertical);
    bool recordInvert(Document& doc);

    UndoResult undo(Document& doc);
    UndoResult redo(Document& doc);

    // Frees all records, clears the counts and the modified mark.
    void clear();
    // The setting UndoCnt: the bound on the record count.
    void setLimit(int undoCnt);
    int limit() const { return limit_; }

    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    int undoCount() const { return undoCount_; }
    int redoCount() const { return redoCount_; }
    int recordCount() const { return recordCount_; }

private:
    int limit_ = 30;
    bool modified_ = false;
    int undoCount_ = 0;
    int redoCount_ = 0;
    int recordCount_ = 0;
};
