/*
 * Keeps one byte per tile, 0 or 1, in a row-major array and answers from it where ink may lie.
 * reset() sizes the array, the marking methods set bytes to 1, and the queries search for exactly
 * that value, so no other non-zero value may be stored. Rectangles are clipped to the plane before
 * they become tile indexes, while row and column arguments are used as given and must be in range.
 */
#include "core/tile_occupancy.h"

#include <algorithm>
#include <cstring>
#include <new>

bool TileOccupancy::reset(int32_t rowBytes, int32_t height)
{
    // Rounds up without adding first, so a size near the int32_t limit cannot overflow: 130 bytes
    // give (129 >> 6) + 1 = 3 columns, 128 give 2.
    const int32_t columns = rowBytes > 0 ? ((rowBytes - 1) >> TileShift) + 1 : 0;
    const int32_t rows = height > 0 ? ((height - 1) >> TileShift) + 1 : 0;
    std::vector<uint8_t> fresh;
    try {
        fresh.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The members change only once the allocation has succeeded, so marks and sizes always belong
    // together; a failed call leaves the earlier ones in force.
    flags_.swap(fresh);
    columns_ = columns;
    rows_ = rows;
    rowBytes_ = std::max(rowBytes, 0);
    height_ = std::max(height, 0);
    return true;
}

void TileOccupancy::swap(TileOccupancy& other) noexcept
{
    flags_.swap(other.flags_);
    std::swap(columns_, other.columns_);
    std::swap(rows_, other.rows_);
    std::swap(rowBytes_, other.rowBytes_);
    std::swap(height_, other.height_);
}

bool TileOccupancy::rowMayHoldInk(int32_t row) const
{
    return std::memchr(rowFlags(row), 1, static_cast<size_t>(columns_)) != nullptr;
}

bool TileOccupancy::anyInk() const
{
    return !flags_.empty() && std::memchr(flags_.data(), 1, flags_.size()) != nullptr;
}

bool TileOccupancy::anyMarked(const Rect& r) const
{
    const int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
    // Summed in 64 bits, since x + w may exceed int32_t before the clip.
    const int64_t x1 = std::min<int64_t>(int64_t(r.x) + r.w, rowBytes_);
    const int64_t y1 = std::min<int64_t>(int64_t(r.y) + r.h, height_);
    if (x0 >= x1 || y0 >= y1) return false;
    // x1 is exclusive, hence the - 1: x = 60 with w = 10 covers bytes 60 to 69 and so tiles 0 and
    // 1.
    const int32_t c0 = int32_t(x0 >> TileShift), c1 = int32_t((x1 - 1) >> TileShift);
    for (int32_t t = int32_t(y0 >> TileShift); t <= int32_t((y1 - 1) >> TileShift); ++t)
        if (std::memchr(rowFlags(t) + c0, 1, size_t(c1 - c0 + 1))) return true;
    return false;
}

size_t TileOccupancy::markedCount() const
{
    return static_cast<size_t>(std::count(flags_.begin(), flags_.end(), uint8_t(1)));
}

void TileOccupancy::mark(const Rect& r)
{
    const int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(r.x) + r.w, rowBytes_);
    const int64_t y1 = std::min<int64_t>(int64_t(r.y) + r.h, height_);
    // After the clip nothing may be left; otherwise the memset below stays within flags_.
    if (x0 >= x1 || y0 >= y1) return;
    const int32_t c0 = int32_t(x0 >> TileShift), c1 = int32_t((x1 - 1) >> TileShift);
    for (int32_t t = int32_t(y0 >> TileShift); t <= int32_t((y1 - 1) >> TileShift); ++t)
        std::memset(flags_.data() + static_cast<size_t>(t) * columns_ + c0, 1,
                    static_cast<size_t>(c1 - c0 + 1));
}

void TileOccupancy::markRow(int32_t row)
{
    std::memset(flags_.data() + static_cast<size_t>(row) * columns_, 1, static_cast<size_t>(columns_));
}

void TileOccupancy::markAll()
{
    std::fill(flags_.begin(), flags_.end(), uint8_t(1));
}

Rect TileOccupancy::tileRect(int32_t column, int32_t row) const
{
    const int32_t x = column << TileShift, y = row << TileShift;
    // With 130 bytes per row, column 2 starts at 128 and is min(64, 2) = 2 wide.
    return Rect{x, y, std::min(TileSize, rowBytes_ - x), std::min(TileSize, height_ - y)};
}
