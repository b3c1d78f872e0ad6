/*
 * Writes an animated PNG to a byte sink and packs the pixel rectangles that become its frames.
 * apngCompressRect() uses no writer state: it filters each row, deflates the result, and returns
 * the stream that frame() later takes. The writer must be called in file order: begin(), then
 * frame() for each picture, then end(). Its sequence number runs through the frame headers and the
 * fdAT chunks together, and the count of data() calls decides which picture goes into IDAT. A
 * false return can come after part of the output has reached the sink.
 */
#include "formats/apng_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <zlib.h>

#include "formats/byte_sink.h"
#include "formats/png_writer.h"

namespace {

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint8_t kColourRgb = 2, kColourIndexed = 3, kColourRgba = 6, kBitDepth = 8;
constexpr int kPaletteSize = 256;
constexpr int kFilterTypes = 5;
// The compressed rows go out in chunks of at most this many bytes.
constexpr size_t kDataChunk = size_t(1) << 20;

// Lets unique_ptr release the compressor on every way out of apngCompressRect().
struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

inline uint8_t paeth(int a, int b, int c)
{
    // Picks the neighbour nearest to a + b - c, and on a tie prefers a, then b; decoders use the
    // same order, so it must not change. For a = 50, b = 60, c = 55, p is 55, the distances are 5,
    // 5 and 0, and c is chosen. p can range from -255 to 510, hence int.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Row `cur` filtered with type t into out (n bytes, bpp bytes per pixel); prev is the row above or
// zeros. The first pixel has no left neighbour; each type is one plain loop over the rest.
void filterRow(int t, const uint8_t* cur, const uint8_t* prev, size_t n, int bpp, uint8_t* out)
{
    const size_t first = std::min(n, size_t(bpp));
    for (size_t i = 0; i < first; ++i) {
        const int b = prev[i];
        // The general formulas with left and corner taken as 0: type 1 subtracts nothing, type 3
        // half of the byte above, and type 4 comes down to b itself.
        const int v = t == 2 ? b : t == 3 ? b >> 1 : t == 4 ? paeth(0, b, 0) : 0;
        out[i] = uint8_t(cur[i] - v);
    }
    // Indexed with i - first, these give the same channel one pixel to the left. They point at
    // unfiltered bytes, as the prediction needs, and not at out.
    const uint8_t* left = cur;
    const uint8_t* corner = prev;
    switch (t) {
        case 1:
            for (size_t i = first; i < n; ++i) out[i] = uint8_t(cur[i] - left[i - first]);
            break;
        case 2:
            for (size_t i = first; i < n; ++i) out[i] = uint8_t(cur[i] - prev[i]);
            break;
        case 3:
            // The sum is made in int, so 200 + 101 gives 150 and does not wrap at 256. The
            // subtraction does wrap, as the decoder adds modulo 256: 5 - 10 is stored as 251.
            for (size_t i = first; i < n; ++i) out[i] = uint8_t(cur[i] - ((left[i - first] + prev[i]) >> 1));
            break;
        case 4:
            for (size_t i = first; i < n; ++i)
                out[i] = uint8_t(cur[i] - paeth(left[i - first], prev[i], corner[i - first]));
            break;
        default:
            std::memcpy(out + first, cur + first, n - first);
            break;
    }
}

// The bytes as signed values, summed as magnitudes: the usual estimate of how well a row packs.
uint64_t absoluteSum(const uint8_t* p, size_t n)
{
    uint64_t s = 0;
    // A stored 251 counts as |-5| = 5, so small differences are cheap in either direction.
    for (size_t i = 0; i < n; ++i) s += uint32_t(std::abs(int(int8_t(p[i]))));
    return s;
}

}  // namespace

std::vector<uint8_t> apngCompressRect(const uint8_t* pixels, size_t stride, int channels, const ApngRect& r,
                                      int level)
{
    std::vector<uint8_t> out;
    // Each filtered row is preceded by its filter type: 100 pixels of 4 channels give n = 400 and
    // rowLen = 401.
    const size_t n = size_t(r.w) * size_t(channels), rowLen = n + 1;
    std::unique_ptr<uint8_t[]> filtered(new (std::nothrow) uint8_t[rowLen * r.h]);
    // Holds all candidates of a row side by side, so the best one is copied without being filtered
    // again.
    std::unique_ptr<uint8_t[]> trial(new (std::nothrow) uint8_t[n * kFilterTypes]);
    std::unique_ptr<uint8_t[]> zeros(new (std::nothrow) uint8_t[n]());
    std::unique_ptr<libdeflate_compressor, CompressorFree> z(libdeflate_alloc_compressor(level));
    // An empty vector is the answer both to an empty rectangle and to any failure, including a
    // level the compressor does not accept.
    if (!filtered || !trial || !zeros || !z || n == 0 || r.h == 0) return out;
    for (uint32_t y = 0; y < r.h; ++y) {
        const uint8_t* cur = pixels + size_t(r.y + y) * stride + size_t(r.x) * size_t(channels);
        // The first row is predicted from zeros even when the picture has pixels above it, because
        // each frame is decoded as an image of its own.
        const uint8_t* prev = y == 0 ? zeros.get() : cur - stride;
        int best = 0;
        uint64_t bestSum = UINT64_MAX;
        for (int t = 0; t < kFilterTypes; ++t) {
            uint8_t* f = trial.get() + size_t(t) * n;
            filterRow(t, cur, prev, n, channels, f);
            const uint64_t s = absoluteSum(f, n);
            // On a tie the lower type stays. For a first row 7 7 7 7 of one channel, the sums for
            // types 0 to 4 are 28, 7, 28, 19 and 7, so type 1 is chosen.
            if (s < bestSum) {
                bestSum = s;
                best = t;
            }
        }
        uint8_t* dst = filtered.get() + rowLen * y;
        dst[0] = uint8_t(best);
        std::memcpy(dst + 1, trial.get() + size_t(best) * n, n);
    }
    const size_t inSize = rowLen * r.h;
    try {
        out.resize(libdeflate_zlib_compress_bound(z.get(), inSize));
    } catch (const std::bad_alloc&) {
        return {};
    }
    // Zero means the compressor failed, and the resize then turns it into the empty result.
    const size_t got = libdeflate_zlib_compress(z.get(), filtered.get(), inSize, out.data(), out.size());
    out.resize(got);
    return out;
}

bool ApngWriter::begin(ByteSink& sink, uint32_t width, uint32_t height, int channels, uint32_t frames,
                       uint32_t plays, const uint8_t* paletteRgba)
{
    // Both counters start again, so one writer can produce several files in turn.
    sequence_ = 0;
    framesWritten_ = 0;
    uint8_t ihdr[13] = {};
    storeU32be(ihdr, width);
    storeU32be(ihdr + 4, height);
    ihdr[8] = kBitDepth;
    // Any channel count other than 1 or 4 is written as RGB. The last three header bytes stay 0:
    // deflate, the standard filters, no interlacing.
    ihdr[9] = channels == 1 ? kColourIndexed : channels == 4 ? kColourRgba : kColourRgb;
    if (!sink.write(kSignature, sizeof kSignature) || !writePngChunk(sink, "IHDR", ihdr, sizeof ihdr))
        return false;
    if (channels == 1) {
        if (!paletteRgba) return false;
        uint8_t plte[kPaletteSize * 3], trns[kPaletteSize];
        bool opaque = true;
        for (int i = 0; i < kPaletteSize; ++i) {
            std::memcpy(plte + 3 * i, paletteRgba + 4 * i, 3);
            trns[i] = paletteRgba[4 * i + 3];
            opaque = opaque && trns[i] == 255;
        }
        if (!writePngChunk(sink, "PLTE", plte, sizeof plte)) return false;
        // Written only when some entry is not fully opaque, since a missing table means alpha 255
        // throughout. It has to follow PLTE.
        if (!opaque && !writePngChunk(sink, "tRNS", trns, sizeof trns)) return false;
    }
    uint8_t actl[8];
    // The frame count goes out before any frame and is not compared later, so the caller must then
    // write exactly that many.
    storeU32be(actl, frames);
    storeU32be(actl + 4, plays);
    return writePngChunk(sink, "acTL", actl, sizeof actl);
}

bool ApngWriter::frame(ByteSink& sink, const ApngRect& r, uint16_t delayNum, uint16_t delayDen,
                       ApngDispose dispose, ApngBlend blend, const std::vector<uint8_t>& compressed)
{
    uint8_t fctl[26];
    // The first header takes 0 and its IDAT chunks take none; the second takes 1, and its fdAT
    // chunks continue from 2.
    storeU32be(fctl, sequence_++);
    storeU32be(fctl + 4, r.w);
    storeU32be(fctl + 8, r.h);
    storeU32be(fctl + 12, r.x);
    storeU32be(fctl + 16, r.y);
    storeU16be(fctl + 20, delayNum);
    storeU16be(fctl + 22, delayDen);
    fctl[24] = dispose;
    fctl[25] = blend;
    if (!writePngChunk(sink, "fcTL", fctl, sizeof fctl)) return false;
    return data(sink, compressed);
}

bool ApngWriter::data(ByteSink& sink, const std::vector<uint8_t>& compressed)
{
    // Decided once per call, so every chunk of the first picture becomes IDAT, however many there
    // are.
    const bool first = framesWritten_++ == 0;
    for (size_t at = 0; at < compressed.size(); at += kDataChunk) {
        // For 2,621,440 bytes the pieces are 1,048,576 twice and then 524,288; empty data writes
        // no chunk and returns true.
        const size_t n = std::min(kDataChunk, compressed.size() - at);
        if (first) {
            if (!writePngChunk(sink, "IDAT", compressed.data() + at, uint32_t(n))) return false;
            continue;
        }
        // fdAT: the sequence number, then the data.
        uint8_t seq[4];
        storeU32be(seq, sequence_++);
        // The checksum is built up piece by piece because the sequence number and the data lie in
        // separate buffers. It covers the type and both pieces, but not the length.
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>("fdAT"), 4));
        crc = uint32_t(crc32_z(crc, seq, sizeof seq));
        crc = uint32_t(crc32_z(crc, compressed.data() + at, n));
        // The length counts the 4 sequence bytes with the data, but neither the type nor the
        // checksum.
        if (!sink.writeU32be(uint32_t(n + sizeof seq)) || !sink.write("fdAT", 4) ||
            !sink.write(seq, sizeof seq) || !sink.write(compressed.data() + at, n) || !sink.writeU32be(crc))
            return false;
    }
    return true;
}

bool ApngWriter::end(ByteSink& sink)
{
    return writePngChunk(sink, "IEND", nullptr, 0);
}
