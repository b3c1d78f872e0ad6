#pragma once

#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "core/layer_memory.h"
#include "core/packed_plane.h"
#include "core/rect.h"
#include "core/tile_occupancy.h"

// One byte per pixel: ink density 0 (none) .. 255 (full). Rows top-down; pixel (x, y) is
// data[y * stride + x]; stride is the width rounded up to a multiple of 4. The padding bytes at the
// end of each row are real memory that several operations read and write.
//
// The "Aligned" operations widen the rectangle horizontally to whole 4-byte groups (left = x & ~3,
// width = ((x & 3) + w + 3) & ~3); they may touch up to 3 pixels or padding bytes on either side.
// Rectangle operations other than the two clipped pastes trust the caller to pass a rectangle that
// lies inside the plane.
//
// Memory follows the ink: a new plane reads as zeros and costs next to nothing until written, and the
// plane keeps a TileOccupancy of the 64 x 64 tiles that may hold ink. Its own operations keep the
// marks and skip tiles without ink where that gives the same bytes. Writers from outside mark what
// they write: span() and storeRows() mark for themselves; the writable row() marks the whole tile
// row and the writable conversion of `data` marks every tile (always right, but later work then
// visits those tiles); rawRow() and rawData() mark nothing, their callers call markInk().
// The memory of a plane. Reads like the plain pointer it stands for; see the class comment of
// DensityPlane for the marking done by its writable conversion.
//
// A sparse plane that nobody writes may keep its ink packed (PackedPlane) and give its rows' pages
// back; its rows are then not in place. Access to whole rows puts them back first: reading access
// (safe from several threads at once) keeps the packed copy, which stays valid because nobody
// writes; writable access drops it. Writers that name the rectangle they write (DensityPlane's own
// rectangle operations, span(), openRect()) put back only the packed blocks that rectangle touches.
class PlaneMemory {
public:
    explicit PlaneMemory(TileOccupancy* occupancy) : occupancy_(occupancy) {}
    ~PlaneMemory();
    PlaneMemory(const PlaneMemory&) = delete;
    PlaneMemory& operator=(const PlaneMemory&) = delete;

    // Marks every tile; the writer is expected to write anywhere, so the plane's fresh pages become
    // huge pages.
    operator uint8_t*()
    {
        if (bytes_) writeAnywhere();
        return writableRows();
    }
    operator const uint8_t*() const { return rows(); }
    // Both forms, so that testing a writable plane's memory does not pick the marking conversion.
    explicit operator bool() const { return bytes_ != nullptr; }
    explicit operator bool() { return bytes_ != nullptr; }

private:
    friend class DensityPlane;
    void writeAnywhere();
    // The rows for reading, put back in place first when they are packed.
    const uint8_t* rows() const
    {
        if (rowsGivenBack_.load(std::memory_order_acquire)) [[unlikely]]
            restore();
        return bytes_;
    }
    // The rows for writing: in place, and no packed copy left that could go stale.
    uint8_t* writableRows()
    {
        if (packed_) [[unlikely]]
            dropPacked();
        blocksJudged_ = 0;
        packDeclined_ = false;
        return bytes_;
    }
    // The rows for writing inside r only (a rectangle of a plane of that stride): while the rows are
    // away, the packed blocks r touches are put back in place and the rest stays packed.
    uint8_t* writableIn(const Rect& r, int32_t stride)
    {
        if (packed_) [[unlikely]]
            putBlocksBack(r, stride);
        blocksJudged_ = 0;
        packDeclined_ = false;
        return bytes_;
    }
    // While the rows are away: whether the block of packed block row t, column c is in place.
    bool blockInPlace(int32_t t, int32_t c) const
    {
        return !inPlace_.empty() && inPlace_[size_t(t) * size_t(packed_->columns()) + size_t(c)] != 0;
    }
    void restore() const;
    void dropPacked();
    void putBlocksBack(const Rect& r, int32_t stride);
    void swap(PlaneMemory& other) noexcept;

    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
    bool dense_ = false;         // huge pages asked for the whole plane
    size_t blocksJudged_ = 0;    // blocks hugePagesWhereDense() went through since the last write
    bool packDeclined_ = false;  // pack() found it not worth it and nothing was written since
    TileOccupancy* occupancy_;
    std::unique_ptr<PackedPlane> packed_;             // the ink packed, or null
    mutable std::atomic<bool> rowsGivenBack_{false};  // the rows' pages were given back (read as zeros)
    // One flag a packed block: put back in place to be written while the rest stayed away. The
    // packed copy of such a block is stale (packedStale_); empty while no block was put back.
    std::vector<uint8_t> inPlace_;
    bool packedStale_ = false;
};

