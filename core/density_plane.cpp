/*
 * Keeps a plane of density bytes in one reserved memory block, together with a map of tiles that
 * may hold ink. An unmarked tile counts as all zeros and is skipped, while a marked one may still
 * be blank, so code that stores ink must mark its tiles and code that clears may unmark only tiles
 * it covers whole. pack() can move the ink into a PackedPlane and discard the rows; after that
 * putBlocksBack returns the blocks a rectangle touches and restore() returns them all. Copies,
 * merges, pastes and the zero-run coding walk the marked runs and so pass over blank areas.
 */
#include "core/density_plane.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include "core/digital_line.h"
#include "core/pixel_memory.h"
#include "core/plane_kernels.h"
#include "core/union_table.h"

namespace {

// Horizontal widening of the aligned operations: whole 4-byte groups.
struct Span {
    int32_t left;
    int32_t width;
};

// Rounds the left edge down and the right edge up to multiples of 4. For x = 5, w = 6 the left
// edge is 4 and the width (1 + 6 + 3) & ~3 = 8, so columns 4..11 enclose the requested 5..10.
inline Span alignSpan(int32_t x, int32_t w)
{
    return Span{x & ~3, ((x & 3) + w + 3) & ~3};
}

}  // namespace

PlaneMemory::~PlaneMemory()
{
    planeMemoryRelease(bytes_, size_);
}

// For callers that may write any byte through a plain pointer. Such writes cannot be followed, so
// every tile is marked; dense_ then also switches off the block-by-block density checks.
void PlaneMemory::writeAnywhere()
{
    // Done on each call, before the early return: tiles may have been unmarked since the plane
    // became dense.
    occupancy_->markAll();
    if (dense_) return;
    dense_ = true;
    planeMemoryAdviseDense(bytes_, size_, 0, size_, false);
}

namespace {

// Putting packed rows back is rare; a few locks shared by all planes keep readers on several threads
// from doing it twice.
std::mutex& restoreLock(const void* memory)
{
    static std::mutex locks[16];
    // Planes whose objects lie in the same 4096 bytes share a lock, which at worst makes one
    // reader wait for another plane.
    return locks[(reinterpret_cast<uintptr_t>(memory) >> 12) % 16];
}

}  // namespace

// Brings back the rows that are still packed. The packed copy is kept, so a later pack() without
// writes in between can discard the rows again without packing anew.
void PlaneMemory::restore() const
{
    std::lock_guard<std::mutex> lock(restoreLock(this));
    // Checked again under the lock, because another thread may have finished the work while this
    // one waited. The lock orders the accesses, so a relaxed load is enough.
    if (!rowsGivenBack_.load(std::memory_order_relaxed)) return;
    // inPlace_ names the blocks that are back already; they may have been written since and must
    // not be overwritten with older packed bytes.
    packed_->unpack(bytes_, inPlace_);
    // The release store comes after the unpacking, so a thread whose acquire load sees false also
    // sees the restored bytes.
    rowsGivenBack_.store(false, std::memory_order_release);
}

// Ends the packed state. While the rows are given back the packed copy holds the only ink of most
// blocks, so they have to be restored before it is freed.
void PlaneMemory::dropPacked()
{
    if (rowsGivenBack_.load(std::memory_order_acquire)) restore();
    packed_.reset();
    inPlace_.clear();
    packedStale_ = false;
}

// Makes the blocks under r writable in place while the rest of the plane stays packed. It has to
// run before the write: unpacking a block afterwards would replace the new bytes.
void PlaneMemory::putBlocksBack(const Rect& r, int32_t stride)
{
    if (!rowsGivenBack_.load(std::memory_order_acquire) || r.isEmpty()) {
        if (!r.isEmpty()) dropPacked();  // a packed copy kept by a reader would go stale
        return;
    }
    const int32_t columns = packed_->columns(), blockRows = packed_->blockRows();
    // The flags, one per block, are created at the first write after packing; until then an empty
    // vector means that no block is back.
    if (inPlace_.empty()) {
        try {
            inPlace_.assign(size_t(columns) * size_t(blockRows), 0);
        } catch (const std::bad_alloc&) {
            dropPacked();  // no room to track blocks: all of them go back
            return;
        }
    }
    // r may reach past the plane, so its block range is clamped on all four sides before it
    // indexes the flags.
    const int32_t c0 = std::max(r.x, 0) >> PackedPlane::BlockShift;
    const int32_t c1 = std::min(r.right() - 1, stride - 1) >> PackedPlane::BlockShift;
    const int32_t t0 = std::max(r.y, 0) >> TileOccupancy::TileShift;
    const int32_t t1 = std::min((r.bottom() - 1) >> TileOccupancy::TileShift, blockRows - 1);
    for (int32_t t = t0; t <= t1; ++t)
        for (int32_t c = c0; c <= std::min(c1, columns - 1); ++c) {
            uint8_t& flag = inPlace_[size_t(t) * size_t(columns) + size_t(c)];
            if (flag) continue;
            packed_->unpackBlock(bytes_, t, c);
            flag = 1;
            // The caller is about to change this block, so the packed copy no longer stands for
            // the whole plane. pack() reads this flag to decide whether it must pack anew.
            packedStale_ = true;
        }
}

