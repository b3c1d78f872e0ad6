#pragma once
// Which tiles of a density plane may hold ink. The plane is cut into tiles of 64 x 64 bytes from its
// top-left corner (the padding bytes at the row ends included); the last tiles of a row or column may
// be cut short. A tile that is not marked holds only zeros; a marked tile may hold zeros too, so
// marking more than was written is always safe and marking less loses ink.
//
// Work that only cares for ink (compositing, flattening, saving, undo records) asks here which parts
// it can skip; the writers of the plane keep the marks (DensityPlane does this for its own
// operations and for writes through its row and data accessors).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rect.h"

class TileOccupancy {
public:
    static constexpr int32_t TileShift = 6;
    static constexpr int32_t TileSize = 1 << TileShift;

    // Tiles for a plane of rowBytes x height, none marked. False (and no tiles) when memory is short.
    bool reset(int32_t rowBytes, int32_t height);
    void swap(TileOccupancy& other) noexcept;

    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    bool mayHoldInk(int32_t column, int32_t row) const
    {
        return flags_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + column] != 0;
    }
    // One byte per tile of a tile row, non-zero where it may hold ink.
    const uint8_t* rowFlags(int32_t row) const { return flags_.data() + static_cast<size_t>(row) * columns_; }
    bool rowMayHoldInk(int32_t row) const;
    bool anyInk() const;
    // True when a tile that r (clipped to the plane) touches may hold ink.
    bool anyMarked(const Rect& r) const;
    size_t markedCount() const;

    // Marks every tile the rectangle of bytes touches (clipped to the plane).
    void mark(const Rect& r);
    void markTile(int32_t column, int32_t row)
    {
        flags_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + column] = 1;
    }
    void markRow(int32_t row);
    void markAll();
    void unmarkTile(int32_t column, int32_t row)
    {
        flags_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + column] = 0;
    }

    // The rectangle of bytes of a tile, cut at the plane's edges.
    Rect tileRect(int32_t column, int32_t row) const;

    // Calls fn(Rect) for the parts of r that lie in marked tiles, one rectangle per run of marked
    // tiles in a tile row (rows top to bottom, runs left to right). r must lie inside the plane.
    template <typename Fn>
    void forEachMarkedRun(const Rect& r, Fn&& fn) const
    {
        forEachRun(r, true, fn);
    }
    // The same for the parts in unmarked tiles (they hold zeros).
    template <typename Fn>
    void forEachUnmarkedRun(const Rect& r, Fn&& fn) const
    {
        forEachRun(r, false, fn);
    }
    // Calls fn(x, w, marked) for the runs of row y between x and x + w, left to right.
    template <typename Fn>
    void forEachRowRun(int32_t y, int32_t x, int32_t w, Fn&& fn) const
    {
        if (w <= 0) return;
        const uint8_t* f = rowFlags(y >> TileShift);
        const int32_t end = x + w;
        int32_t pos = x;
        while (pos < end) {
            const bool marked = f[pos >> TileShift] != 0;
            int32_t c = (pos >> TileShift) + 1;
            while (c < columns_ && (c << TileShift) < end && (f[c] != 0) == marked) ++c;
            const int32_t stop = std::min<int32_t>(end, c << TileShift);
            fn(pos, stop - pos, marked);
            pos = stop;
        }
    }

private:
    template <typename Fn>
    void forEachRun(const Rect& r, bool wanted, Fn& fn) const
    {
        if (r.isEmpty() || columns_ == 0) return;
        const int32_t c0 = r.x >> TileShift, c1 = (r.right() - 1) >> TileShift;
        const int32_t t0 = r.y >> TileShift, t1 = (r.bottom() - 1) >> TileShift;
        for (int32_t t = t0; t <= t1; ++t) {
            const uint8_t* f = rowFlags(t);
            const int32_t y0 = std::max(r.y, t << TileShift);
            const int32_t y1 = std::min(r.bottom(), (t + 1) << TileShift);
            for (int32_t c = c0; c <= c1;) {
                if ((f[c] != 0) != wanted) {
                    ++c;
                    continue;
                }
                int32_t e = c + 1;
                while (e <= c1 && (f[e] != 0) == wanted) ++e;
                const int32_t x0 = std::max(r.x, c << TileShift);
                const int32_t x1 = std::min(r.right(), e << TileShift);
                fn(Rect{x0, y0, x1 - x0, y1 - y0});
                c = e;
            }
        }
    }

    std::vector<uint8_t> flags_;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    int32_t rowBytes_ = 0;
    int32_t height_ = 0;
};
