#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/pixel_memory.h"
#include "core/rect.h"

class Document;
class DensityPlane;

// What undo() and redo() report to the caller.
//  - applied false: nothing happened (nothing to undo or redo, or memory was short; the document is
//    then exactly as it was).
//  - hasRect: redraw rect of layer `layer` (index from the top).
//  - layer == -1: the document size changed to rect.w x rect.h. The document's size and working
//    rasters have already been replaced; the caller re-centres the view and refreshes everything.
//  - otherwise: recomposite fully and refresh the layer window.
struct UndoResult {
    bool applied = false;
    bool hasRect = false;
    Rect rect;
    int layer = 0;
};

// Record kinds.
enum UndoKind : uint16_t {
    UndoPixels = 0,
    UndoWholeDocument = 1,
    UndoFlipAllHorizontal = 2,
    UndoFlipAllVertical = 3,
    UndoTurnAllLeft = 4,   // made by a quarter turn to the right
    UndoTurnAllRight = 5,  // made by a quarter turn to the left
    UndoLayerDeleted = 6,
    UndoLayerCreated = 7,
    UndoMovedDown = 8,
    UndoMovedUp = 9,
    UndoMergedDeleted = 10,
    UndoMergeAgainDelete = 11,
    UndoMovedTo = 12,
    UndoLayerFlipHorizontal = 13,
    UndoLayerFlipVertical = 14,
    UndoLayerInvert = 15,
    UndoMergedCleared = 16,
};

// One record: kind, a layer index or count, the rectangle it covers and its data (zero-run encoded
// pixels and 44-byte layer entries, by kind). Data may be missing when it could not be allocated;
// such a record applies as nothing.
struct UndoRecord {
    uint16_t kind = 0;
    int16_t layer = 0;
    Rect rect;
    PixelBuffer<uint8_t> data;
    size_t size = 0;

    UndoRecord() = default;
    UndoRecord(const UndoRecord&) = delete;
    UndoRecord& operator=(const UndoRecord&) = delete;
    void freeData();
};

// The undo history of one document. The Document owns it as its member `history`; every operation
// receives the document it acts on. The record* calls describe the current layer of the document at
// the moment of the call (before the change for pixel, deletion and merge records, after it for
// creation and move records; flips, turns and inversions may be recorded either side, and the whole
// document record must be made while the layers still hold the old pixels). They return false when
// the record could not be made; the change then proceeds unrecorded. Every record call sets the
// modified mark; when the record itself cannot be allocated the whole history is dropped, since its
// older records would no longer fit the changed document.
//
// Undoing turns the slot after the current record into the inverse of that record (adding one extra
// slot at the end when there is none) and then applies it; redo does the opposite, so one list
// serves both directions. When memory for the inverse or for applying a record is short, neither
// undo nor redo changes anything. Replaying a record never records anything itself.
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
    // The setting UndoCnt, kept inside 2..400: the bound on the record count (one extra slot may
    // exist after an undo).
    void setLimit(int undoCnt);
    int limit() const { return limit_; }

    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    int undoCount() const { return undoCount_; }
    int redoCount() const { return redoCount_; }
    int recordCount() const { return recordCount_; }

    // The records, oldest first; for inspection by tests and diagnostics.
    const UndoRecord* recordAt(int i) const;

private:
    UndoRecord* addRecord(bool extraSlot);
    // Frees every record and clears the counts; the modified mark stays.
    void dropAll();

    std::vector<std::unique_ptr<UndoRecord>> records_;
    int current_ = -1;
    int limit_ = 30;
    bool modified_ = false;
    int undoCount_ = 0;
    int redoCount_ = 0;
    int recordCount_ = 0;
};