// occupancy_ is not exchanged here: DensityPlane::swap exchanges the contents of the two tile
// maps, so the pointer has to stay as it is.
void PlaneMemory::swap(PlaneMemory& other) noexcept
{
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    std::swap(dense_, other.dense_);
    std::swap(blocksJudged_, other.blocksJudged_);
    std::swap(packDeclined_, other.packDeclined_);
    packed_.swap(other.packed_);
    inPlace_.swap(other.inPlace_);
    std::swap(packedStale_, other.packedStale_);
    // An atomic cannot be exchanged with std::swap, so the value passes through a local. The steps
    // are not atomic together; no other thread may use either plane meanwhile.
    const bool away = rowsGivenBack_.load(std::memory_order_relaxed);
    rowsGivenBack_.store(other.rowsGivenBack_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.rowsGivenBack_.store(away, std::memory_order_relaxed);
}

DensityPlane::DensityPlane(DensityPlane&& other) noexcept
{
    swap(other);
}

DensityPlane& DensityPlane::operator=(DensityPlane&& other) noexcept
{
    // Assigning a plane to itself would otherwise destroy its own ink. Destroying first also frees
    // the old memory here instead of leaving it with other.
    if (this != &other) {
        destroy();
        swap(other);
    }
    return *this;
}

void DensityPlane::swap(DensityPlane& other) noexcept
{
    data.swap(other.data);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(stride, other.stride);
    occupancy_.swap(other.occupancy_);
}

// Returns 0 for a size that cannot be created. Widths within 3 of the int32_t limit are refused,
// so that padding a row by up to 3 bytes cannot overflow.
size_t DensityPlane::bytesFor(int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0 || w > std::numeric_limits<int32_t>::max() - 3) return 0;
    return static_cast<size_t>(strideFor(w)) * static_cast<size_t>(h);
}

// Everything that can fail happens before destroy(), so a false result leaves the plane and its
// ink unchanged. The price is that old and new memory exist side by side for a moment.
bool DensityPlane::create(int32_t w, int32_t h)
{
    size_t bytes = bytesFor(w, h);
    if (bytes == 0) return false;
    TileOccupancy tiles;
    // The tile map spans the stride, not the width, so padding bytes at the row ends are tracked
    // like pixels.
    if (!tiles.reset(strideFor(w), h)) return false;
    uint8_t* fresh = planeMemoryReserve(bytes);
    if (!fresh) return false;
    destroy();
    data.bytes_ = fresh;
    data.size_ = bytes;
    width = w;
    height = h;
    stride = strideFor(w);
    occupancy_.swap(tiles);
    return true;
}

// Packed ink is dropped without being restored. The judgements in blocksJudged_, dense_ and
// packDeclined_ belonged to the old content, so they are reset for the next create().
void DensityPlane::destroy()
{
    planeMemoryRelease(data.bytes_, data.size_);
    data.bytes_ = nullptr;
    data.size_ = 0;
    data.dense_ = false;
    data.blocksJudged_ = 0;
    data.packDeclined_ = false;
    data.packed_.reset();
    data.inPlace_.clear();
    data.packedStale_ = false;
    data.rowsGivenBack_.store(false, std::memory_order_relaxed);
    width = height = stride = 0;
    occupancy_.reset(0, 0);
}

// Callers must use the returned pointer: with rows in place it points into the plane and scratch
// stays untouched. Otherwise scratch, which needs count * stride bytes, is filled from the packed
// copy and then overlaid with the blocks that are back in place.
const uint8_t* DensityPlane::readRows(int32_t y, int32_t count, uint8_t* scratch) const
{
    const PackedPlane* p = packed();
    if (!p) return row(y);
    p->copyRows(y, count, scratch);
    // Blocks put back in place hold the ink there.
    const int32_t columns = p->columns();
    for (int32_t k = 0; k < count; ++k)
        for (int32_t c = 0; c < columns; ++c)
            if (data.blockInPlace((y + k) >> TileOccupancy::TileShift, c)) {
                const int32_t x = c << PackedPlane::BlockShift;
                // The last block of a row may be narrower than BlockWidth, hence the limit at the
                // stride.
                std::memcpy(scratch + size_t(k) * size_t(stride) + size_t(x), rowInPlace(y + k) + x,
                            size_t(std::min(PackedPlane::BlockWidth, stride - x)));
            }
    return scratch;
}

// Fills all n bytes of dst. A null span pointer means that no ink can lie there, so zeros are
// written without reading the plane.
void DensityPlane::readSpan(int32_t y, int32_t x, int32_t n, uint8_t* dst) const
{
    forEachRowSpan(y, x, n, [&](int32_t at, int32_t k, const uint8_t* s) {
        if (s)
            std::memcpy(dst + (at - x), s, size_t(k));
        else
            std::memset(dst + (at - x), 0, size_t(k));
    });
}

