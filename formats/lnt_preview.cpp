#include "formats/lnt_preview.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/image32.h"
#include "formats/lnt_format.h"
#include "formats/zlib_stream.h"

namespace {

constexpr int kChannels = 4;

// Sums the source rows of one reduced row, column spans fixed: the reduced pixel x covers the
// source columns [columnStart[x], columnStart[x + 1]).
class RowReducer {
public:
    RowReducer(int32_t srcW, int32_t dstW) : sums_(size_t(dstW) * kChannels), start_(size_t(dstW) + 1)
    {
        for (int32_t x = 0; x < dstW; ++x) start_[size_t(x)] = int32_t(int64_t(x) * srcW / dstW);
        start_[size_t(dstW)] = srcW;
    }
    void add(const uint8_t* row)
    {
        for (size_t x = 0; x + 1 < start_.size(); ++x)
            for (int32_t sx = start_[x]; sx < start_[x + 1]; ++sx)
                for (int c = 0; c < kChannels; ++c)
                    sums_[x * kChannels + size_t(c)] += row[size_t(sx) * kChannels + size_t(c)];
        ++rows_;
    }
    // Writes the means into dst and starts over.
    void emit(uint32_t* dst)
    {
        for (size_t x = 0; x + 1 < start_.size(); ++x) {
            const uint64_t n = uint64_t(rows_) * uint64_t(start_[x + 1] - start_[x]);
            uint32_t p = 0;
            for (int c = 0; c < kChannels; ++c)
                p |= uint32_t(sums_[x * kChannels + size_t(c)] / n) << (8 * c);
            dst[x] = p;
        }
        std::fill(sums_.begin(), sums_.end(), 0);
        rows_ = 0;
    }

private:
    std::vector<uint64_t> sums_;
    std::vector<int32_t> start_;
    int32_t rows_ = 0;
};

}  // namespace

void reducedSize(int32_t w, int32_t h, int32_t side, int32_t& tw, int32_t& th)
{
    const int32_t longer = std::max(w, h);
    if (longer <= side) {
        tw = w;
        th = h;
        return;
    }
    tw = std::max<int32_t>(1, static_cast<int32_t>((int64_t(w) * side + longer / 2) / longer));
    th = std::max<int32_t>(1, static_cast<int32_t>((int64_t(h) * side + longer / 2) / longer));
}

bool readLntPreviewReduced(ByteSource& src, int32_t side, Image32& out)
{
    int32_t w = 0, h = 0;
    uint32_t compressed = 0;
    if (side < 1 || !readLntPreviewHeader(src, w, h, compressed)) return false;
    int32_t tw = 0, th = 0;
    reducedSize(w, h, side, tw, th);
    Image32 reduced;
    if (!reduced.create(tw, th)) return false;
    const size_t rowBytes = size_t(w) * kChannels;
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[rowBytes]);
    if (!row) return false;
    RowReducer reducer(w, tw);
    // The stored rows run bottom-up: stored row k is image row h - 1 - k. The image rows of reduced
    // row y are [y * h / th, (y + 1) * h / th); coming from below, a reduced row is complete at the
    // first of them.
    int32_t k = 0;
    int32_t y = th - 1;
    const bool ok = inflateRecordInPieces(
        src, compressed, rowBytes * size_t(h), rowBytes, [&] { return row.get(); },
        [&](const uint8_t* data, size_t n) {
            if (n != rowBytes || k >= h) return;
            reducer.add(data);
            const int32_t imageRow = h - 1 - k++;
            if (imageRow == int32_t(int64_t(y) * h / th)) reducer.emit(reduced.row(y--));
        });
    if (!ok || k != h) return false;
    out.swap(reduced);
    return true;
}

bool readLntPreviewReducedFile(const std::string& path, int32_t side, Image32& out)
{
    FileSource src;
    return src.open(path) && readLntPreviewReduced(src, side, out);
}
