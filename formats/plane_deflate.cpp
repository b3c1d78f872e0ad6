#include "formats/plane_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/density_plane.h"
#include "formats/byte_sink.h"
#include "formats/deflate_pieces.h"
#include "formats/layer_compress.h"

namespace {

constexpr int32_t kTileRows = TileOccupancy::TileSize;
// Empty runs shorter than this many tile rows are deflated with the ink around them: a seam costs
// a block header and the 32 KiB of history the next rows could have used.
constexpr int32_t kMinEmptyTileRows = 2;
// Inked rows are deflated this many tile rows at a time (the scratch a plane without rows in place
// needs for them).
constexpr int32_t kChunkTileRows = 16;
// CMF and FLG of a zlib stream with a 32 KiB window and the default level, as deflateLayer writes.
constexpr uint8_t kZlibHeader[2] = {0x78, 0x9c};

struct Run {
    int32_t tileRow;
    int32_t tileRows;
    bool ink;
};

// The tile rows as alternating runs: empty runs of at least kMinEmptyTileRows, ink in between.
std::vector<Run> planRuns(const TileOccupancy& tiles)
{
    std::vector<Run> runs;
    for (int32_t t = 0; t < tiles.rows();) {
        int32_t e = t;
        while (e < tiles.rows() && !tiles.rowMayHoldInk(e)) ++e;
        const bool empty = e - t >= kMinEmptyTileRows || (t == 0 && e == tiles.rows());
        if (!empty) {
            e = std::max(e, t + 1);
            while (e < tiles.rows() && tiles.rowMayHoldInk(e)) ++e;
        }
        if (!empty && !runs.empty() && runs.back().ink)
            runs.back().tileRows += e - t;
        else
            runs.push_back(Run{t, e - t, !empty});
        t = e;
    }
    return runs;
}

class PieceWriter {
public:
    PieceWriter(ByteSink& sink, const DensityPlane& plane) : sink_(sink), plane_(plane) {}

    bool start()
    {
        const size_t chunk = size_t(plane_.stride) * size_t(kChunkTileRows * kTileRows);
        compressor_ = newLayerCompressor();
        if (!compressor_) return false;
        room_ = libdeflate_deflate_compress_bound(compressor_.get(), chunk);
        scratch_.reset(new (std::nothrow) uint8_t[chunk]);
        stream_.reset(new (std::nothrow) uint8_t[room_]);
        return scratch_ && stream_ && emit(kZlibHeader, sizeof kZlibHeader);
    }

    bool zeros(int32_t rows)
    {
        const uint64_t n = uint64_t(plane_.stride) * uint64_t(rows);
        adler_ = adler32Zeros(adler_, n);
        return appendZeroPiece(pieces_, n) && flush();
    }

    bool ink(int32_t y, int32_t rows)
    {
        for (int32_t end = y + rows; y < end;) {
            const int32_t count = std::min(end - y, kChunkTileRows * kTileRows);
            const size_t n = size_t(plane_.stride) * size_t(count);
            const uint8_t* data = plane_.readRows(y, count, scratch_.get());
            adler_ = libdeflate_adler32(adler_, data, n);
            const size_t got = libdeflate_deflate_compress(compressor_.get(), data, n, stream_.get(), room_);
            if (got == 0 || !appendAsPiece(stream_.get(), got, pieces_) || !flush()) return false;
            y += count;
        }
        return true;
    }

    bool finish()
    {
        try {
            closeDeflate(pieces_);
        } catch (const std::bad_alloc&) {
            return false;
        }
        uint8_t check[4] = {uint8_t(adler_ >> 24), uint8_t(adler_ >> 16), uint8_t(adler_ >> 8),
                            uint8_t(adler_)};
        return flush() && emit(check, sizeof check);
    }

    int64_t written() const { return written_; }

private:
    bool emit(const uint8_t* data, size_t n)
    {
        written_ += int64_t(n);
        return sink_.write(data, n);
    }
    bool flush()
    {
        const bool ok = emit(pieces_.data(), pieces_.size());
        pieces_.clear();
        return ok;
    }

    ByteSink& sink_;
    const DensityPlane& plane_;
    LayerCompressor compressor_;
    std::unique_ptr<uint8_t[]> scratch_;
    std::unique_ptr<uint8_t[]> stream_;
    size_t room_ = 0;
    std::vector<uint8_t> pieces_;
    uint32_t adler_ = 1;
    int64_t written_ = 0;
};

// The whole plane in one call, for planes with ink in every run of tile rows.
int64_t deflateWhole(ByteSink& sink, const DensityPlane& plane)
{
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[plane.byteSize()]);
    if (!scratch) return -1;
    return deflateLayer(sink, plane.readRows(0, plane.height, scratch.get()), plane.byteSize());
}

}  // namespace

int64_t deflatePlane(ByteSink& sink, const DensityPlane& plane)
{
    if (plane.isEmpty()) return -1;
    const TileOccupancy& tiles = plane.occupancy();
    if (tiles.rows() != (plane.height + kTileRows - 1) / kTileRows) return deflateWhole(sink, plane);
    std::vector<Run> runs;
    try {
        runs = planRuns(tiles);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (runs.size() == 1 && runs.front().ink) return deflateWhole(sink, plane);
    PieceWriter w(sink, plane);
    if (!w.start()) return -1;
    for (const Run& r : runs) {
        const int32_t y = r.tileRow * kTileRows;
        const int32_t rows = std::min(plane.height, (r.tileRow + r.tileRows) * kTileRows) - y;
        if (!(r.ink ? w.ink(y, rows) : w.zeros(rows))) return -1;
    }
    return w.finish() ? w.written() : -1;
}