// Returns true when the plane is packed on return. A refusal is remembered in packDeclined_, so
// later calls return at once instead of estimating again.
bool DensityPlane::pack()
{
    if (!data.bytes_ || data.packDeclined_) return false;
    if (!rowsInPlace()) {
        if (!data.packedStale_) return true;
        // Blocks were written since packing: the rest comes back and the ink is packed anew.
        data.dropPacked();
    } else if (data.packedStale_) {
        // The rows are all in place, but blocks were written before they came back, so the kept
        // packed copy is out of date.
        data.dropPacked();
    }
    // The sizes are computed from the tile marks before any packing. A copy left over from a
    // reader's restore() skips both this test and the packing below.
    if (!data.packed_ && !LayerMemoryPolicy::packWorthIt(PackedPlane::bytesFor(stride, occupancy_),
                                                         PackedPlane::rowBytesFor(stride, occupancy_))) {
        data.packDeclined_ = true;
        return false;
    }
    if (!data.packed_) {
        std::unique_ptr<PackedPlane> packed(new (std::nothrow) PackedPlane);
        if (!packed || !packed->pack(data.bytes_, stride, height, occupancy_)) return false;
        data.packed_ = std::move(packed);
    }
    // The rows are discarded only once the packed copy is complete. If the discard is refused, the
    // rows remain the one copy and packing is not tried again.
    if (!planeMemoryDiscard(data.bytes_, data.size_)) {
        data.packed_.reset();
        data.packDeclined_ = true;
        return false;
    }
    // Set last, with release order, so that whoever sees the flag also sees the finished packed_.
    // No other thread may read the plane between the discard and this store.
    data.rowsGivenBack_.store(true, std::memory_order_release);
    return true;
}

void DensityPlane::clear()
{
    if (!data) return;
    // Only the marked tiles can hold ink. Their memory stays committed: the next writer (the next
    // stroke, most often) would otherwise pay for fresh pages again.
    clearRect(0, 0, stride, height);
}

// Clears part of one row. Unmarked stretches are zero already and are not touched; the marks stay,
// since other rows of the same tiles may hold ink.
void DensityPlane::zeroSpan(int32_t y, int32_t x, int32_t n)
{
    occupancy_.forEachRowRun(y, x, n, [&](int32_t from, int32_t count, bool marked) {
        // openRect returns the start of the plane, not of the rectangle, so row and column offsets
        // are added here and in the other users.
        if (marked)
            std::memset(openRect(Rect{from, y, count, 1}) + static_cast<ptrdiff_t>(y) * stride + from, 0,
                        static_cast<size_t>(count));
    });
}

// Rounds inwards, since a tile that is only partly inside r may keep ink outside it. With 64-pixel
// tiles in a wider plane, columns 10..199 give c0 = (10 + 63) >> 6 = 1; tiles 1 and 2 are
// unmarked, while tile 3 ends at 256 and stays.
void DensityPlane::unmarkCovered(const Rect& r)
{
    if (r.isEmpty()) return;
    const int32_t t = TileOccupancy::TileSize;
    const int32_t c0 = (r.x + t - 1) >> TileOccupancy::TileShift;
    const int32_t t0 = (r.y + t - 1) >> TileOccupancy::TileShift;
    for (int32_t ty = t0; ty < occupancy_.rows() && occupancy_.tileRect(0, ty).bottom() <= r.bottom(); ++ty)
        for (int32_t tx = c0; tx < occupancy_.columns() && occupancy_.tileRect(tx, 0).right() <= r.right();
             ++tx)
            occupancy_.unmarkTile(tx, ty);
}

void DensityPlane::clearRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0) return;
    const Rect r{x, y, w, h};
    occupancy_.forEachMarkedRun(r, [&](const Rect& run) {
        uint8_t* base = openRect(run);
        for (int32_t k = run.y; k < run.bottom(); ++k)
            std::memset(base + static_cast<ptrdiff_t>(k) * stride + run.x, 0, static_cast<size_t>(run.w));
    });
    // Must follow the clearing: the runs above are found through the marks, and a tile unmarked
    // first would keep its old ink bytes while counting as blank.
    unmarkCovered(r);
}

// The widening means that up to 3 pixels on either side of the requested columns are cleared too.
void DensityPlane::clearRectAligned(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0) return;
    Span s = alignSpan(x, w);
    clearRect(s.left, y, s.width, h);
}

