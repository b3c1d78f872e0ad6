/*
 * Compresses channel rows into per-band buffers and keeps each row's byte count in one shared
 * table. init comes first; then psdEncodeInkBand or psdEncodeCompositeBand runs for each band, and
 * only when all bands are made do dataBytes, writeTable and writeRows give the channel as stored.
 * An encoder call touches only its own band's buffers and the counts of its own rows, which is
 * what lets different bands be made at the same time. Buffers never grow, so each is allocated at
 * a worst-case size beforehand.
 */
#include "formats/psd_channel_encode.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/density_plane.h"
#include "core/image32.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/psd_packbits.h"

namespace {

constexpr int kInkChannels = 4;
constexpr int kAlphaChannel = 3;
constexpr uint8_t kPaper = 255;  // colour channels where there is no ink: white

// With 600 rows the bands end at 256, 512 and 600; the last one is cut at the height.
int32_t bandEnd(int b, int32_t height)
{
    return std::min(height, (b + 1) * PsdEncodedChannels::kBandRows);
}

// Answers for the whole row of tiles that y lies in, so true may still mean a row without ink.
// False lets the encoders use a ready-made empty row.
bool rowHasMarks(const DensityPlane& plane, int32_t y)
{
    return plane.occupancy().rowMayHoldInk(y >> TileOccupancy::TileShift);
}

// The compressed form of a row of `width` equal bytes.
std::vector<uint8_t> constantRow(int32_t width, uint8_t v)
{
    // The buffer starts at the PackBits bound and is then cut to the bytes really made.
    std::vector<uint8_t> row(size_t(width), v), out(packBitsBound(size_t(width)));
    out.resize(packBitsEncodeRow(row.data(), row.size(), out.data()));
    return out;
}

bool allocate(PsdEncodedChannels::Band& band, uint64_t bound)
{
    // At least one byte is requested, even for a bound of 0. The size goes back to 0 because rows
    // are appended from there.
    band.bytes.reset(new (std::nothrow) uint8_t[size_t(std::max<uint64_t>(bound, 1))]);
    band.size = 0;
    return band.bytes != nullptr;
}

// Appends one compressed row to a band and notes its count.
void putRow(PsdEncodedChannels& out, int c, int b, int32_t y, const uint8_t* row, size_t width)
{
    // Nothing checks the room left: the bound given to allocate must cover all rows of the band.
    // Rows must also be put in ascending order, since only their order in the buffer tells where
    // each one starts.
    PsdEncodedChannels::Band& band = out.band(c, b);
    const size_t n = packBitsEncodeRow(row, width, band.bytes.get() + band.size);
    band.size += n;
    storeU16be(out.countOf(c, y), uint16_t(n));
}

void putEncoded(PsdEncodedChannels& out, int c, int b, int32_t y, const std::vector<uint8_t>& encoded)
{
    PsdEncodedChannels::Band& band = out.band(c, b);
    std::memcpy(band.bytes.get() + band.size, encoded.data(), encoded.size());
    band.size += encoded.size();
    storeU16be(out.countOf(c, y), uint16_t(encoded.size()));
}

// The density row y of the plane, zeros where no tile is marked, read without unpacking.
void densityRow(const DensityPlane& plane, int32_t y, int32_t width, uint8_t* out)
{
    // Only marked runs are copied below, so the gaps between them need these zeros.
    std::memset(out, 0, size_t(width));
    plane.occupancy().forEachMarkedRun(Rect{0, y, width, 1}, [&](const Rect& r) {
        plane.forEachRowPiece(
            y, r.x, r.w, [&](int32_t x, int32_t n, const uint8_t* p) { std::memcpy(out + x, p, size_t(n)); });
    });
}

// out = the colour byte where there is ink, white elsewhere; sixteen pixels a step.
void colourRow(const uint8_t* density, int32_t width, uint8_t colour, uint8_t* out)
{
    // The comparison gives 255 for each pixel without ink, which is already the value of kPaper,
    // so the mask itself supplies the white. Densities 0 and 9 with colour 32 give 255 and 32.
    const __m128i zero = _mm_setzero_si128(), ink = _mm_set1_epi8(char(colour));
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i empty =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(density + x)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(empty, _mm_andnot_si128(empty, ink)));
    }
    for (; x < width; ++x) out[x] = density[x] ? colour : kPaper;
}

// One byte lane of a row of 32-bit pixels, sixteen pixels a step.
void extractLane(const uint32_t* px, int w, int lane, uint8_t* out)
{
    // Masking to 0..255 before the two packs keeps their signed saturation from changing a value.
    // For the pixel 0x00112233, lane 2 gives 0x11.
    const __m128i mask = _mm_set1_epi32(255);
    const __m128i shift = _mm_cvtsi32_si128(lane * 8);
    int x = 0;
    auto four = [&](int at) {
        return _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + at)), shift),
                             mask);
    };
    for (; x + 16 <= w; x += 16) {
        __m128i ab = _mm_packs_epi32(four(x), four(x + 4)), cd = _mm_packs_epi32(four(x + 8), four(x + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(ab, cd));
    }
    for (; x < w; ++x) out[x] = uint8_t(px[x] >> (lane * 8));
}

}  // namespace

