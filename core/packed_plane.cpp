/*
 * Keeps only the inked blocks of a plane, each copied into a fixed-size slot of one shared
 * allocation. A table with one entry for each tile row and block column gives the slot number, or
 * NoSlot where no tile is marked. pack numbers the slots in row order, allocates the storage and
 * then copies, while the unpacking methods look each row of a block up through blockRow. Inside a
 * slot the rows lie BlockWidth apart, whatever the plane's stride.
 */
#include "core/packed_plane.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

// The last column may be narrower than a slot: with blocks of four 64-pixel tiles, a stride of 300
// leaves 300 - 256 = 44 bytes for column 1. c must be below the number of block columns, or the
// result is zero or negative.
int32_t PackedPlane::blockWidth(int32_t c) const
{
    return std::min(BlockWidth, stride_ - (c << BlockShift));
}

namespace {

// Calls fn(t, c) for each block (tile row t, block column c) that holds a marked tile.
template <typename Fn>
void forEachInkedBlock(int32_t columns, const TileOccupancy& tiles, Fn&& fn)
{
    for (int32_t t = 0; t < tiles.rows(); ++t) {
        const uint8_t* f = tiles.rowFlags(t);
        for (int32_t c = 0; c < columns; ++c) {
            // A block spans four tile columns, fewer at the right edge, and one marked tile among
            // them is enough to keep the whole block.
            const int32_t first = c << 2, last = std::min(first + 4, tiles.columns());
            if (std::any_of(f + first, f + last, [](uint8_t v) { return v != 0; })) fn(t, c);
        }
    }
}

}  // namespace

// Counts with the same walk as pack, so this is the size of the storage pack allocates; the slot
// table is not included.
size_t PackedPlane::bytesFor(int32_t stride, const TileOccupancy& tiles)
{
    size_t blocks = 0;
    forEachInkedBlock((stride + BlockWidth - 1) >> BlockShift, tiles, [&](int32_t, int32_t) { ++blocks; });
    return blocks * SlotBytes;
}

size_t PackedPlane::rowBytesFor(int32_t stride, const TileOccupancy& tiles)
{
    constexpr size_t Page = 4096;
    size_t bytes = 0;
    for (int32_t t = 0; t < tiles.rows(); ++t) {
        // The pages of the tile row's first row that its marked tiles touch, for each of its rows;
        // never more than the rows themselves (narrow rows share their pages).
        const uint8_t* f = tiles.rowFlags(t);
        const size_t base = size_t(t) * BlockRows * size_t(stride);
        size_t pages = 0, last = SIZE_MAX;
        for (int32_t c = 0; c < tiles.columns(); ++c) {
            if (!f[c]) continue;
            const size_t from = (base + (size_t(c) << TileOccupancy::TileShift)) / Page;
            const size_t to =
                (base + (size_t(c) << TileOccupancy::TileShift) + TileOccupancy::TileSize - 1) / Page;
            // Tiles come left to right, so a page shared with an earlier tile can only be the last
            // one counted. With base 0, tiles 0 and 1 both lie in page 0 and add one page
            // together.
            pages += to - from + 1 - (from == last ? 1 : 0);
            last = to;
        }
        bytes += std::min(pages * Page, size_t(stride)) * BlockRows;
    }
    return bytes;
}

bool PackedPlane::pack(const uint8_t* rows, int32_t stride, int32_t height, const TileOccupancy& tiles)
{
    *this = PackedPlane{};
    const int32_t columns = (stride + BlockWidth - 1) >> BlockShift;
    const int32_t blockRows = tiles.rows();
    std::vector<uint32_t> slots;
    try {
        slots.assign(size_t(columns) * size_t(blockRows), NoSlot);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t stored = 0;
    forEachInkedBlock(columns, tiles, [&](int32_t t, int32_t c) {
        slots[size_t(t) * size_t(columns) + size_t(c)] = stored++;
    });
    // Both allocations are made before any member is set, so a failure returns with the plane
    // still empty. A plane without ink needs no storage and still succeeds.
    PixelBuffer<uint8_t> storage(stored ? pixelAlloc(size_t(stored) * SlotBytes) : nullptr);
    if (stored && !storage) return false;
    slots_ = std::move(slots);
    storage_ = std::move(storage);
    stored_ = stored;
    columns_ = columns;
    stride_ = stride;
    height_ = height;
    for (int32_t t = 0; t < blockRows; ++t) {
        // The bottom tile row may be cut short by the height; the slot rows beyond it are not
        // written here, and the unpacking loops stop at the same height.
        const int32_t y0 = t * BlockRows, y1 = std::min(height, y0 + BlockRows);
        for (int32_t c = 0; c < columns; ++c) {
            const uint32_t s = slots_[size_t(t) * size_t(columns) + size_t(c)];
            if (s == NoSlot) continue;
            uint8_t* slot = storage_.get() + size_t(s) * SlotBytes;
            const size_t w = size_t(blockWidth(c));
            for (int32_t y = y0; y < y1; ++y)
                std::memcpy(slot + size_t(y - y0) * BlockWidth,
                            rows + size_t(y) * size_t(stride) + (size_t(c) << BlockShift), w);
        }
    }
    return true;
}

// Blocks without a slot are left untouched, so rows must already hold what belongs there. skip is
// indexed like the slot table, one entry per block, and an empty one skips nothing.
void PackedPlane::unpack(uint8_t* rows, const std::vector<uint8_t>& skip) const
{
    for (int32_t y = 0; y < height_; ++y) {
        const size_t first = size_t(y >> TileOccupancy::TileShift) * size_t(columns_);
        for (int32_t c = 0; c < columns_; ++c) {
            if (!skip.empty() && skip[first + size_t(c)]) continue;
            if (const uint8_t* src = blockRow(y, c))
                std::memcpy(rows + size_t(y) * size_t(stride_) + (size_t(c) << BlockShift), src,
                            size_t(blockWidth(c)));
        }
    }
}

// Writes a single block under the same rule as unpack: without a slot, the destination keeps its
// bytes.
void PackedPlane::unpackBlock(uint8_t* rows, int32_t tileRow, int32_t column) const
{
    const int32_t y0 = tileRow * BlockRows, y1 = std::min(height_, y0 + BlockRows);
    for (int32_t y = y0; y < y1; ++y)
        if (const uint8_t* src = blockRow(y, column))
            std::memcpy(rows + size_t(y) * size_t(stride_) + (size_t(column) << BlockShift), src,
                        size_t(blockWidth(column)));
}

// Unlike unpack, this fills missing blocks with zeros, so dst may start out uninitialised. It
// needs count times stride_ bytes, and the caller must keep y to y + count within the plane, as
// the height is not checked here.
void PackedPlane::copyRows(int32_t y, int32_t count, uint8_t* dst) const
{
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* out = dst + size_t(i) * size_t(stride_);
        for (int32_t c = 0; c < columns_; ++c) {
            const uint8_t* src = blockRow(y + i, c);
            uint8_t* to = out + (size_t(c) << BlockShift);
            if (src)
                std::memcpy(to, src, size_t(blockWidth(c)));
            else
                std::memset(to, 0, size_t(blockWidth(c)));
        }
    }
}