namespace {

// Applies op(dst row, src row, n) over r of two planes of one size where src may hold ink; with
// copy, the parts of r where src holds none become zeros in dst.
template <typename Op>
void combineRect(DensityPlane& dst, const DensityPlane& src, const Rect& r, bool copy, Op op)
{
    if (r.isEmpty()) return;
    src.occupancy().forEachMarkedRun(r, [&](const Rect& run) {
        uint8_t* base = dst.openRect(run);
        for (int32_t k = run.y; k < run.bottom(); ++k)
            op(base + static_cast<ptrdiff_t>(k) * dst.stride + run.x, src.row(k) + run.x,
               static_cast<size_t>(run.w));
        // Marked even if op left only zeros, because a mark says no more than that ink may be
        // here.
        dst.markInk(run);
    });
    if (copy)
        src.occupancy().forEachUnmarkedRun(
            r, [&](const Rect& run) { dst.clearRect(run.x, run.y, run.w, run.h); });
}

void copyBytes(uint8_t* d, const uint8_t* s, size_t n)
{
    std::memcpy(d, s, n);
}

}  // namespace

// Only stride and height are compared, so planes whose widths differ within the padding still
// match. On a mismatch nothing is copied and the caller is not told.
void DensityPlane::copyFrom(const DensityPlane& src)
{
    if (!data || !src.data || src.stride != stride || src.height != height) return;
    combineRect(*this, src, Rect{0, 0, stride, height}, true, copyBytes);
}

// Sizes are not compared here, unlike in copyFrom: both planes must have the same stride and
// height.
void DensityPlane::copyRectAligned(const DensityPlane& src, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0) return;
    Span s = alignSpan(x, w);
    combineRect(*this, src, Rect{s.left, y, s.width, h}, true, copyBytes);
}

void DensityPlane::unionRectAligned(const DensityPlane& src, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0) return;
    Span s = alignSpan(x, w);
    combineRect(*this, src, Rect{s.left, y, s.width, h}, false, unionBytes);
}

// Tiles that become blank keep their marks, which costs later walks some time but no correctness;
// trimMarks() can drop them.
void DensityPlane::subtractRectAligned(const DensityPlane& src, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0) return;
    Span s = alignSpan(x, w);
    // Taking nothing away changes nothing; the marks of dst stay.
    src.occupancy().forEachMarkedRun(Rect{s.left, y, s.width, h}, [&](const Rect& run) {
        uint8_t* base = openRect(run);
        for (int32_t k = run.y; k < run.bottom(); ++k)
            subtractBytes(base + static_cast<ptrdiff_t>(k) * stride + run.x, src.row(k) + run.x,
                          static_cast<size_t>(run.w));
    });
}

void DensityPlane::mergeScaled(const DensityPlane& src, int opacity)
{
    if (!data || !src.data || src.stride != stride || src.height != height) return;
    // Opacities outside the range count as its nearest end: -5 works as 0 and 200 as 128.
    unsigned o = static_cast<unsigned>(std::clamp(opacity, 0, 128));
    combineRect(*this, src, Rect{0, 0, stride, height}, false,
                [o](uint8_t* d, const uint8_t* s, size_t n) { mergeScaledBytes(d, s, n, o); });
}

namespace {

// True when any of the n bytes is not zero; eight at a time, without a call per piece.
inline bool anyInk(const uint8_t* p, int32_t n)
{
    // The bits are gathered with OR and tested once at the end. For n = 13 one 8-byte word and
    // five single bytes are read; memcpy permits any alignment.
    uint64_t any = 0;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        any |= v;
    }
    for (; i < n; ++i) any |= p[i];
    return any != 0;
}

}  // namespace

// src holds whole rows, stride bytes each with padding. The advice has to come before the pages
// are written, and the density check after the tiles are marked.
void DensityPlane::storeRows(int32_t y, int32_t count, const uint8_t* src)
{
    adviseAhead(y, count);
    for (int32_t k = 0; k < count; ++k, src += stride) storeSpan(y + k, 0, stride, src);
    rowsStored(y, count);
}

// First half of a pair with adoptRows(). The caller fills the rows through the returned pointer
// unseen, so all their tiles are marked beforehand; adoptRows() then corrects the marks from the
// bytes.
uint8_t* DensityPlane::prepareRows(int32_t y, int32_t count)
{
    occupancy_.mark(Rect{0, y, stride, count});
    adviseAhead(y, count);
    return rawRow(y);
}

void DensityPlane::adviseAhead(int32_t y, int32_t count)
{
    // Byte range [from, to) of the rows. If it starts in block 2 and ends in block 4, block 2 is
    // judged by the rows above y alone, and the advice covers block 3 up to the byte offset to.
    const size_t bytes = byteSize(), from = size_t(y) * size_t(stride),
                 to = size_t(y + count) * size_t(stride);
    // Rows reaching into fresh blocks after a densely inked one: those blocks get huge pages before
    // they are written, so that a dense layer read from the top is not written twice.
    if (!data.dense_ && bytes >= MemoryBlock && count > 0 && y > 0 &&
        (to - 1) / MemoryBlock > from / MemoryBlock && blockDense(from / MemoryBlock, y))
        planeMemoryAdviseDense(data.bytes_, bytes, (from / MemoryBlock + 1) * MemoryBlock, to, false);
}