class DensityPlane {
public:
    PlaneMemory data{&occupancy_};  // stride * height bytes, owned; null when empty
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;

    DensityPlane() = default;
    ~DensityPlane() = default;
    DensityPlane(const DensityPlane&) = delete;
    DensityPlane& operator=(const DensityPlane&) = delete;
    DensityPlane(DensityPlane&& other) noexcept;
    DensityPlane& operator=(DensityPlane&& other) noexcept;

    static constexpr int32_t strideFor(int32_t w) { return (w + 3) & ~3; }
    // stride * height for a plane of that size; 0 when the size is not positive or too large.
    static size_t bytesFor(int32_t w, int32_t h);

    bool isEmpty() const { return !data; }
    size_t byteSize() const { return static_cast<size_t>(stride) * static_cast<size_t>(height); }
    // Writable row: marks the tile row of y.
    uint8_t* row(int32_t y)
    {
        occupancy_.markRow(y >> TileOccupancy::TileShift);
        return rawRow(y);
    }
    const uint8_t* row(int32_t y) const { return data.rows() + static_cast<ptrdiff_t>(y) * stride; }
    uint8_t at(int32_t x, int32_t y) const { return row(y)[x]; }
    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Unmarked access for writers that call markInk() for what they write.
    uint8_t* rawData() { return data.writableRows(); }
    uint8_t* rawRow(int32_t y) { return data.writableRows() + static_cast<ptrdiff_t>(y) * stride; }
    // Bytes x .. x + w - 1 of row y, marked as written.
    uint8_t* span(int32_t y, int32_t x, int32_t w)
    {
        const Rect r{x, y, w, 1};
        occupancy_.mark(r);
        return data.writableIn(r, stride) + static_cast<ptrdiff_t>(y) * stride + x;
    }
    // The plane's memory (rows top-down at stride) for writing inside r only, which must lie in the
    // plane: packed rows are put back only in the blocks r touches. Marks nothing.
    uint8_t* openRect(const Rect& r) { return data.writableIn(r, stride); }
    void markInk(const Rect& r) { occupancy_.mark(r); }
    void markAllInk() { occupancy_.markAll(); }
    // Marks every tile and gives the plane huge pages: for scratch planes written all over.
    void expectDense() { data.writeAnywhere(); }
    const TileOccupancy& occupancy() const { return occupancy_; }
    // Packing: a sparse plane hands its ink to a PackedPlane and gives its rows' pages back, until
    // the next access to its rows. pack() does this when the plane is big enough to have pages of
    // its own and LayerMemoryPolicy finds the packed ink worth it against the memory its rows hold
    // now; true when the rows are packed.
    // Readers that go by tiles (compositing, flattening, thumbnails, saving) read a packed plane
    // through packed() without putting its rows back. Not while another thread uses the plane.
    bool pack();
    bool rowsInPlace() const { return !data.rowsGivenBack_.load(std::memory_order_acquire); }
    // The packed ink while the rows are away; null when they are in place. Blocks put back in place
    // for writing are stale there: read through inkAt(), rowAt() and forEachRowPiece().
    const PackedPlane* packed() const { return rowsInPlace() ? nullptr : data.packed_.get(); }
    // Pixel (x, y) inside the plane, read without putting packed rows back.
    uint8_t inkAt(int32_t x, int32_t y) const
    {
        const PackedPlane* p = packed();
        if (!p || data.blockInPlace(y >> TileOccupancy::TileShift, x >> PackedPlane::BlockShift))
            return rowInPlace(y)[x];
        return p->at(x, y);
    }
    // Row y from byte x on, read without putting packed rows back: up to the end of x's packed
    // block (PackedPlane::BlockWidth bytes, four tiles) while the rows are away, the rest of the row
    // when they are in place. x's tile must be one that may hold ink.
    const uint8_t* rowAt(int32_t y, int32_t x) const
    {
        const PackedPlane* p = packed();
        if (!p || data.blockInPlace(y >> TileOccupancy::TileShift, x >> PackedPlane::BlockShift))
            return rowInPlace(y) + x;
        return p->blockRow(y, x >> PackedPlane::BlockShift) + (x & (PackedPlane::BlockWidth - 1));
    }
    // Bytes x .. x + n - 1 of row y (inside the plane) into dst, zeros where no tile may hold ink,
    // read without putting packed rows back.
    void readSpan(int32_t y, int32_t x, int32_t n, uint8_t* dst) const;
    // The one way to walk ink: calls fn(x, n, density) for the pieces of bytes x .. x + w - 1 of
    // row y (inside the plane) in order, density null for a piece whose tiles hold no ink (zeros),
    // else readable through the one pointer without putting packed rows back.
    template <typename Fn>
    void forEachRowSpan(int32_t y, int32_t x, int32_t w, Fn&& fn) const
    {
        occupancy_.forEachRowRun(y, x, w, [&](int32_t from, int32_t n, bool marked) {
            if (marked)
                forEachRowPiece(y, from, n, fn);
            else
                fn(from, n, static_cast<const uint8_t*>(nullptr));
        });
    }
    // fn(y, x, n, density) for the pieces of r that may hold ink, row by row from the top.
    template <typename Fn>
    void forEachInkedSpan(const Rect& r, Fn&& fn) const
    {
        for (int32_t y = r.y; y < r.bottom(); ++y)
            forEachRowSpan(y, r.x, r.w, [&](int32_t x, int32_t n, const uint8_t* d) {
                if (d) fn(y, x, n, d);
            });
    }
    // Pieces of a row readable through one rowAt() pointer never cross a multiple of this many
    // bytes (log2), wherever the ink lies.
    static constexpr int32_t PieceShift = PackedPlane::BlockShift;
    // Calls fn(x, n, density) for the pieces of bytes x .. x + w - 1 of row y, each readable through
    // one pointer without putting packed rows back: the whole span when the rows are in place, one
    // piece per packed block otherwise. The span must lie in tiles that may hold ink.
    template <typename Fn>
    void forEachRowPiece(int32_t y, int32_t x, int32_t w, Fn&& fn) const
    {
        const PackedPlane* p = packed();
        if (!p) {
            fn(x, w, row(y) + x);
            return;
        }
        for (const int32_t end = x + w; x < end;) {
            const int32_t stop =
                std::min(end, ((x >> PackedPlane::BlockShift) + 1) << PackedPlane::BlockShift);
            fn(x, stop - x, rowAt(y, x));
            x = stop;
        }
    }
    // Rows y .. y + count - 1 for reading, contiguous at stride: the plane's own memory where it has
    // rows in place, otherwise copied into scratch (count * stride bytes, zeros included).
    const uint8_t* readRows(int32_t y, int32_t count, uint8_t* scratch) const;
    // Rows y .. y + count - 1 (all stride bytes) from src (count * stride bytes), written and marked
    // only where they differ from zero or overwrite ink: no memory is spent on empty parts.
    void storeRows(int32_t y, int32_t count, const uint8_t* src);
    // The same for bytes x .. x + n - 1 of row y (inside the plane).
    void storeSpan(int32_t y, int32_t x, int32_t n, const uint8_t* src);
    // For a writer that fills whole rows in place (densely inked data): prepareRows() marks rows
    // y .. y + count - 1 and returns their pointer, adoptRows() after writing them marks exactly the
    // tiles that hold ink (tiles only partly inside the rows stay marked).
    uint8_t* prepareRows(int32_t y, int32_t count);
    void adoptRows(int32_t y, int32_t count);
    // Reads the marked tiles and unmarks those that hold only zeros (after writers that marked more
    // than they wrote). Nobody may hold a pointer that is still to be written through.
    void trimMarks();
    // Gives the densely marked parts huge pages (after bulk writes such as reading a file, and to
    // layers left behind): fewer address translations for the row-by-row work over them. The bytes
    // do not change. Blocks gone through since the last write are not gone through again; with a
    // budget, it stops before the blocks given huge pages exceed it (taking it down by theirs) and
    // goes on from there next time. True when it gave any block huge pages.
    bool hugePagesWhereDense(size_t* budget = nullptr);

