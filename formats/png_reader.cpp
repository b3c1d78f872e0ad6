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
#include "formats/zlib_stream.h"

namespace {

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Walks the chunks until one of the given type; returns its data length, or -1 at the end of the
// file. The source is left at the start of the chunk's data.
int64_t findChunk(ByteSource& src, const char* type)
{
    for (;;) {
        uint32_t len;
        uint8_t t[4];
        if (!src.readU32be(len) || !src.read(t, 4)) return -1;
        if (len > 0x7fffffff) return -1;
        if (std::memcmp(t, type, 4) == 0) return len;
        if (!src.skip(uint64_t(len) + 4)) return -1;
    }
}

// The data of every IDAT chunk as far as the file holds it, read through one 32 KiB buffer at a
// time. cutShort: a read failed before the chunks ended (the data gathered until then is kept).
bool gatherImageData(ByteSource& src, std::vector<uint8_t>& data, bool& cutShort)
{
    constexpr size_t kBuf = 32768;
    cutShort = false;
    try {
        for (;;) {
            const int64_t len = findChunk(src, "IDAT");
            if (len < 0) return true;  // no more image data
            uint64_t left = uint64_t(len);
            const bool truncated = left > src.remaining();  // a cut file is read as far as it goes
            if (truncated) left = src.remaining();
            while (left > 0) {
                const size_t piece = left < kBuf ? size_t(left) : kBuf;
                const size_t at = data.size();
                data.resize(at + piece);
                if (!src.read(data.data() + at, piece)) {
                    data.resize(at);
                    cutShort = true;
                    return true;
                }
                left -= piece;
            }
            if (truncated || !src.skip(4)) return true;  // the file ends inside the chunk or its CRC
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
bool inflateImageData(ByteSource& src, uint8_t* out, size_t outSize)
{
    size_t produced = 0;
    struct ZeroTail {
        uint8_t* out;
        size_t size;
        size_t& produced;
        ~ZeroTail() { std::memset(out + produced, 0, size - produced); }
    } zeroTail{out, outSize, produced};
    std::vector<uint8_t> data;
    bool cutShort = false;
    if (!gatherImageData(src, data, cutShort)) return false;
    if (inflateWhole(data.data(), data.size(), out, outSize, produced)) return true;
    produced = 0;
    return inflateGathered(data, cutShort, out, outSize, produced);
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

bool readPngRaster(ByteSource& src, PngRaster& raster)
{
    raster = PngRaster();
    uint8_t sig[8];
    if (!src.read(sig, 8) || std::memcmp(sig, kSignature, 8) != 0) return false;

    // IHDR must come first: the size check of a picture reads it at that place, and a file that
    // puts another chunk there would be checked for one size and decoded at another.
    uint32_t len;
    uint8_t type[4];
    if (!src.readU32be(len) || !src.read(type, 4) || std::memcmp(type, "IHDR", 4) != 0) return false;
    if (len < 13 || len > 0x7fffffff) return false;
    uint8_t ih[13];
    if (!src.read(ih, 13)) return false;
    uint32_t w = loadU32be(ih), h = loadU32be(ih + 4);
    int depth = ih[8], colourType = ih[9];
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return false;
    int bits;
    switch (colourType) {
        case 0:
        case 3:
            bits = depth;
            break;
        case 2:
            bits = 24;
            break;
        case 6:
            bits = 32;
            break;
        default:
            return false;
    }
    if (bits > 8 && depth != 8) return false;  // RGB and RGBA exist only at depth 8 here
    if (ih[10] != 0 || ih[11] != 0 || ih[12] != 0) return false;
    if (!src.skip(uint64_t(len) - 13 + 4)) return false;
    if (!pictureSizeAllowed(w, h)) return false;

    PngRaster r;
    if (bits <= 8) {
        if (colourType == 0) {
            int n = 1 << depth;
            if (!r.allocatePalette(n)) return false;
            int stepLevel = 256 / (n - 1);
            for (int i = 0; i < n; ++i) {
                int level = i * stepLevel;
                if (level > 255) level = 255;
                std::memset(r.palette.get() + i * 3, level, 3);
            }
        } else {
            int64_t plen = findChunk(src, "PLTE");
            if (plen < 3) return false;
            int n = int(plen / 3 > 256 ? 256 : plen / 3);
            if (!r.allocatePalette(n) || !src.read(r.palette.get(), size_t(n) * 3)) return false;
            if (!src.skip(uint64_t(plen) - uint64_t(n) * 3 + 4)) return false;
        }
    }
    if (!r.allocate(bits, w, h, /*zeroFill=*/false)) return false;
    if (!inflateImageData(src, r.pixels.get(), size_t(r.rowBytes) * h)) return false;

    int bpp = bits / 8 > 1 ? bits / 8 : 1;
    const uint8_t* prev = nullptr;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = r.row(y);
        pngUnfilterRow(row, prev, size_t(r.rowBytes), bpp);
        prev = row + 1;
    }
    raster = std::move(r);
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