void DensityPlane::adoptRows(int32_t y, int32_t count)
{
    for (int32_t t = y >> TileOccupancy::TileShift; t <= (y + count - 1) >> TileOccupancy::TileShift; ++t)
        for (int32_t c = 0; c < occupancy_.columns(); ++c) {
            const Rect whole = occupancy_.tileRect(c, t);
            // A tile can be unmarked only if all its rows are in this batch. With 64-row tiles,
            // adopting rows 0..99 may unmark tiles of the first tile row, but those of rows
            // 64..127 in a taller plane can only gain a mark.
            const Rect tile = rectIntersect(whole, Rect{0, y, stride, count});
            bool ink = false;
            for (int32_t k = tile.y; k < tile.bottom() && !ink; ++k) ink = anyInk(rawRow(k) + tile.x, tile.w);
            if (ink)
                occupancy_.markTile(c, t);
            else if (tile == whole)
                occupancy_.unmarkTile(c, t);  // every row of it was just written, all zeros
        }
    rowsStored(y, count);
}

// Judges each block whose end these rows have passed. If they start in block 1 and end inside
// block 3, blocks 1 and 2 are judged and 3 waits for later rows; at the end of the plane a shorter
// last block counts as complete.
void DensityPlane::rowsStored(int32_t y, int32_t count)
{
    const size_t bytes = byteSize(), from = size_t(y) * size_t(stride),
                 to = size_t(y + count) * size_t(stride);
    if (data.dense_ || bytes < MemoryBlock || count <= 0) return;
    // The blocks these rows completed.
    for (size_t b = from / MemoryBlock; b < to / MemoryBlock || (to == bytes && b * MemoryBlock < bytes); ++b)
        hugePagesIfDense(b);
}

// Estimates density as the share of marked tiles in the tile rows the block touches, without
// reading pixels. rows limits the estimate to rows already written; a block starting below them is
// not dense.
bool DensityPlane::blockDense(size_t block, int32_t rows) const
{
    const size_t a = block * MemoryBlock;
    const size_t end = std::min({a + MemoryBlock, byteSize(), size_t(rows) * size_t(stride)});
    if (end <= a) return false;
    const int32_t t0 = int32_t(a / size_t(stride)) >> TileOccupancy::TileShift;
    const int32_t t1 = int32_t((end - 1) / size_t(stride)) >> TileOccupancy::TileShift;
    size_t marked = 0;
    for (int32_t t = t0; t <= t1; ++t) {
        const uint8_t* f = occupancy_.rowFlags(t);
        marked += size_t(std::count(f, f + occupancy_.columns(), uint8_t(1)));
    }
    return LayerMemoryPolicy::hugePagesWorthIt(marked, size_t(t1 - t0 + 1) * size_t(occupancy_.columns()));
}

bool DensityPlane::hugePagesIfDense(size_t block)
{
    if (!blockDense(block, height)) return false;
    planeMemoryAdviseDense(data.bytes_, byteSize(), block * MemoryBlock, (block + 1) * MemoryBlock, true);
    return true;
}

void DensityPlane::storeSpan(int32_t y, int32_t x, int32_t n, const uint8_t* src)
{
    const int32_t tileRow = y >> TileOccupancy::TileShift;
    // Points at column 0 of the row, so dst is indexed by plane column while src is indexed from
    // x.
    uint8_t* dst = openRect(Rect{x, y, n, 1}) + static_cast<ptrdiff_t>(y) * stride;
    // Consecutive pieces with ink are copied in one go.
    int32_t copyFrom = -1;
    auto flush = [&](int32_t at) {
        if (copyFrom >= 0) std::memcpy(dst + copyFrom, src + (copyFrom - x), size_t(at - copyFrom));
        copyFrom = -1;
    };
    const int32_t end = x + n;
    for (int32_t pos = x; pos < end;) {
        const int32_t column = pos >> TileOccupancy::TileShift;
        // Each piece ends at a tile border. With 64-pixel tiles, x = 50 and n = 100 give pieces of
        // 14, 64 and 22 bytes; if the middle one is blank, the outer two are copied separately.
        const int32_t k = std::min(end, (column + 1) << TileOccupancy::TileShift) - pos;
        if (anyInk(src + (pos - x), k)) {
            if (copyFrom < 0) copyFrom = pos;
            occupancy_.markTile(column, tileRow);
        } else {
            flush(pos);
            // A blank piece is written only where old ink may lie. Elsewhere the bytes are zero
            // already, and leaving them alone keeps untouched memory untouched.
            if (occupancy_.mayHoldInk(column, tileRow)) std::memset(dst + pos, 0, static_cast<size_t>(k));
        }
        pos += k;
    }
    flush(end);
}

