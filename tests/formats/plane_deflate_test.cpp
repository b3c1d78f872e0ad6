// Layer records made from planes with empty tile rows: the joined stream inflates with zlib to the
// plane's bytes, and stays about as small as one deflate call over the plane.
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/density_plane.h"
#include "formats/byte_sink.h"
#include "formats/deflate_pieces.h"
#include "formats/layer_compress.h"
#include "formats/plane_deflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The stream inflated by zlib; fails the test when zlib does not take it whole.
Bytes inflateWithZlib(const Bytes& stream, size_t expected)
{
    Bytes out(expected + 1);
    uLongf n = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &n, stream.data(), uLong(stream.size())), Z_OK);
    out.resize(n);
    return out;
}

Bytes planeBytes(const DensityPlane& p)
{
    return Bytes(p.row(0), p.row(0) + p.byteSize());
}

// Random ink (a quarter of it zero) in the given tile rows, across the whole width.
void inkTileRows(DensityPlane& p, int first, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    const int y0 = first * TileOccupancy::TileSize;
    const int y1 = std::min(p.height, (first + count) * TileOccupancy::TileSize);
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = p.span(y, 0, p.stride);
        for (int x = 0; x < p.stride; ++x) row[x] = rng() % 4 ? uint8_t(rng()) : 0;
    }
}

// Line-art-like ink: a few short strokes in one tile.
void inkTile(DensityPlane& p, int column, int tileRow, unsigned seed)
{
    std::mt19937 rng(seed);
    const Rect t = p.occupancy().tileRect(column, tileRow);
    for (int i = 0; i < 6; ++i) {
        const int y = t.y + int(rng() % unsigned(t.h)), x = t.x + int(rng() % unsigned(t.w));
        const int w = std::min(t.right() - x, 3 + int(rng() % 20));
        std::memset(p.span(y, x, w), 200 + int(rng() % 56), size_t(w));
    }
}

struct PlaneCase {
    const char* name;
    int width, height;
    void (*draw)(DensityPlane&);
};

const PlaneCase kCases[] = {
    {"empty", 1000, 1000, [](DensityPlane&) {}},
    {"all ink", 301, 250, [](DensityPlane& p) { inkTileRows(p, 0, 4, 1); }},
    {"first tile row", 1000, 1000, [](DensityPlane& p) { inkTileRows(p, 0, 1, 2); }},
    {"last tile row, cut short", 1001, 1000, [](DensityPlane& p) { inkTileRows(p, 15, 1, 3); }},
    {"odd width, one tile", 401, 333, [](DensityPlane& p) { inkTile(p, 3, 2, 4); }},
    {"single empty tile rows between ink", 517, 700,
     [](DensityPlane& p) {
         for (int t = 0; t < 11; t += 2) inkTile(p, t % 8, t, unsigned(t));
     }},
    {"band in the middle of a large plane", 2003, 2100, [](DensityPlane& p) { inkTileRows(p, 12, 5, 5); }},
    {"scattered tiles", 1500, 1290,
     [](DensityPlane& p) {
         std::mt19937 rng(6);
         for (int i = 0; i < 40; ++i) inkTile(p, int(rng() % 24), int(rng() % 21), rng());
     }},
    {"one pixel", 5, 1, [](DensityPlane& p) { p.span(0, 4, 1)[0] = 9; }},
};

TEST(PlaneDeflate, InflatesToThePlaneAndStaysAsSmallAsOneCall)
{
    for (const PlaneCase& c : kCases) {
        SCOPED_TRACE(c.name);
        DensityPlane p;
        ASSERT_TRUE(p.create(c.width, c.height));
        c.draw(p);
        MemorySink record;
        const int64_t n = deflatePlane(record, p);
        ASSERT_GT(n, 0);
        EXPECT_EQ(size_t(n), record.bytes.size());
        EXPECT_EQ(inflateWithZlib(record.bytes, p.byteSize()), planeBytes(p));

        MemorySink oneCall;
        ASSERT_GT(deflateLayer(oneCall, p.row(0), p.byteSize()), 0);
        EXPECT_LE(record.bytes.size(), oneCall.bytes.size() + oneCall.bytes.size() / 100 + 64);
    }
}