    // Replaces the memory by stride * h bytes of zeros. On failure (memory short, or a size that is
    // not positive or too large) returns false and the plane stays as it was.
    bool create(int32_t w, int32_t h);
    // Frees the memory; data null, width, height and stride 0.
    void destroy();
    // Exchanges memory and size with another plane.
    void swap(DensityPlane& other) noexcept;

    // All zeros.
    void clear();
    void clearRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void clearRectAligned(int32_t x, int32_t y, int32_t w, int32_t h);
    // All stride * height bytes from a plane of the same size.
    void copyFrom(const DensityPlane& src);
    void copyRectAligned(const DensityPlane& src, int32_t x, int32_t y, int32_t w, int32_t h);
    // dst = UnionTable[src][dst] in the aligned rectangle (pen strokes).
    void unionRectAligned(const DensityPlane& src, int32_t x, int32_t y, int32_t w, int32_t h);
    // dst = max(dst - src, 0) in the aligned rectangle (eraser strokes).
    void subtractRectAligned(const DensityPlane& src, int32_t x, int32_t y, int32_t w, int32_t h);
    // Over the whole plane, dst = UnionTable[(opacity * src) >> 7][dst]; opacity 0..128 (clamped).
    void mergeScaled(const DensityPlane& src, int opacity);