// Gives huge pages to the dense blocks not judged yet. budget, in bytes, may be null for no limit;
// it is reduced by a full MemoryBlock for each block given.
bool DensityPlane::hugePagesWhereDense(size_t* budget)
{
    const size_t bytes = byteSize();
    bool given = false;
    if (data.dense_ || bytes < MemoryBlock) return false;
    // b refers to the member itself, so a call stopped by the budget resumes at the same block
    // next time, and blocks found sparse are not judged again here.
    for (size_t& b = data.blocksJudged_; b * MemoryBlock < bytes; ++b) {
        if (budget && *budget < MemoryBlock) break;
        if (!hugePagesIfDense(b)) continue;
        given = true;
        if (budget) *budget -= MemoryBlock;
    }
    return given;
}

// Reads the marked tiles and unmarks those that turn out blank, for instance after a subtraction.
// No pixel changes.
void DensityPlane::trimMarks()
{
    for (int32_t ty = 0; ty < occupancy_.rows(); ++ty)
        for (int32_t tx = 0; tx < occupancy_.columns(); ++tx) {
            if (!occupancy_.mayHoldInk(tx, ty)) continue;
            const Rect t = occupancy_.tileRect(tx, ty);
            bool ink = false;
            // as_const selects the reading form of row(), as nothing is written here. findNonZero
            // returns the length when it finds no ink.
            for (int32_t k = t.y; k < t.bottom() && !ink; ++k)
                ink = findNonZero(std::as_const(*this).row(k) + t.x, static_cast<size_t>(t.w)) <
                      static_cast<size_t>(t.w);
            if (!ink) occupancy_.unmarkTile(tx, ty);
        }
}

void DensityPlane::pasteClipped(int32_t dx, int32_t dy, int32_t w, int32_t h, const DensityPlane& src,
                                int32_t sx, int32_t sy)
{
    pasteImpl(dx, dy, w, h, src, sx, sy, false);
}

void DensityPlane::unionPasteClipped(int32_t dx, int32_t dy, int32_t w, int32_t h, const DensityPlane& src,
                                     int32_t sx, int32_t sy)
{
    pasteImpl(dx, dy, w, h, src, sx, sy, true);
}

// Clips the rectangle against both planes, then copies or unites it row by row. For a
// 50-pixel-wide source pasted at dx = -10 into a plane 100 wide, cw = 40, srcX = 10 and dstX = 0:
// the ten columns left of the edge are skipped in the source too.
void DensityPlane::pasteImpl(int32_t dx0, int32_t dy0, int32_t w0, int32_t h0, const DensityPlane& src,
                             int32_t sx0, int32_t sy0, bool unite)
{
    if (!data || !src.data || w0 <= 0 || h0 <= 0) return;
    // 64-bit arithmetic so that extreme offsets cannot overflow.
    int64_t dx = dx0, dy = dy0, w = w0, h = h0, sx = sx0, sy = sy0;
    // A negative source origin has no pixels in front of the source: skip those columns and rows.
    if (sx < 0) {
        // sx is negative, so this moves the target right and shrinks the width: sx = -5, dx = 20,
        // w = 30 become sx = 0, dx = 25, w = 25.
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    if (sx + w >= src.width) w = src.width - sx;
    if (sy + h >= src.height) h = src.height - sy;
    if (dx + w >= width) w = width - dx;
    int64_t cw = dx < 0 ? w + dx : w;
    // The same clipping as for the width, in one expression: the lower edge limits h, then rows
    // above the plane are taken off.
    int64_t ch = (dy + h < height ? h : height - dy) + (dy < 0 ? dy : 0);
    if (cw <= 0 || ch <= 0) return;
    int64_t srcX = dx < 0 ? sx - dx : sx;
    int64_t srcY = dy < 0 ? sy - dy : sy;
    int64_t dstX = std::max<int64_t>(dx, 0);
    int64_t dstY = std::max<int64_t>(dy, 0);
    // Pasting within one plane: walk the rows so that no source row is overwritten before it is read.
    const bool upward = dstY > srcY;
    // Source and target share one tile map here, so runs read from it would change while rows are
    // written. The whole target is marked first and plain bytes are moved; memmove copes with
    // overlap inside a row.
    if (&src == this) {
        markInk(Rect{static_cast<int32_t>(dstX), static_cast<int32_t>(dstY), static_cast<int32_t>(cw),
                     static_cast<int32_t>(ch)});
        for (int64_t k = 0; k < ch; ++k) {
            const int64_t r = upward ? ch - 1 - k : k;
            uint8_t* d = rawRow(static_cast<int32_t>(dstY + r)) + dstX;
            const uint8_t* s = src.row(static_cast<int32_t>(srcY + r)) + srcX;
            if (unite)
                unionBytes(d, s, static_cast<size_t>(cw));
            else
                std::memmove(d, s, static_cast<size_t>(cw));
        }
        return;
    }
    // Turns a source column into a target column. Runs follow the source's tiles, so in the target
    // they may begin or end in the middle of a tile.
    const int32_t shift = static_cast<int32_t>(dstX - srcX);
    for (int64_t k = 0; k < ch; ++k) {
        const int64_t r = upward ? ch - 1 - k : k;
        // From here dy and sy are the rows being written and read; they hide the 64-bit offsets of
        // the same names.
        const int32_t dy = static_cast<int32_t>(dstY + r);
        const int32_t sy = static_cast<int32_t>(srcY + r);
        // Runs of the source row: with ink they are copied or united, without they leave a union
        // alone and become zeros in a copy. Marks are read before this row is written.
        src.occupancy().forEachRowRun(sy, static_cast<int32_t>(srcX), static_cast<int32_t>(cw),
                                      [&](int32_t x, int32_t n, bool marked) {
                                          if (marked) {
                                              uint8_t* d = span(dy, x + shift, n);
                                              const uint8_t* s = src.row(sy) + x;
                                              if (unite)
                                                  unionBytes(d, s, static_cast<size_t>(n));
                                              else
                                                  std::memmove(d, s, static_cast<size_t>(n));
                                          } else if (!unite) {
                                              zeroSpan(dy, x + shift, n);
                                          }
                                      });
    }
}

// Each pixel becomes the truncated mean of a 2 x 2 source block: 255, 255, 255, 0 give 765 >> 2 =
// 191. An odd last source column or row is not used, and pixels beyond w x h are left as they are.
void DensityPlane::downsampleFrom(const DensityPlane& src)
{
    if (!data || !src.data) return;
    int32_t w = std::min(width, src.width / 2);
    int32_t h = std::min(height, src.height / 2);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* a = src.row(2 * y);
        const uint8_t* b = src.row(2 * y + 1);
        // Source runs start on even columns, so no 2 x 2 block straddles two of them; rows 2y and
        // 2y + 1 always share a tile row.
        src.occupancy().forEachRowRun(2 * y, 0, 2 * w, [&](int32_t sx, int32_t n, bool marked) {
            const int32_t x0 = sx / 2, x1 = (sx + n) / 2;
            if (!marked) {
                zeroSpan(y, x0, x1 - x0);
                return;
            }
            // Moved back by x0 so that d can be indexed by plane column.
            uint8_t* d = span(y, x0, x1 - x0) - x0;
            for (int32_t x = x0; x < x1; ++x)
                d[x] = static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
        });
    }
}

