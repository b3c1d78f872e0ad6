#include "formats/png_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <zlib.h>

#include "formats/decode_limits.h"
#include "formats/layer_compress.h"
#include "formats/png_samples.h"
#include "formats/zlib_stream.h"

namespace {

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// The chunks after IHDR: the image data of every IDAT chunk as far as the file holds it (read
// through one 32 KiB buffer at a time), and the palette and transparency chunks.
struct PngChunks {
    std::vector<uint8_t> imageData;
    bool cutShort = false;  // a read failed before the chunks ended (what was gathered is kept)
    std::vector<uint8_t> palette;
    std::vector<uint8_t> transparency;
};

// Reads a small chunk whole; a longer one than the kinds it may be is cut to max.
bool readSmallChunk(ByteSource& src, uint32_t len, uint32_t max, std::vector<uint8_t>& out)
{
    const uint32_t keep = std::min(len, max);
    out.resize(keep);
    if (!src.read(out.data(), keep)) {
        out.clear();
        return false;
    }
    return src.skip(uint64_t(len - keep) + 4);
}

// Appends one IDAT chunk's data; false when the file ended inside it.
bool gatherImageChunk(ByteSource& src, uint32_t len, PngChunks& c)
{
    constexpr size_t kBuf = 32768;
    uint64_t left = len;
    const bool truncated = left > src.remaining();  // a cut file is read as far as it goes
    if (truncated) left = src.remaining();
    while (left > 0) {
        const size_t piece = left < kBuf ? size_t(left) : kBuf;
        const size_t at = c.imageData.size();
        c.imageData.resize(at + piece);
        if (!src.read(c.imageData.data() + at, piece)) {
            c.imageData.resize(at);
            c.cutShort = true;
            return false;
        }
        left -= piece;
    }
    return !truncated && src.skip(4);
}

// Walks the chunks to IEND or the end of the file. False only when memory is short.
bool readChunks(ByteSource& src, PngChunks& c)
{
    constexpr uint32_t kMaxPalette = 256 * 3, kMaxTransparency = 256;
    try {
        for (;;) {
            uint32_t len;
            uint8_t t[4];
            if (!src.readU32be(len) || !src.read(t, 4) || len > 0x7fffffff) return true;
            bool more;
            if (std::memcmp(t, "IDAT", 4) == 0)
                more = gatherImageChunk(src, len, c);
            else if (std::memcmp(t, "PLTE", 4) == 0 && c.palette.empty())
                more = readSmallChunk(src, len, kMaxPalette, c.palette);
            else if (std::memcmp(t, "tRNS", 4) == 0 && c.transparency.empty())
                more = readSmallChunk(src, len, kMaxTransparency, c.transparency);
            else if (std::memcmp(t, "IEND", 4) == 0)
                return true;
            else
                more = src.skip(uint64_t(len) + 4);
            if (!more) return true;  // the file ends inside the chunk or its CRC
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// zlib over the gathered data until the image is full, the stream ends or the data ends; the data
// ending first fails only when the file could not be read to its end.
bool inflateGathered(const std::vector<uint8_t>& data, bool cutShort, uint8_t* out, size_t outSize,
                     size_t& produced)
{
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return false;
    bool ok = true, done = false;
    for (size_t at = 0; at < data.size() && !done;) {
        const size_t piece = std::min<size_t>(data.size() - at, size_t(1) << 30);
        s.next_in = const_cast<uint8_t*>(data.data() + at);
        s.avail_in = uInt(piece);
        at += piece;
        while (s.avail_in > 0 && produced < outSize) {
            const int ret = inflateInto(s, out, outSize, produced);
            if (ret == Z_STREAM_END) {
                done = true;
                break;
            }
            if (ret != Z_OK) {
                ok = false;
                done = true;
                break;
            }
        }
        if (produced >= outSize) done = true;  // anything further would overrun the image
    }
    inflateEnd(&s);
    return ok && (done || !cutShort);
}

// Inflates the image data into out: what the data does not reach stays zero. A whole, sound stream
// goes through libdeflate in one call; anything else through zlib, which keeps what a damaged
// stream still gives.
bool inflateImageData(const PngChunks& c, uint8_t* out, size_t outSize)
{
    size_t produced = 0;
    struct ZeroTail {
        uint8_t* out;
        size_t size;
        size_t& produced;
        ~ZeroTail() { std::memset(out + produced, 0, size - produced); }
    } zeroTail{out, outSize, produced};
    if (inflateWhole(c.imageData.data(), c.imageData.size(), out, outSize, produced)) return true;
    produced = 0;
    return inflateGathered(c.imageData, c.cutShort, out, outSize, produced);
}

inline int paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

}  // namespace

void pngUnfilterRow(uint8_t* row, const uint8_t* prev, size_t rowBytes, int bpp)
{
    if (rowBytes < 1) return;
    uint8_t type = row[0];
    uint8_t* p = row + 1;
    size_t n = rowBytes - 1;
    switch (type) {
        case 0:
            return;
        case 1:
            for (size_t i = size_t(bpp); i < n; ++i) p[i] = uint8_t(p[i] + p[i - size_t(bpp)]);
            return;
        case 2:
            if (prev)
                for (size_t i = 0; i < n; ++i) p[i] = uint8_t(p[i] + prev[i]);
            return;
        case 3:
            for (size_t i = 0; i < n; ++i) {
                int left = i >= size_t(bpp) ? p[i - size_t(bpp)] : 0;
                int up = prev ? prev[i] : 0;
                p[i] = uint8_t(p[i] + ((left + up) >> 1));
            }
            return;
        case 4:
            for (size_t i = 0; i < n; ++i) {
                int left = i >= size_t(bpp) ? p[i - size_t(bpp)] : 0;
                int up = prev ? prev[i] : 0;
                int ul = (prev && i >= size_t(bpp)) ? prev[i - size_t(bpp)] : 0;
                p[i] = uint8_t(p[i] + paeth(left, up, ul));
            }
            return;
        default:
            return;  // unknown filter: the row stays as stored
    }
}

namespace {

bool fail(PictureError reason, PictureError* why)
{
    if (why) *why = reason;
    return false;
}

// IHDR, which must be the first chunk: the size check of a picture reads it at that place, and a
// file that puts another chunk there would be checked for one size and decoded at another.
bool readHeader(ByteSource& src, PngFormat& f, PictureError* why)
{
    uint8_t sig[8];
    if (!src.read(sig, 8) || std::memcmp(sig, kSignature, 8) != 0)
        return fail(PictureError::NotRecognised, why);
    uint32_t len;
    uint8_t type[4];
    if (!src.readU32be(len) || !src.read(type, 4) || std::memcmp(type, "IHDR", 4) != 0)
        return fail(PictureError::NotRecognised, why);
    uint8_t ih[13];
    if (len < 13 || len > 0x7fffffff || !src.read(ih, 13)) return fail(PictureError::BadHeader, why);
    f.width = loadU32be(ih);
    f.height = loadU32be(ih + 4);
    f.depth = ih[8];
    f.colourType = ih[9];
    f.interlaced = ih[12] == 1;
    if (f.width == 0 || f.height == 0 || !pngFormatValid(f.depth, f.colourType))
        return fail(PictureError::BadHeader, why);
    if (ih[10] != 0 || ih[11] != 0 || ih[12] > 1) return fail(PictureError::UnknownMethod, why);
    if (!src.skip(uint64_t(len) - 13 + 4)) return fail(PictureError::BadHeader, why);
    if (!pictureSizeAllowed(f.width, f.height)) return fail(PictureError::TooLarge, why);
    return true;
}

// The grey ramp of 2^depth levels that grey pictures stored in place read through.
bool makeGreyRamp(PngRaster& r, int depth)
{
    const int n = 1 << depth;
    if (!r.allocatePalette(n)) return false;
    const int stepLevel = 256 / (n - 1);
    for (int i = 0; i < n; ++i) std::memset(r.palette.get() + i * 3, std::min(255, i * stepLevel), 3);
    return true;
}

bool copyPalette(PngRaster& r, const uint8_t* palette, int count)
{
    if (!r.allocatePalette(count)) return false;
    std::memcpy(r.palette.get(), palette, size_t(count) * 3);
    return true;
}

void unfilterPasses(uint8_t* stored, const PngPass* passes, int count, int bitsPerPixel)
{
    const int bpp = std::max(1, bitsPerPixel / 8);
    for (int i = 0; i < count; ++i) {
        const PngPass& p = passes[i];
        const uint8_t* prev = nullptr;
        for (uint32_t y = 0; y < p.height; ++y) {
            uint8_t* row = stored + size_t(y * p.rowBytes);
            pngUnfilterRow(row, prev, size_t(p.rowBytes), bpp);
            prev = row + 1;
        }
        stored += p.rowBytes * p.height;
    }
}

}  // namespace

bool readPngRaster(ByteSource& src, PngRaster& raster, PictureError* why)
{
    raster = PngRaster();
    if (why) *why = PictureError::None;
    PngFormat f;
    if (!readHeader(src, f, why)) return false;
    PngChunks chunks;
    if (!readChunks(src, chunks)) return fail(PictureError::MemoryShort, why);
    const int paletteCount = int(chunks.palette.size() / 3);
    if (f.colourType == kPngIndexed && paletteCount == 0) return fail(PictureError::MissingPalette, why);
    if (!chunks.transparency.empty())
        pngTakeTransparency(f, chunks.transparency.data(), uint32_t(chunks.transparency.size()));

    PngPass passes[kPngMaxPasses];
    const int passCount = pngPasses(f, passes);
    if (pngStoredAsRaster(f)) {
        // Decoded in place: the stored rows are the raster's rows.
        PngRaster r;
        const int bits = pngRasterBits(f);
        if (bits <= 8) {
            const bool ok = f.colourType == kPngGrey ? makeGreyRamp(r, f.depth)
                                                     : copyPalette(r, chunks.palette.data(), paletteCount);
            if (!ok) return fail(PictureError::MemoryShort, why);
        }
        if (!r.allocate(bits, f.width, f.height, /*zeroFill=*/false))
            return fail(PictureError::MemoryShort, why);
        if (!inflateImageData(chunks, r.pixels.get(), size_t(r.rowBytes) * f.height))
            return fail(PictureError::Damaged, why);
        unfilterPasses(r.pixels.get(), passes, passCount, f.bitsPerPixel());
        raster = std::move(r);
        return true;
    }
    const uint64_t storedSize = pngStoredBytes(passes, passCount);
    std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[size_t(storedSize)]);
    if (!stored) return fail(PictureError::MemoryShort, why);
    if (!inflateImageData(chunks, stored.get(), size_t(storedSize))) return fail(PictureError::Damaged, why);
    chunks.imageData = std::vector<uint8_t>();  // given back before the raster is made
    unfilterPasses(stored.get(), passes, passCount, f.bitsPerPixel());
    if (!pngConvertStored(f, passes, passCount, stored.get(), chunks.palette.data(), paletteCount, raster))
        return fail(PictureError::MemoryShort, why);
    return true;
}

void pngRasterToBgra(const PngRaster& r, uint8_t* bgra)
{
    const uint32_t w = r.width, h = r.height;
    const int bits = r.bitsPerPixel;
    // Palette as ready pixels; indexes beyond the palette use entry 0.
    uint8_t lut[256][4];
    if (bits <= 8) {
        for (int i = 0; i < 256; ++i) {
            int e = i < r.paletteCount ? i : 0;
            const uint8_t* c = r.palette.get() + e * 3;
            lut[i][0] = c[2];
            lut[i][1] = c[1];
            lut[i][2] = c[0];
            lut[i][3] = 255;
        }
    }
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* s = r.row(y) + 1;
        uint8_t* d = bgra + size_t(h - 1 - y) * w * 4;
        switch (bits) {
            case 32:
                for (uint32_t x = 0; x < w; ++x, s += 4, d += 4) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                    d[3] = s[3];
                }
                break;
            case 24:
                for (uint32_t x = 0; x < w; ++x, s += 3, d += 4) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                    d[3] = 255;
                }
                break;
            case 8:
                for (uint32_t x = 0; x < w; ++x, d += 4) std::memcpy(d, lut[s[x]], 4);
                break;
            default: {
                const int perByte = 8 / bits;
                const int mask = (1 << bits) - 1;
                for (uint32_t x = 0; x < w; ++x, d += 4) {
                    int shift = 8 - bits * (int(x % uint32_t(perByte)) + 1);
                    int v = (s[x / uint32_t(perByte)] >> shift) & mask;
                    std::memcpy(d, lut[v], 4);
                }
                break;
            }
        }
    }
}