bool PsdEncodedChannels::init(int channels, int32_t height)
{
    channels_ = channels;
    height_ = height;
    // Rounded up, so a partial band at the bottom counts: 600 rows make (600 + 255) / 256 = 3
    // bands.
    bands_ = (height + kBandRows - 1) / kBandRows;
    try {
        bandData_.clear();
        bandData_.resize(size_t(channels) * size_t(bands_));
        counts_.assign(size_t(channels) * size_t(height) * 2, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

uint64_t PsdEncodedChannels::dataBytes(int c) const
{
    uint64_t total = 0;
    for (int b = 0; b < bands_; ++b) total += bandData_[size_t(c) * size_t(bands_) + size_t(b)].size;
    return total;
}

bool PsdEncodedChannels::writeTable(ByteSink& sink, int c) const
{
    // Counts are indexed by row and not by band, so the table is in row order whatever order the
    // bands were made in.
    return sink.write(&counts_[size_t(c) * size_t(height_) * 2], size_t(height_) * 2);
}

bool PsdEncodedChannels::writeRows(ByteSink& sink, int c) const
{
    // Ascending bands put the rows top to bottom, matching the counts in the table.
    for (int b = 0; b < bands_; ++b) {
        const Band& band = bandData_[size_t(c) * size_t(bands_) + size_t(b)];
        if (band.size && !sink.write(band.bytes.get(), band.size)) return false;
    }
    return true;
}

uint64_t psdInkBound(const DensityPlane& plane, int32_t width)
{
    // An empty row costs one row of zeros for transparency and three white rows for the colours.
    // The row tables are not part of the total.
    const uint64_t empty = constantRow(width, 0).size() + 3 * constantRow(width, kPaper).size();
    uint64_t total = 0;
    for (int32_t y = 0; y < plane.height; ++y)
        total += rowHasMarks(plane, y) ? kInkChannels * packBitsBound(size_t(width)) : empty;
    return total;
}

bool psdEncodeInkBand(const DensityPlane& plane, int32_t width, uint32_t colour, int b,
                      PsdEncodedChannels& out)
{
    const int32_t y0 = b * PsdEncodedChannels::kBandRows, y1 = bandEnd(b, plane.height);
    const std::vector<uint8_t> emptyAlpha = constantRow(width, 0), emptyColour = constantRow(width, kPaper);
    uint64_t marked = 0;
    for (int32_t y = y0; y < y1; ++y) marked += rowHasMarks(plane, y);
    const uint64_t bound = packBitsBound(size_t(width));
    for (int c = 0; c < kInkChannels; ++c) {
        const uint64_t empty = c == kAlphaChannel ? emptyAlpha.size() : emptyColour.size();
        // Slightly generous: with 10 marked rows out of 256, the room is 10 full bounds plus 256
        // empty rows, though only 246 rows can use the empty form.
        if (!allocate(out.band(c, b), marked * bound + uint64_t(y1 - y0) * empty)) return false;
    }
    std::unique_ptr<uint8_t[]> density(new (std::nothrow) uint8_t[size_t(width)]);
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[size_t(width)]);
    if (!density || !row) return false;
    const uint8_t bytes[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
    for (int32_t y = y0; y < y1; ++y) {
        if (!rowHasMarks(plane, y)) {
            for (int c = 0; c < 3; ++c) putEncoded(out, c, b, y, emptyColour);
            putEncoded(out, kAlphaChannel, b, y, emptyAlpha);
            continue;
        }
        densityRow(plane, y, width, density.get());
        for (int c = 0; c < 3; ++c) {
            // Channel c - 1 has just appended row y, so its last n bytes are exactly that row. For
            // a grey such as 0x404040 the row is compressed once and copied twice.
            if (c > 0 && bytes[c] == bytes[c - 1]) {  // the same row as the channel before
                PsdEncodedChannels::Band& prev = out.band(c - 1, b);
                const size_t n = loadU16be(out.countOf(c - 1, y));
                PsdEncodedChannels::Band& band = out.band(c, b);
                std::memcpy(band.bytes.get() + band.size, prev.bytes.get() + prev.size - n, n);
                band.size += n;
                storeU16be(out.countOf(c, y), uint16_t(n));
                continue;
            }
            colourRow(density.get(), width, bytes[c], row.get());
            putRow(out, c, b, y, row.get(), size_t(width));
        }
        // The density serves as the transparency channel unchanged.
        putRow(out, kAlphaChannel, b, y, density.get(), size_t(width));
    }
    return true;
}

bool psdEncodeCompositeBand(const Image32& composite, int b, PsdEncodedChannels& out)
{
    const int32_t w = composite.width, y0 = b * PsdEncodedChannels::kBandRows,
                  y1 = bandEnd(b, composite.height);
    const uint64_t bound = uint64_t(y1 - y0) * packBitsBound(size_t(w));
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[size_t(w)]);
    if (!row) return false;
    // Channels go out as red, green, blue, while red sits in bits 16 to 23 of a pixel, hence the
    // falling lanes.
    const int lanes[3] = {2, 1, 0};
    for (int c = 0; c < 3; ++c) {
        if (!allocate(out.band(c, b), bound)) return false;
        for (int32_t y = y0; y < y1; ++y) {
            extractLane(composite.row(y), w, lanes[c], row.get());
            putRow(out, c, b, y, row.get(), size_t(w));
        }
    }
    return true;
}