// Points outside the plane are dropped, which lets the line and frame functions below pass
// coordinates beyond the edges.
void DensityPlane::setPixel(int32_t x, int32_t y, uint8_t v)
{
    if (data && contains(x, y)) *span(y, x, 1) = v;
}

void DensityPlane::unionPixel(int32_t x, int32_t y, uint8_t v)
{
    if (data && contains(x, y)) {
        uint8_t& p = *span(y, x, 1);
        p = UnionTable::at(v, p);
    }
}

// Blank tiles turn into 255, so marks cannot be used to skip anything. The padding bytes at the
// row ends are inverted as well.
void DensityPlane::invert()
{
    size_t n = byteSize();
    uint8_t* p = data;  // marks every tile
    for (size_t i = 0; p && i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

void DensityPlane::lineDDA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t v)
{
    digitalLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { setPixel(x, y, v); });
}

void DensityPlane::lineBresenham(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    bresenhamLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { setPixel(x, y, 255); });
}

void DensityPlane::frameSquare(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t v)
{
    if (w <= 0 || h <= 0) return;
    for (int32_t i = 0; i < w; ++i) {
        setPixel(x + i, y, v);
        setPixel(x + i, y + h - 1, v);
    }
    // The corners belong to the horizontal edges, so the vertical ones run from 1 to h - 2 and are
    // empty for heights of 1 or 2.
    for (int32_t j = 1; j < h - 1; ++j) {
        setPixel(x, y + j, v);
        setPixel(x + w - 1, y + j, v);
    }
}

namespace {

// Walks the bytes of r in encoding order (rows top to bottom): zeros(k) for each stretch of k zeros,
// found without reading in tiles that hold no ink, and value(v) for each non-zero byte.
template <typename Zeros, typename Value>
void walkRect(const DensityPlane& plane, const Rect& r, Zeros&& zeros, Value&& value)
{
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        plane.forEachRowSpan(y, r.x, r.w, [&](int32_t, int32_t count, const uint8_t* p) {
            const size_t m = static_cast<size_t>(count);
            // A null pointer stands for a stretch without ink. One run of zeros can arrive as
            // several calls, split at spans and row ends, so the callers have to add them up.
            if (!p) return zeros(m);
            size_t i = 0;
            while (i < m) {
                if (p[i] == 0) {
                    size_t k = findNonZero(p + i, m - i);
                    zeros(k);
                    i += k;
                } else {
                    value(p[i++]);
                }
            }
        });
    }
}

}  // namespace

