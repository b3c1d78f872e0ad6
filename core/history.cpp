#include "core/history.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

#include "core/density_plane.h"
#include "core/document.h"
#include "core/layer.h"
#include "core/pixel_memory.h"
#include "core/transform.h"
#include "core/transform_document.h"

// Layer entry inside the data of kinds 6, 10, 11 and 16: position (i16), zero-run size S (i32),
// name (32 bytes), colour (u32), opacity (u8), flags (u8), then S bytes of the zero-run encoding of
// the layer's plane over the record's rectangle. All little-endian.

namespace {

constexpr size_t kEntryFixed = 44;

bool planeCovers(const DensityPlane& plane, const Rect& r)
{
    return !plane.isEmpty() && rectInside(r, plane.width, plane.height);
}

Rect wholeImage(const Document& doc)
{
    return Rect{0, 0, doc.width, doc.height};
}

// Fills in the header of a record just added; false when it could not be added.
bool stamp(UndoRecord* rec, uint16_t kind, int16_t layer, const Rect& rect)
{
    if (!rec) return false;
    rec->kind = kind;
    rec->layer = layer;
    rec->rect = rect;
    return true;
}

template <typename T>
void put(uint8_t*& p, T v)
{
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
}

template <typename T>
bool take(const uint8_t*& p, const uint8_t* end, T& v)
{
    if (size_t(end - p) < sizeof v) return false;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return true;
}

bool allocData(UndoRecord& rec, size_t bytes)
{
    rec.freeData();
    if (bytes == 0) return true;
    if (!rec.data.allocate(bytes)) return false;
    rec.size = bytes;
    return true;
}

// Pixels of one plane over r.
bool fillPixels(UndoRecord& rec, const DensityPlane& plane, const Rect& r)
{
    if (!planeCovers(plane, r)) {
        rec.freeData();
        return true;  // nothing to keep; applies as nothing
    }
    if (!allocData(rec, plane.zeroRunSize(r))) return false;
    if (rec.data) plane.zeroRunEncode(r, rec.data);
    return true;
}

struct EntrySource {
    const Layer* layer;  // null: only the position is written
    int16_t position;
};

// The entries of kinds 6, 10, 11 and 16 over r. All zero-run sizes first, then one buffer.
bool fillEntries(UndoRecord& rec, const EntrySource* src, int count, const Rect& r)
{
    size_t sizes[2] = {0, 0};
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        if (!src[i].layer) {
            total += sizeof(int16_t);
            continue;
        }
        if (!planeCovers(src[i].layer->plane, r)) {
            rec.freeData();
            return true;
        }
        sizes[i] = src[i].layer->plane.zeroRunSize(r);
        total += kEntryFixed + sizes[i];
    }
    if (!allocData(rec, total)) return false;
    uint8_t* p = rec.data;
    for (int i = 0; i < count; ++i) {
        put<int16_t>(p, src[i].position);
        if (!src[i].layer) continue;
        const Layer& l = *src[i].layer;
        put<int32_t>(p, int32_t(sizes[i]));
        std::memcpy(p, l.name, LayerNameSize);
        p[LayerNameSize - 1] = 0;
        p += LayerNameSize;
        put<uint32_t>(p, l.colour);
        put<uint8_t>(p, l.opacity);
        put<uint8_t>(p, l.flags);
        p = l.plane.zeroRunEncode(r, p);
    }
    return true;
}

// The entries of the layer at index `lower` (written with position lowerPos) and the one directly
// above it over r; nothing is kept when either layer is missing.
bool fillPairEntries(UndoRecord& rec, const Document& doc, int lower, int16_t lowerPos, const Rect& r)
{
    const Layer* lowerLayer = doc.layerAt(lower);
    const Layer* upperLayer = doc.layerAt(lower - 1);
    if (!lowerLayer || !upperLayer) return true;
    EntrySource s[2] = {{lowerLayer, lowerPos}, {upperLayer, 0}};
    return fillEntries(rec, s, 2, r);
}