TEST(PlaneDeflate, PlaneWithInkInEveryTileRowGetsTheOneCall)
{
    DensityPlane p;
    ASSERT_TRUE(p.create(300, 200));
    for (int t = 0; t < 4; ++t) inkTile(p, t, t, unsigned(t));
    MemorySink record, oneCall;
    ASSERT_GT(deflatePlane(record, p), 0);
    ASSERT_GT(deflateLayer(oneCall, p.row(0), p.byteSize()), 0);
    EXPECT_EQ(record.bytes, oneCall.bytes);
}

// Complete raw streams (of many lengths, so that their ends fall on every bit of a byte) joined as pieces,
// with runs of zeros between them, inflate to everything in order.
TEST(DeflatePieces, JoinedPiecesInflateToTheirContentsInOrder)
{
    std::mt19937 rng(11);
    LayerCompressor c = newLayerCompressor();
    ASSERT_TRUE(c);
    Bytes joined, expected;
    for (int len = 1; len < 400; len += 13) {
        // Stored, fixed-code and dynamic-code blocks: noise, a few bytes, line-art-like data.
        Bytes data(size_t(len) * (len % 3 == 0 ? 900 : 7));
        for (uint8_t& b : data) b = len % 3 == 0 ? uint8_t(rng()) : rng() % 3 ? uint8_t(rng() % 40) : 0;
        Bytes stream(libdeflate_deflate_compress_bound(c.get(), data.size()));
        stream.resize(
            libdeflate_deflate_compress(c.get(), data.data(), data.size(), stream.data(), stream.size()));
        ASSERT_FALSE(stream.empty());
        ASSERT_TRUE(appendAsPiece(stream.data(), stream.size(), joined));
        expected.insert(expected.end(), data.begin(), data.end());
        // Runs of zeros around the lengths where their coding changes, and long ones.
        static const uint64_t kShort[] = {1, 2, 3, 4, 258, 259, 260, 261, 4095, 4096, 4097, 4354};
        const uint64_t zeros =
            len / 13 < 12 ? kShort[len / 13] : uint64_t(len) * len * 17 + (len == 300 ? 3u << 20 : 0);
        ASSERT_TRUE(appendZeroPiece(joined, zeros));
        expected.insert(expected.end(), zeros, 0);
        if (len == 27) {  // zeros straight after zeros
            ASSERT_TRUE(appendZeroPiece(joined, 70000));
            expected.insert(expected.end(), 70000, 0);
        }
    }
    closeDeflate(joined);

    z_stream z{};
    ASSERT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    Bytes out(expected.size() + 1);
    z.next_in = joined.data();
    z.avail_in = uInt(joined.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(out, expected);
}

TEST(DeflatePieces, BrokenStreamsAreRefused)
{
    LayerCompressor c = newLayerCompressor();
    Bytes data(5000, 7);
    data[100] = 1;
    Bytes stream(libdeflate_deflate_compress_bound(c.get(), data.size()));
    stream.resize(
        libdeflate_deflate_compress(c.get(), data.data(), data.size(), stream.data(), stream.size()));
    Bytes out;
    Bytes cut(stream.begin(), stream.end() - 1);
    EXPECT_FALSE(appendAsPiece(cut.data(), cut.size(), out));
    Bytes longer = stream;
    longer.push_back(0);
    EXPECT_FALSE(appendAsPiece(longer.data(), longer.size(), out));
    Bytes invalid = {0x07, 0x00};  // block type 3
    EXPECT_FALSE(appendAsPiece(invalid.data(), invalid.size(), out));
}

TEST(DeflatePieces, AdlerOfZerosMatchesZlib)
{
    const Bytes head = {1, 2, 250, 251};
    const uint32_t a = uint32_t(adler32(1, head.data(), uInt(head.size())));
    EXPECT_EQ(adler32Zeros(a, 0), a);
    for (uint64_t n : {uint64_t(1), uint64_t(65521), uint64_t(5552), uint64_t(3000001)}) {
        Bytes zeros(size_t(n), 0);
        EXPECT_EQ(adler32Zeros(a, n), uint32_t(adler32(a, zeros.data(), uInt(n)))) << n;
    }
}

}  // namespace
