#pragma once
// The ink of a density plane kept compactly: the plane is cut into blocks of 256 x 64 bytes (four
// occupancy tiles side by side) and only the blocks with a marked tile are stored, each as 64 rows of
// 256 bytes (the last block of a row is cut at the plane's stride). A block that is not stored holds
// only zeros. Sparse layers keep their ink in this form while nobody writes them, so that the
// memory they cost follows their ink rather than the rows it touches.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/pixel_memory.h"
#include "core/tile_occupancy.h"

class PackedPlane {
public:
    static constexpr int32_t BlockShift = TileOccupancy::TileShift + 2;
    static constexpr int32_t BlockWidth = 1 << BlockShift;
    static constexpr int32_t BlockRows = TileOccupancy::TileSize;

    // Bytes that packing a plane with these tiles would keep.
    static size_t bytesFor(int32_t stride, const TileOccupancy& tiles);
    // About the bytes that rows of that stride commit when ink is written in these tiles: whole
    // pages of the rows each tile row's marked tiles touch.
    static size_t rowBytesFor(int32_t stride, const TileOccupancy& tiles);
    // The blocks of rows (stride * height bytes) that hold a marked tile of tiles. False when memory
    // is short (the packed plane is then empty).
    bool pack(const uint8_t* rows, int32_t stride, int32_t height, const TileOccupancy& tiles);
    // Writes the stored blocks into rows that read as zeros, but for those whose flag in `skip` (one
    // a block, row by row of blocks; may be empty) is set.
    void unpack(uint8_t* rows, const std::vector<uint8_t>& skip) const;
    // Writes block (tileRow, column) into rows that read as zeros there (nothing for a block of
    // zeros).
    void unpackBlock(uint8_t* rows, int32_t tileRow, int32_t column) const;
    // The blocks of the plane: columns a row of blocks, and rows of blocks.
    int32_t columns() const { return columns_; }
    int32_t blockRows() const { return height_ > 0 ? (height_ + BlockRows - 1) / BlockRows : 0; }
    // Rows y .. y + count - 1, zeros included, to dst (count * stride bytes).
    void copyRows(int32_t y, int32_t count, uint8_t* dst) const;

    // Row y of block column `block` (BlockWidth bytes, fewer in the last column), or null when
    // that block holds only zeros.
    const uint8_t* blockRow(int32_t y, int32_t block) const
    {
        const uint32_t s = slots_[size_t(y >> TileOccupancy::TileShift) * size_t(columns_) + size_t(block)];
        if (s == NoSlot) return nullptr;
        return storage_.get() + size_t(s) * SlotBytes + size_t(y & (BlockRows - 1)) * BlockWidth;
    }
    uint8_t at(int32_t x, int32_t y) const
    {
        const uint8_t* r = blockRow(y, x >> BlockShift);
        return r ? r[x & (BlockWidth - 1)] : 0;
    }
    // Bytes held by the stored blocks.
    size_t bytes() const { return size_t(stored_) * SlotBytes; }

private:
    static constexpr uint32_t NoSlot = 0xffffffffu;
    static constexpr size_t SlotBytes = size_t(BlockWidth) * BlockRows;
    // Bytes of block column c within a row.
    int32_t blockWidth(int32_t c) const;

    std::vector<uint32_t> slots_;  // per block, row by row: its slot in storage_ or NoSlot
    PixelBuffer<uint8_t> storage_;
    uint32_t stored_ = 0;
    int32_t columns_ = 0, stride_ = 0, height_ = 0;
};