struct Entry {
    int16_t position = 0;
    bool full = false;
    char name[LayerNameSize] = {};
    uint32_t colour = 0;
    uint8_t opacity = 0;
    uint8_t flags = 0;
    const uint8_t* pixels = nullptr;
    const uint8_t* pixelsEnd = nullptr;
};

// Reads `count` entries; the last one may be position-only when lastShort is set.
bool readEntries(const UndoRecord& rec, Entry* out, int count, bool lastShort)
{
    if (!rec.data) return false;
    const uint8_t* p = rec.data;
    const uint8_t* end = rec.data + rec.size;
    for (int i = 0; i < count; ++i) {
        Entry& e = out[i];
        if (!take(p, end, e.position)) return false;
        if (lastShort && i == count - 1) return true;
        int32_t s = 0;
        if (!take(p, end, s) || s < 0 || size_t(end - p) < LayerNameSize + 6) return false;
        std::memcpy(e.name, p, LayerNameSize);
        p += LayerNameSize;
        take(p, end, e.colour);
        take(p, end, e.opacity);
        take(p, end, e.flags);
        if (size_t(end - p) < size_t(s)) return false;
        e.pixels = p;
        e.pixelsEnd = p + s;
        e.full = true;
        p += s;
    }
    return true;
}

void restoreSettings(Layer& l, const Entry& e)
{
    l.setNameField(e.name);
    l.colour = e.colour;
    l.opacity = std::min<uint8_t>(e.opacity, LayerOpacityMax);
    l.flags = e.flags;
}

void restorePixels(Layer& l, const Entry& e, const Rect& r)
{
    if (e.full && planeCovers(l.plane, r)) l.plane.zeroRunDecodeBounded(r, e.pixels, e.pixelsEnd);
}

void restoreLayer(Layer& l, const Entry& e, const Rect& r)
{
    restoreSettings(l, e);
    restorePixels(l, e, r);
}