// Computes the exact length zeroRunEncode() writes, so the two must change together. Zeros are
// stored as a pair (0, count up to 255), other values as themselves: 300 zeros and then 7 become 0
// 255 0 45 7, five bytes.
size_t DensityPlane::zeroRunSize(const Rect& r) const
{
    size_t size = 0;
    size_t z = 0;
    if (r.isEmpty()) return 0;
    walkRect(
        *this, r,
        [&](size_t k) {
            // z carries the zeros not yet counted, across rows too. Full runs of 255 are settled
            // at once, so z stays below 255 between calls.
            z += k;
            size += 2 * (z / 255);
            z %= 255;
        },
        [&](uint8_t) {
            // A value ends the open run: two bytes for the pair, if there is one, and one for the
            // value.
            size += z > 0 ? 3 : 1;
            z = 0;
        });
    if (z > 0) size += 2;
    return size;
}

// Writes zeroRunSize(r) bytes without checking for room and returns the position after them.
uint8_t* DensityPlane::zeroRunEncode(const Rect& r, uint8_t* out) const
{
    size_t z = 0;
    if (r.isEmpty()) return out;
    walkRect(
        *this, r,
        [&](size_t k) {
            z += k;
            for (size_t runs = z / 255; runs > 0; --runs) {
                *out++ = 0;
                *out++ = 255;
            }
            z %= 255;
        },
        [&](uint8_t v) {
            if (z > 0) {
                *out++ = 0;
                *out++ = static_cast<uint8_t>(z);
            }
            *out++ = v;
            z = 0;
        });
    // Zeros at the very end have no value after them to close the run.
    if (z > 0) {
        *out++ = 0;
        *out++ = static_cast<uint8_t>(z);
    }
    return out;
}

namespace {

// Walks the values of a rectangle in encoding order, storing runs of zeros and single values.
// Zeros are only written where the plane may hold ink; values mark their tile.
template <typename ReadByte, typename Zeros, typename Mark>
bool decodeRect(DensityPlane& plane, const Rect& r, ReadByte&& readByte, Zeros&& zeroSpan, Mark&& mark)
{
    if (r.isEmpty()) return true;
    // Zeros of the current pair still to be stored. A run may continue over the end of a row, so
    // the count lives outside the row loop.
    size_t pending = 0;
    // Values are stored below without a bounds check, so r has to lie inside the plane.
    uint8_t* const base = plane.openRect(r);  // packed rows come back only where r lies
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint8_t* p = base + static_cast<ptrdiff_t>(y) * plane.stride;
        const int32_t end = r.right();
        int32_t i = r.x;
        while (i < end) {
            if (pending > 0) {
                const int32_t k = static_cast<int32_t>(std::min<size_t>(pending, size_t(end - i)));
                zeroSpan(y, i, k);
                i += k;
                pending -= size_t(k);
                continue;
            }
            int b = readByte();
            // A negative byte means the input has ended. What was decoded up to here stays in the
            // plane.
            if (b < 0) return false;
            if (b != 0) {
                mark(i, y);
                p[i++] = static_cast<uint8_t>(b);
            } else {
                int c = readByte();
                if (c < 0) {
                    zeroSpan(y, i, 1);
                    return false;
                }
                // The encoder writes no count of 0; if one is read it counts as a single zero, so
                // decoding still advances.
                pending = c > 0 ? static_cast<size_t>(c) : 1;
            }
        }
    }
    // Zeros left over when the rectangle is full are ignored.
    return true;
}

}  // namespace

// Chooses between two ways of storing the same result, so that a dense plane does not pay for
// looking up tiles at every run.
template <typename ReadByte>
bool DensityPlane::decodeZeroRuns(const Rect& r, ReadByte&& readByte)
{
    // Where every tile is marked already (dense planes) the zeros are plain stores.
    bool full = true;
    occupancy_.forEachUnmarkedRun(r, [&](const Rect&) { full = false; });
    if (full)
        return decodeRect(
            *this, r, readByte,
            [&, base = openRect(r)](int32_t y, int32_t x, int32_t n) {
                std::memset(base + static_cast<ptrdiff_t>(y) * stride + x, 0, static_cast<size_t>(n));
            },
            [](int32_t, int32_t) {});
    // With some tiles unmarked, a value marks its own tile and zeros go through zeroSpan(), so
    // tiles that receive only zeros remain unmarked and unwritten.
    return decodeRect(
        *this, r, readByte, [&](int32_t y, int32_t x, int32_t n) { zeroSpan(y, x, n); },
        [&](int32_t x, int32_t y) {
            occupancy_.markTile(x >> TileOccupancy::TileShift, y >> TileOccupancy::TileShift);
        });
}

// There is no end check: in must hold a complete encoding of r. A byte read as int is never
// negative, so decoding cannot fail here; the result points after the last byte used.
const uint8_t* DensityPlane::zeroRunDecode(const Rect& r, const uint8_t* in)
{
    decodeZeroRuns(r, [&]() -> int { return *in++; });
    return in;
}

// Returns null when the input ends before r is full; the rectangle is then partly overwritten.
const uint8_t* DensityPlane::zeroRunDecodeBounded(const Rect& r, const uint8_t* in, const uint8_t* end)
{
    bool ok = decodeZeroRuns(r, [&]() -> int { return in < end ? *in++ : -1; });
    return ok ? in : nullptr;
}