    // Copies (or unites) the w x h rectangle of src at (sx, sy) to (dx, dy), clipped against both
    // planes. dx and dy may be negative.
    void pasteClipped(int32_t dx, int32_t dy, int32_t w, int32_t h, const DensityPlane& src, int32_t sx,
                      int32_t sy);
    void unionPasteClipped(int32_t dx, int32_t dy, int32_t w, int32_t h, const DensityPlane& src, int32_t sx,
                           int32_t sy);

    // Every pixel = truncated mean of the 2 x 2 block of src at (2x, 2y); src must be at least twice
    // this plane's size in each direction.
    void downsampleFrom(const DensityPlane& src);

    void setPixel(int32_t x, int32_t y, uint8_t v);    // nothing outside
    void unionPixel(int32_t x, int32_t y, uint8_t v);  // data = UnionTable[v][data], nothing outside
    void invert();                                     // every byte, padding included

    void lineDDA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t v);
    void lineBresenham(int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // value 255
    void frameSquare(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t v);

    // Zero-run encoding of a rectangle (rows top to bottom, runs continue across row ends): a non-zero
    // value is itself, a run of 1..255 zeros is the two bytes 0, n.
    size_t zeroRunSize(const Rect& r) const;
    // Writes zeroRunSize(r) bytes to out; returns the position after the last byte written.
    uint8_t* zeroRunEncode(const Rect& r, uint8_t* out) const;
    // Reads the encoding of r from in; returns the position after the last byte read. Trusts the
    // input (records made by zeroRunEncode).
    const uint8_t* zeroRunDecode(const Rect& r, const uint8_t* in);
    // The same for data from outside: never reads at or past end; returns null when the data ends
    // before the rectangle is filled (the rectangle may then be partly written).
    const uint8_t* zeroRunDecodeBounded(const Rect& r, const uint8_t* in, const uint8_t* end);

private:
    // Row y as the memory holds it, without putting packed rows back.
    const uint8_t* rowInPlace(int32_t y) const { return data.bytes_ + static_cast<ptrdiff_t>(y) * stride; }
    // Memory is given huge pages in blocks of this size.
    static constexpr size_t MemoryBlock = LayerMemoryPolicy::HugePageBytes;
    // Huge pages ahead of rows y .. y + count - 1 when the block above them is densely inked.
    void adviseAhead(int32_t y, int32_t count);
    // Huge pages for the memory blocks that rows y .. y + count - 1 completed.
    void rowsStored(int32_t y, int32_t count);
    // True when the tiles of block b within the first `rows` rows are densely marked.
    bool blockDense(size_t block, int32_t rows) const;
    // Gives block b huge pages when its tiles are densely marked; true when it did.
    bool hugePagesIfDense(size_t block);
    // Zeros in bytes x .. x + n - 1 of row y, written only inside marked tiles.
    void zeroSpan(int32_t y, int32_t x, int32_t n);
    // The zero-run decoding of r from readByte() (-1 at the end of the data).
    template <typename ReadByte>
    bool decodeZeroRuns(const Rect& r, ReadByte&& readByte);
    // Unmarks the tiles that lie wholly inside r.
    void unmarkCovered(const Rect& r);
    void pasteImpl(int32_t dx, int32_t dy, int32_t w, int32_t h, const DensityPlane& src, int32_t sx,
                   int32_t sy, bool unite);

    TileOccupancy occupancy_;
};
