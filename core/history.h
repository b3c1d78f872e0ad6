#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/packed_bytes.h"
#include "core/pixel_memory.h"
#include "core/rect.h"
#include "core/record_packer.h"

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
// such a record applies as nothing. Large data is packed in the background (runs of one value, the
// rest compressed): then `packed` holds it and `data` is let go until the record is applied.
struct UndoRecord {
    uint16_t kind = 0;
    int16_t layer = 0;
    Rect rect;
    SharedPixelBytes data;
    size_t size = 0;      // bytes of the data, held or packed
    PackedBytes packed;   // the data packed, once the background packer has done it
    uint64_t ticket = 0;  // the packing request for data; 0 when none is out

    UndoRecord() = default;
    UndoRecord(const UndoRecord&) = delete;
    UndoRecord& operator=(const UndoRecord&) = delete;
    void freeData();
    bool hasData() const { return data || !packed.empty(); }
    // Memory the record holds now.
    size_t heldBytes() const;
};

// A quarter of the machine's memory, never less than 256 MB: the default bound on the bytes of the
// undo records.
size_t defaultUndoByteBudget();
// Records of at least this many bytes are packed in the background.
constexpr size_t kUndoPackThreshold = size_t(64) * 1024;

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
    // The bound on the bytes the records hold (0: none). When a new record passes it, the oldest
    // records go first; never the newest applied one. Undo and redo drop nothing (they may pass the
    // bound by the one slot they add). The default is defaultUndoByteBudget().
    void setByteBudget(size_t bytes);
    size_t byteBudget() const { return byteBudget_; }
    // Bytes the records hold now (packed records at their packed size).
    size_t heldBytes() const;
    // Drops the oldest record unless it is the newest applied one; false when none can go. For
    // operations about to allocate a lot (see makeRoom).
    bool dropOldestRecord();
    // Installs the records packed in the background since the last call (every call that makes,
    // undoes or redoes a record does this itself).
    void collectPacked();
    // Waits for the background packer (tests and measurements).
    void waitForPacking();

    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    int undoCount() const { return undoCount_; }
    int redoCount() const { return redoCount_; }
    int recordCount() const { return recordCount_; }

    // The records, oldest first; for inspection by tests and diagnostics.
    const UndoRecord* recordAt(int i) const;

private:
    UndoRecord* addRecord(bool extraSlot);
    // Sends a newly filled record's data to the packer when it is large.
    void packLater(UndoRecord& rec);
    // Lets go of a record's data and of any packing request for it.
    void release(UndoRecord& rec);
    // The record's data unpacked for applying it; false when memory is short.
    bool unpackForUse(UndoRecord& rec);
    // Gives back the unpacked copy of a packed record after it was applied.
    void repack(UndoRecord& rec);
    void dropOldest();
    void trimToBudget();
    // A record just filled: packed later when large, then the budget kept.
    void recordMade(UndoRecord& rec);
    // Frees every record and clears the counts; the modified mark stays.
    void dropAll();

    std::vector<std::unique_ptr<UndoRecord>> records_;
    int current_ = -1;
    int limit_ = 30;
    bool modified_ = false;
    int undoCount_ = 0;
    int redoCount_ = 0;
    int recordCount_ = 0;
    size_t byteBudget_ = defaultUndoByteBudget();
    uint64_t nextTicket_ = 1;
    RecordPacker packer_;  // last: stops before the records go
};