// A new cleared layer of the document's size inserted at `index` counted from the top of the
// resulting stack, made current. Null when memory is short or the stack is full.
Layer* insertLayerAt(Document& doc, int index)
{
    if (doc.layerCount() >= Document::MaxLayers || index < 0 || index > doc.layerCount()) return nullptr;
    std::unique_ptr<Layer> layer(new (std::nothrow) Layer);
    if (!layer || !layer->plane.create(doc.width, doc.height)) return nullptr;
    layer->plane.clear();
    Layer* raw = layer.get();
    const int bottomPos = doc.layerCount() - index;  // position from the bottom after insertion
    try {
        doc.layers.insert(doc.layers.begin() + bottomPos, std::move(layer));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    doc.select(index);
    return raw;
}

UndoResult fullRefresh(const Document& doc)
{
    UndoResult r;
    r.applied = true;
    r.layer = doc.currentIndex;
    return r;
}

UndoResult sizeChanged(const Document& doc)
{
    UndoResult r;
    r.applied = true;
    r.layer = -1;
    r.rect = wholeImage(doc);
    return r;
}

// Quarter-turns every layer and installs the swapped size; false (nothing changed) when memory is
// short.
bool turnEveryLayer(Document& doc, bool clockwise)
{
    std::vector<DensityPlane> planes;
    DocumentRasters rasters;
    try {
        planes.resize(doc.layers.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < doc.layers.size(); ++i)
        if (!quarterTurned(doc.layers[i]->plane, clockwise, planes[i])) return false;
    if (!prepareDocumentRasters(doc.height, doc.width, rasters)) return false;
    commitDocumentGeometry(doc, planes, rasters);
    return true;
}

// Applies kind 1: every layer back to the stored size and pixels.
bool applyWholeDocument(Document& doc, const UndoRecord& rec, UndoResult& result)
{
    result = fullRefresh(doc);
    if (!rec.data || rec.layer != doc.layerCount() || rec.rect.w < 1 || rec.rect.h < 1)
        return true;  // applies as nothing
    const int32_t w = rec.rect.w, h = rec.rect.h;
    const Rect all{0, 0, w, h};
    const bool resized = w != doc.width || h != doc.height;
    std::vector<DensityPlane> planes;
    DocumentRasters rasters;
    if (resized) {
        try {
            planes.resize(doc.layers.size());
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (auto& p : planes)
            if (!reallocate(p, w, h)) return false;
        if (!prepareDocumentRasters(w, h, rasters)) return false;
    }
    const uint8_t* p = rec.data;
    const uint8_t* end = rec.data + rec.size;
    for (size_t i = 0; i < doc.layers.size() && p; ++i) {
        DensityPlane& target = resized ? planes[i] : doc.layers[i]->plane;
        if (!planeCovers(target, all))
            return false;  // a layer of a foreign size: cannot happen in a consistent history
        // A layer that is densely inked now most likely was before: its fresh plane takes huge
        // pages at once instead of faulting in small ones.
        const TileOccupancy& now = doc.layers[i]->plane.occupancy();
        if (resized && 2 * now.markedCount() >= size_t(now.columns()) * size_t(now.rows()))
            target.expectDense();
        p = target.zeroRunDecodeBounded(all, p, end);
    }
    if (!p && resized) return false;  // short data would leave undefined pixels; keep the document as it is
    if (resized) {
        // The padding bytes of the fresh planes read as zeros already.
        commitDocumentGeometry(doc, planes, rasters);
        result = sizeChanged(doc);
    }
    return true;
}

// Applies rec to the document. False only when memory was short and nothing was changed.
bool applyRecord(Document& doc, const UndoRecord& rec, UndoResult& result)
{
    result = fullRefresh(doc);
    Layer* target = doc.layerAt(rec.layer);
    switch (rec.kind) {
        case UndoPixels:
            if (target && rec.data && planeCovers(target->plane, rec.rect)) {
                target->plane.zeroRunDecodeBounded(rec.rect, rec.data, rec.data + rec.size);
                result.hasRect = true;
                result.rect = rec.rect;
                result.layer = rec.layer;
            }
            return true;
        case UndoWholeDocument:
            return applyWholeDocument(doc, rec, result);
        case UndoFlipAllHorizontal:
        case UndoFlipAllVertical:
            for (auto& l : doc.layers) {
                if (rec.kind == UndoFlipAllVertical)
                    flipVertical(l->plane);
                else
                    flipHorizontal(l->plane);
            }
            return true;
        case UndoTurnAllLeft:
        case UndoTurnAllRight:
            if (!turnEveryLayer(doc, rec.kind == UndoTurnAllRight)) return false;
            result = sizeChanged(doc);
            return true;
        case UndoLayerDeleted: {
            Entry e;
            if (!readEntries(rec, &e, 1, false) || rec.layer < 0 || rec.layer > doc.layerCount()) return true;
            Layer* l = insertLayerAt(doc, rec.layer);
            if (!l) return false;
            restoreLayer(*l, e, rec.rect);
            result = fullRefresh(doc);
            return true;
        }
        case UndoLayerCreated:
            if (target && doc.layerCount() > 1) {
                doc.select(rec.layer);
                doc.deleteLayer(false);
                result = fullRefresh(doc);
            }
            return true;
        case UndoMovedDown:
        case UndoMovedUp:
        case UndoMovedTo:
            if (target) {
                doc.select(rec.layer);
                if (rec.kind == UndoMovedDown)
                    doc.moveUp(false);
                else if (rec.kind == UndoMovedUp)
                    doc.moveDown(false);
                else
                    doc.moveTo(rec.rect.x, false);
                result = fullRefresh(doc);
            }
            return true;
        case UndoMergedDeleted: {
            Entry e[2];
            if (!readEntries(rec, e, 2, false)) return true;
            Layer* lower = doc.layerAt(e[0].position);
            if (!lower) return true;
            // The upper layer is made first so that a shortage changes nothing.
            const int pos = e[0].position;
            Layer* upper = insertLayerAt(doc, pos);
            if (!upper) return false;
            restoreLayer(*lower, e[0], rec.rect);
            restoreLayer(*upper, e[1], rec.rect);
            doc.select(pos);
            result = fullRefresh(doc);
            return true;
        }
        case UndoMergeAgainDelete: {
            Entry e[2];
            if (!readEntries(rec, e, 2, true)) return true;
            const int pos = e[0].position;
            Layer* merged = doc.layerAt(pos);
            if (!merged || pos < 1) return true;
            restoreLayer(*merged, e[0], rec.rect);
            doc.select(pos - 1);
            doc.deleteLayer(false);
            result = fullRefresh(doc);
            return true;
        }
        case UndoLayerFlipHorizontal:
        case UndoLayerFlipVertical:
            if (target) {
                if (rec.kind == UndoLayerFlipVertical)
                    flipVertical(target->plane);
                else
                    flipHorizontal(target->plane);
            }
            return true;
        case UndoLayerInvert:
            if (target) target->plane.invert();
            return true;
        case UndoMergedCleared: {
            Entry e[2];
            if (!readEntries(rec, e, 2, false)) return true;
            const int pos = e[0].position;
            Layer* lower = doc.layerAt(pos);
            Layer* upper = doc.layerAt(pos - 1);
            if (!lower || !upper) return true;
            doc.select(pos);
            restorePixels(*lower, e[0], rec.rect);
            doc.select(pos - 1);
            restorePixels(*upper, e[1], rec.rect);
            result = fullRefresh(doc);
            return true;
        }
        default:
            return true;
    }
}

// Turns dst into the inverse of src while the document still shows src's result. False when the
// data for it cannot be allocated.
bool makeInverse(Document& doc, const UndoRecord& src, UndoRecord& dst)
{
    const uint16_t kind = src.kind;
    const int16_t layer = src.layer;
    const Rect rect = src.rect;
    // src's data may still be needed below (kinds 10, 11, 16 read its positions), so read first.
    Entry first;
    bool haveFirst = false;
    if (kind == UndoMergedDeleted || kind == UndoMergedCleared)
        haveFirst = readEntries(src, &first, 1, false);
    else if (kind == UndoMergeAgainDelete)
        haveFirst = readEntries(src, &first, 1, true);

    dst.freeData();
    dst.kind = kind;
    dst.layer = layer;
    dst.rect = rect;
    switch (kind) {
        case UndoPixels: {
            const Layer* l = doc.layerAt(layer);
            return l ? fillPixels(dst, l->plane, rect) : true;
        }
        case UndoWholeDocument: {
            dst.rect = wholeImage(doc);
            dst.layer = int16_t(doc.layerCount());
            size_t total = 0;
            for (const auto& l : doc.layers) {
                if (!planeCovers(l->plane, dst.rect)) return true;
                total += l->plane.zeroRunSize(dst.rect);
            }
            if (!allocData(dst, total)) return false;
            uint8_t* p = dst.data;
            for (const auto& l : doc.layers) p = l->plane.zeroRunEncode(dst.rect, p);
            return true;
        }
        case UndoTurnAllLeft:
            dst.kind = UndoTurnAllRight;
            return true;
        case UndoTurnAllRight:
            dst.kind = UndoTurnAllLeft;
            return true;
        case UndoLayerDeleted:
            dst.kind = UndoLayerCreated;
            return true;
        case UndoLayerCreated: {
            dst.kind = UndoLayerDeleted;
            dst.rect = wholeImage(doc);
            const Layer* l = doc.layerAt(layer);
            if (!l) return true;
            EntrySource s{l, layer};
            return fillEntries(dst, &s, 1, dst.rect);
        }
        case UndoMovedDown:
            dst.kind = UndoMovedUp;
            dst.layer = int16_t(layer - 1);
            return true;
        case UndoMovedUp:
            dst.kind = UndoMovedDown;
            dst.layer = int16_t(layer + 1);
            return true;
        case UndoMergedDeleted: {
            // The merged layer sits at the stored position now; once the merge is undone it is the lower
            // of the two, one further down.
            dst.kind = UndoMergeAgainDelete;
            if (!haveFirst) return true;
            const Layer* merged = doc.layerAt(first.position);
            if (!merged) return true;
            EntrySource s[2] = {{merged, int16_t(first.position + 1)}, {nullptr, 0}};
            return fillEntries(dst, s, 2, rect);
        }
        case UndoMergeAgainDelete: {
            // The document shows the two layers apart: the lower at the stored position and the upper
            // directly above it. Once merged again the lower one moves up by one.
            dst.kind = UndoMergedDeleted;
            dst.rect = wholeImage(doc);
            if (!haveFirst) return true;
            return fillPairEntries(dst, doc, first.position, int16_t(first.position - 1), dst.rect);
        }
        case UndoMovedTo: {
            const int target = rect.x;
            if (target < layer) {
                dst.layer = int16_t(target);
                dst.rect.x = layer + 1;
            } else {
                dst.rect.x = layer;
                dst.layer = int16_t(target - 1);
            }
            return true;
        }
        case UndoMergedCleared: {
            if (!haveFirst) return true;
            return fillPairEntries(dst, doc, first.position, first.position, rect);
        }
        default:  // 2, 3, 13, 14, 15 are their own inverse
            return true;
    }
}

}  // namespace

void UndoRecord::freeData()
{
    data.reset();
    size = 0;
    packed.clear();
    ticket = 0;
}

size_t UndoRecord::heldBytes() const
{
    return sizeof *this + (data ? size : 0) + (packed.empty() ? 0 : packed.packedSize());
}

size_t defaultUndoByteBudget()
{
    constexpr size_t kFloor = size_t(256) << 20;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return kFloor;
    return std::max(kFloor, size_t(pages) * size_t(pageSize) / 4);
}

void History::packLater(UndoRecord& rec)
{
    if (!rec.data || rec.size < kUndoPackThreshold || !rec.packed.empty()) return;
    rec.ticket = nextTicket_++;
    try {
        packer_.submit(rec.ticket, rec.data, rec.size);
    } catch (...) {
        rec.ticket = 0;  // no room to queue it: the record stays unpacked
    }
}

void History::release(UndoRecord& rec)
{
    if (rec.ticket) packer_.forget(rec.ticket);
    rec.freeData();
}

bool History::unpackForUse(UndoRecord& rec)
{
    if (rec.data || rec.packed.empty()) return true;
    if (!rec.data.allocate(rec.packed.rawSize())) return false;
    if (!rec.packed.unpack(rec.data)) {
        rec.freeData();  // damaged beyond use: applies as nothing
        return true;
    }
    return true;
}

void History::repack(UndoRecord& rec)
{
    if (!rec.packed.empty()) rec.data.reset();
}

void History::collectPacked()
{
    for (RecordPacker::Packed& p : packer_.takeFinished()) {
        for (auto& rec : records_) {
            if (rec->ticket != p.ticket) continue;
            rec->packed = std::move(p.bytes);
            rec->data.reset();
            rec->ticket = 0;
            break;
        }
    }
}

void History::waitForPacking()
{
    packer_.waitIdle();
    collectPacked();
}

size_t History::heldBytes() const
{
    size_t total = 0;
    for (const auto& rec : records_) total += rec->heldBytes();
    return total;
}

void History::setByteBudget(size_t bytes)
{
    byteBudget_ = bytes;
    trimToBudget();
}

// The oldest record goes; the newest applied one is never among those that can.
void History::dropOldest()
{
    release(*records_.front());
    records_.erase(records_.begin());
    --recordCount_;
    --current_;
    if (undoCount_ > 0) --undoCount_;
}

void History::trimToBudget()
{
    collectPacked();
    if (byteBudget_ == 0) return;
    while (current_ > 0 && recordCount_ > 1 && heldBytes() > byteBudget_) dropOldest();
}

bool History::dropOldestRecord()
{
    collectPacked();
    if (current_ <= 0 || recordCount_ <= 1) return false;
    dropOldest();
    return true;
}

History::~History() = default;

const UndoRecord* History::recordAt(int i) const
{
    return i >= 0 && i < int(records_.size()) ? records_[size_t(i)].get() : nullptr;
}

UndoRecord* History::addRecord(bool extraSlot)
{
    collectPacked();
    if (!extraSlot) {
        for (size_t i = size_t(current_ + 1); i < records_.size(); ++i) release(*records_[i]);
        records_.resize(size_t(current_ + 1));
        recordCount_ = int(records_.size());
        redoCount_ = 0;
        // The change goes ahead whether or not its record can be made.
        modified_ = true;
    }
    const int bound = extraSlot ? limit_ + 1 : limit_;
    // The record being undone (the last one, for an extra slot) is never removed.
    while (recordCount_ >= bound && recordCount_ > 0 && (!extraSlot || current_ > 0)) dropOldest();
    std::unique_ptr<UndoRecord> rec(new (std::nothrow) UndoRecord);
    bool added = false;
    if (rec) {
        try {
            records_.push_back(std::move(rec));
            added = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!added) {
        // A change that proceeds unrecorded leaves the older records describing a document that no
        // longer exists (layer indices, sizes); applying them would damage the wrong layers.
        if (!extraSlot) dropAll();
        return nullptr;
    }
    ++recordCount_;
    modified_ = true;
    if (!extraSlot) {
        current_ = recordCount_ - 1;
        ++undoCount_;
    }
    return records_.back().get();
}

bool History::recordPixels(Document& doc, const Rect& rect)
{
    if (!doc.current) return false;
    return recordPixelsFrom(doc, doc.current->plane, rect);
}

bool History::recordPixelsFrom(Document& doc, const DensityPlane& plane, const Rect& rect)
{
    if (!doc.current || plane.width != doc.width || plane.height != doc.height || plane.isEmpty())
        return false;
    const Rect r = rectClip(rect, doc.width, doc.height);
    if (r.isEmpty()) return false;
    UndoRecord* rec = addRecord(false);
    if (!stamp(rec, UndoPixels, int16_t(doc.currentIndex), r)) return false;
    fillPixels(*rec, plane, r);  // without data the record stays and applies as nothing
    recordMade(*rec);
    return true;
}

bool History::recordWholeDocument(Document& doc)
{
    if (doc.layers.empty()) return false;
    UndoRecord* rec = addRecord(false);
    if (!rec) return false;
    // The inverse of a whole-document record is exactly the record of the document as it is now.
    UndoRecord probe;
    probe.kind = UndoWholeDocument;
    makeInverse(doc, probe, *rec);
    recordMade(*rec);
    return true;
}

bool History::recordFlipAll(Document& doc, bool vertical)
{
    return stamp(addRecord(false), vertical ? UndoFlipAllVertical : UndoFlipAllHorizontal, 0,
                 wholeImage(doc));
}

bool History::recordTurnAll(Document& doc, bool clockwise)
{
    return stamp(addRecord(false), clockwise ? UndoTurnAllLeft : UndoTurnAllRight, 0, wholeImage(doc));
}

bool History::recordDeleted(Document& doc)
{
    if (!doc.current) return false;
    UndoRecord* rec = addRecord(false);
    if (!stamp(rec, UndoLayerDeleted, int16_t(doc.currentIndex), wholeImage(doc))) return false;
    EntrySource s{doc.current, int16_t(doc.currentIndex)};
    fillEntries(*rec, &s, 1, rec->rect);
    recordMade(*rec);
    return true;
}

bool History::recordCreated(Document& doc)
{
    if (!doc.current) return false;
    return stamp(addRecord(false), UndoLayerCreated, int16_t(doc.currentIndex), wholeImage(doc));
}

bool History::recordMoved(Document& doc, bool up)
{
    if (!doc.current) return false;
    return stamp(addRecord(false), up ? UndoMovedUp : UndoMovedDown, int16_t(doc.currentIndex),
                 wholeImage(doc));
}

bool History::recordMovedTo(Document& doc, int oldIndex)
{
    if (!doc.current || oldIndex == doc.currentIndex) return false;
    UndoRecord* rec = addRecord(false);
    if (!stamp(rec, UndoMovedTo, int16_t(doc.currentIndex), wholeImage(doc))) return false;
    // The index that moveTo needs to put the layer back: above the layer now at oldIndex when it came
    // from above, or above the one below its old place when it came from below.
    rec->rect.x = oldIndex < doc.currentIndex ? oldIndex : oldIndex + 1;
    return true;
}

bool History::recordMerge(Document& doc, bool deleteUpper)
{
    const Layer* upper = doc.current;
    const Layer* lower = doc.layerAt(doc.currentIndex + 1);
    if (!upper || !lower) return false;
    UndoRecord* rec = addRecord(false);
    if (!stamp(rec, deleteUpper ? UndoMergedDeleted : UndoMergedCleared, 2, wholeImage(doc))) return false;
    // After a merge with deletion the lower layer takes the upper one's index.
    const int16_t lowerPos = int16_t(deleteUpper ? doc.currentIndex : doc.currentIndex + 1);
    EntrySource s[2] = {{lower, lowerPos}, {upper, 0}};
    fillEntries(*rec, s, 2, rec->rect);
    recordMade(*rec);
    return true;
}

bool History::recordLayerFlip(Document& doc, bool vertical)
{
    if (!doc.current) return false;
    return stamp(addRecord(false), vertical ? UndoLayerFlipVertical : UndoLayerFlipHorizontal,
                 int16_t(doc.currentIndex), wholeImage(doc));
}

bool History::recordInvert(Document& doc)
{
    if (!doc.current) return false;
    return stamp(addRecord(false), UndoLayerInvert, int16_t(doc.currentIndex), wholeImage(doc));
}

UndoResult History::undo(Document& doc)
{
    collectPacked();
    if (current_ < 0) return UndoResult{};
    UndoRecord* r = records_[size_t(current_)].get();
    if (!unpackForUse(*r)) return UndoResult{};
    UndoRecord* n;
    if (current_ + 1 < recordCount_) {
        n = records_[size_t(current_ + 1)].get();
    } else {
        n = addRecord(true);  // may drop the oldest record and shift current_
        if (!n) return UndoResult{};
    }
    release(*n);
    UndoResult result;
    if (!makeInverse(doc, *r, *n) || !applyRecord(doc, *r, result)) {
        repack(*r);
        return UndoResult{};
    }
    ++redoCount_;
    --undoCount_;
    --current_;
    repack(*r);
    packLater(*n);  // the budget is kept when records are made: undoing never costs a step
    return result;
}

UndoResult History::redo(Document& doc)
{
    if (recordCount_ == 0) return UndoResult{};
    const int ri = current_ + 1, ni = current_ + 2;
    if (ni >= recordCount_) return UndoResult{};
    UndoRecord* r = records_[size_t(ri)].get();
    UndoRecord* n = records_[size_t(ni)].get();
    if (!unpackForUse(*n)) return UndoResult{};
    release(*r);
    UndoResult result;
    if (!makeInverse(doc, *n, *r) || !applyRecord(doc, *n, result)) {
        repack(*n);
        return UndoResult{};
    }
    ++undoCount_;
    if (redoCount_ > 0) --redoCount_;
    current_ = ri;
    repack(*n);
    packLater(*r);
    return result;
}

void History::recordMade(UndoRecord& rec)
{
    packLater(rec);
    trimToBudget();
}

void History::dropAll()
{
    for (auto& rec : records_) release(*rec);
    records_.clear();
    current_ = -1;
    undoCount_ = redoCount_ = recordCount_ = 0;
}

void History::clear()
{
    dropAll();
    modified_ = false;
}

void History::setLimit(int undoCnt)
{
    limit_ = std::clamp(undoCnt, 2, 400);
}
