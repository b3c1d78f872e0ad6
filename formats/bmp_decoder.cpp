/*
 * Decodes a BMP held in memory into a 32-bit image. The headers are checked first and reduced to a
 * few values: size, depth, channel masks and a 256-entry colour table. Run-length data then goes
 * through its own walker, while plain rows go through one loop with a case per depth. Both paths
 * put the picture's bottom row at memory row 0. All drawing happens in a local image that is
 * swapped into the caller's only at the end, so a failure on the way leaves the caller's image as
 * it was.
 */
#include "formats/bmp_decoder.h"

#include <algorithm>
#include <cstring>

#include "core/image32.h"
#include "formats/byte_source.h"
#include "formats/decode_limits.h"

namespace {

enum : uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6 };

// One colour channel described by a bit mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    uint32_t maxValue = 0;

    // Finds where the channel sits in a pixel and how wide it is. Mask 0x7c00 gives shift 10, then
    // 0x1f is left, so bits is 5 and maxValue 31. The width runs up to the highest set bit, so a
    // gap inside a mask counts as part of the channel.
    void set(uint32_t m)
    {
        mask = m;
        shift = 0;
        bits = 0;
        // An empty mask must leave here, since the search for its lowest set bit would find none.
        // With bits at 0 the channel reads as 0.
        if (m == 0) return;
        while (!((m >> shift) & 1)) ++shift;
        uint32_t v = m >> shift;
        while (bits < 32 && (v >> bits)) ++bits;
        // Mask 0x3ff00000 gives shift 20 and 10 bits, which become 22 and 8. extract() relies on
        // at most 8 bits.
        if (bits > 8) {
            // Keep the top 8 bits of a wide channel.
            shift += bits - 8;
            bits = 8;
        }
        maxValue = (1u << bits) - 1;
    }
    uint8_t extract(uint32_t px) const
    {
        // Besides giving a missing channel the value 0, this keeps the loop below from stepping by
        // 0 for ever.
        if (bits == 0) return 0;
        // Bit replication: the channel's bits repeated down to 8 bits (5 bits abcde -> abcdeabc).
        uint32_t v = (px >> shift) & maxValue;
        uint32_t out = 0;
        // The 5-bit value 22 (10110) gives 22 << 3 = 176 in the first round and 22 >> 2 = 5 in the
        // second, together 181. Full scale reaches 255 at every width, which a plain shift would
        // not do.
        for (int have = 0; have < 8; have += bits)
            out |= (8 - have - bits >= 0) ? v << (8 - have - bits) : v >> (have + bits - 8);
        return uint8_t(out);
    }
};

struct BmpInfo {
    int64_t width = 0;
    int64_t height = 0;  // as stored; negative = top-down
    int bits = 0;
    uint32_t compression = 0;
    uint32_t colours = 0;
    uint32_t masks[3] = {0, 0, 0};
    bool hasMasks = false;
    size_t paletteOffset = 0;
    int paletteEntrySize = 4;
};

// Blue lands in the lowest byte and alpha is fixed at 255.
inline uint32_t makePixel(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xff000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Run-length data, 8 or 4 bits per index. Writes into memory rows (row 0 = bottom of the picture).
void decodeRle(const uint8_t* p, const uint8_t* end, bool rle4, const uint32_t* lut, Image32& img,
               bool topDown)
{
    const int32_t w = img.width, h = img.height;
    // 64 bits wide, because runs and deltas keep adding to the position even when it is already
    // outside the picture.
    int64_t x = 0, y = 0;  // y counts file rows
    // Stores one index if the position is inside the picture. Outside it nothing is written, yet x
    // still moves on, so later deltas count from where the file thinks it is.
    auto put = [&](int v) {
        if (x < w && y < h) {
            int64_t mem = topDown ? h - 1 - y : y;
            img.pixels[size_t(mem) * size_t(w) + size_t(x)] = lut[v & 255];
        }
        ++x;
    };
    // Data that ends without an end mark is no error: the loop stops and the pixels not reached
    // keep the 0 they were given before the call.
    while (end - p >= 2 && y < h) {
        uint8_t n = p[0], v = p[1];
        p += 2;
        if (n > 0) {
            // Only the part of the run inside the row is stored; the rest just moves on, so a file
            // of long runs past the right edge costs no more than its size.
            const int inside = x < w ? int(std::min<int64_t>(n, w - x)) : 0;
            // In 4-bit data one byte holds two alternating indexes, high half first: 0x1f draws 1,
            // 15, 1, 15 and so on.
            for (int i = 0; i < inside; ++i) put(rle4 ? ((i & 1) ? (v & 15) : (v >> 4)) : v);
            // put() has already moved x by the inside part. With w 10, x 8 and n 5, two pixels are
            // stored and x goes to 10, then the other 3 bring it to 13.
            x += n - inside;
            continue;
        }
        if (v == 0) {  // end of line
            x = 0;
            ++y;
        } else if (v == 1) {  // end of bitmap
            return;
        } else if (v == 2) {  // delta
            if (end - p < 2) return;
            x += p[0];
            y += p[1];
            p += 2;
        } else {  // absolute run of v indexes, padded to 16 bits
            // An absolute run of 5 indexes takes 3 bytes at 4 bits each and is padded to 4; at 8
            // bits it takes 5, padded to 6.
            size_t bytes = rle4 ? (size_t(v) + 1) / 2 : size_t(v);
            size_t padded = (bytes + 1) & ~size_t(1);
            // A run whose indexes are not all there ends the picture without drawing any part of
            // it.
            if (size_t(end - p) < bytes) return;
            for (int i = 0; i < v; ++i) put(rle4 ? ((i & 1) ? (p[i / 2] & 15) : (p[i / 2] >> 4)) : p[i]);
            // The padding byte may be missing at the end of the data, so p is moved no further
            // than end.
            p += size_t(end - p) < padded ? size_t(end - p) : padded;
        }
    }
}

}  // namespace

bool decodeBmp(const uint8_t* data, size_t size, Image32& out)
{
    // 18 bytes cover the 14-byte file header and the header size field, which also keeps size - 14
    // below from wrapping.
    if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t offBits = loadU32le(data + 10);
    const uint32_t hdrSize = loadU32le(data + 14);
    // From here on the whole header is known to be in memory, so the fixed offsets read for each
    // header size need no further check.
    if (hdrSize > size - 14) return false;
    const uint8_t* h = data + 14;
    BmpInfo bi;
    if (hdrSize == 12) {
        bi.width = loadU16le(h + 4);
        bi.height = loadU16le(h + 6);
        bi.bits = loadU16le(h + 10);
        bi.paletteEntrySize = 3;
    } else if (hdrSize == 40 || hdrSize == 52 || hdrSize == 56 || hdrSize == 64 || hdrSize == 108 ||
               hdrSize == 124) {
        bi.width = int32_t(loadU32le(h + 4));
        bi.height = int32_t(loadU32le(h + 8));
        bi.bits = loadU16le(h + 14);
        bi.compression = loadU32le(h + 16);
        bi.colours = loadU32le(h + 32);
        if (hdrSize == 64 && bi.compression > BiRle4) return false;  // OS/2 Huffman and RLE24 are not read
        if (hdrSize >= 52 && hdrSize != 64) {
            bi.masks[0] = loadU32le(h + 40);
            bi.masks[1] = loadU32le(h + 44);
            bi.masks[2] = loadU32le(h + 48);
            bi.hasMasks = true;
        }
    } else {
        return false;
    }
    // This stays at or below size, also after the masks are added, so size - afterHeader cannot
    // wrap.
    size_t afterHeader = 14 + size_t(hdrSize);
    if (bi.compression == BiBitfields || bi.compression == BiAlphaBitfields) {
        if (bi.bits != 16 && bi.bits != 32) return false;
        if (hdrSize == 40) {
            // The masks follow the header.
            size_t maskBytes = bi.compression == BiAlphaBitfields ? 16 : 12;
            if (size - afterHeader < maskBytes) return false;
            // Three masks are read. The fourth one of the alpha variant is just stepped over,
            // because decoded pixels are opaque.
            for (int i = 0; i < 3; ++i) bi.masks[i] = loadU32le(data + afterHeader + size_t(i) * 4);
            bi.hasMasks = true;
            afterHeader += maskBytes;
        }
    } else if (bi.compression == BiRle8) {
        if (bi.bits != 8) return false;
    } else if (bi.compression == BiRle4) {
        if (bi.bits != 4) return false;
    } else if (bi.compression != BiRgb) {
        return false;
    }
    // Without bit fields the layout is fixed, so these masks replace whatever a longer header
    // carried: 5-5-5 for 16 bits, 8-8-8 for 32.
    if (bi.compression == BiRgb) {
        if (bi.bits == 16) {
            bi.masks[0] = 0x7c00;
            bi.masks[1] = 0x03e0;
            bi.masks[2] = 0x001f;
        } else if (bi.bits == 32) {
            bi.masks[0] = 0xff0000;
            bi.masks[1] = 0x00ff00;
            bi.masks[2] = 0x0000ff;
        }
    }
    if (bi.bits != 1 && bi.bits != 4 && bi.bits != 8 && bi.bits != 16 && bi.bits != 24 && bi.bits != 32)
        return false;

    const bool topDown = bi.height < 0;
    const int64_t width = bi.width;
    // The stored height was widened to 64 bits, so even -2147483648 can be negated. The size check
    // then refuses it, and the casts to int32_t further down lose nothing.
    const int64_t height = topDown ? -bi.height : bi.height;
    if (width <= 0 || height <= 0 || !pictureSizeAllowed(uint64_t(width), uint64_t(height))) return false;

    // Palette, right after the header (and masks).
    uint32_t lut[256];
    for (uint32_t& c : lut) c = 0xff000000u;
    if (bi.bits <= 8) {
        uint32_t maxEntries = 1u << bi.bits;
        // A count of 0 stands for a full palette, and a count too large for the depth is cut to
        // it.
        uint32_t n = bi.colours == 0 || bi.colours > maxEntries ? maxEntries : bi.colours;
        size_t bytes = size_t(n) * size_t(bi.paletteEntrySize);
        if (size - afterHeader < bytes) {
            // A palette cut short by the pixel data or the end of the file: take what is there.
            size_t room = size - afterHeader;
            // For a 1000-byte file with headers up to 54 and pixels at 454, the room shrinks from
            // 946 to 400 bytes, enough for 100 four-byte entries.
            if (offBits > afterHeader && offBits - afterHeader < room) room = offBits - afterHeader;
            n = uint32_t(room / size_t(bi.paletteEntrySize));
            if (n == 0) return false;
        }
        const uint8_t* pal = data + afterHeader;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* e = pal + size_t(i) * size_t(bi.paletteEntrySize);
            // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
            lut[i] = makePixel(e[2], e[1], e[0]);
        }
        // Filling the table to 256 lets the pixel loops look up any index without a range check.
        for (uint32_t i = n; i < 256; ++i) lut[i] = lut[0];
        bi.paletteOffset = afterHeader;
    }

    // Pixel data: at the stored offset, which must lie after the headers and inside the file.
    if (offBits != 0 && offBits < afterHeader) return false;
    // Without a stored offset the palette is taken at full size whatever its colour count says: an
    // 8-bit picture with a 40-byte header starts at 14 + 40 + 1024 = 1078.
    size_t pixOff = offBits != 0
                        ? offBits
                        : afterHeader + (bi.bits <= 8 ? (size_t(1) << bi.bits) * bi.paletteEntrySize : 0);
    if (pixOff > size) return false;
    const uint8_t* pix = data + pixOff;
    const size_t avail = size - pixOff;

    Image32 img;
    if (!img.create(int32_t(width), int32_t(height))) return false;
    // Run-length data may skip pixels, and those must come out as 0.
    std::memset(img.pixels, 0, img.pixelCount() * 4);

    if (bi.compression == BiRle8 || bi.compression == BiRle4) {
        decodeRle(pix, pix + avail, bi.compression == BiRle4, lut, img, topDown);
        out.swap(img);
        return true;
    }

    const uint64_t rowBits = uint64_t(width) * uint64_t(bi.bits);
    // Rows are padded to 4 bytes: width 5 at 24 bits is 120 bits, so rowData is 15 and stride 16.
    const uint64_t stride = ((rowBits + 31) / 32) * 4;
    const uint64_t rowData = (rowBits + 7) / 8;
    // The last row may lack its padding; everything else must be there.
    if (avail < stride * uint64_t(height - 1) + rowData) return false;

    Channel ch[3];
    for (int i = 0; i < 3; ++i) ch[i].set(bi.masks[i]);
    const size_t w = size_t(width);
    for (int64_t fy = 0; fy < height; ++fy) {
        const uint8_t* s = pix + size_t(stride) * size_t(fy);
        int64_t mem = topDown ? height - 1 - fy : fy;
        uint32_t* d = img.pixels + size_t(mem) * w;
        switch (bi.bits) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                for (size_t x = 0; x < w; ++x) d[x] = lut[(s[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                for (size_t x = 0; x < w; ++x) d[x] = lut[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 8:
                for (size_t x = 0; x < w; ++x) d[x] = lut[s[x]];
                break;
            case 16:
                for (size_t x = 0; x < w; ++x) {
                    uint32_t px = loadU16le(s + x * 2);
                    d[x] = makePixel(ch[0].extract(px), ch[1].extract(px), ch[2].extract(px));
                }
                break;
            case 24:
                for (size_t x = 0; x < w; ++x) d[x] = makePixel(s[x * 3 + 2], s[x * 3 + 1], s[x * 3]);
                break;
            case 32:
                // With this layout the loaded word already has the byte order of makePixel(), so
                // setting alpha to 255 is all that is left to do.
                if (bi.masks[0] == 0xff0000 && bi.masks[1] == 0xff00 && bi.masks[2] == 0xff) {
                    for (size_t x = 0; x < w; ++x) d[x] = loadU32le(s + x * 4) | 0xff000000u;
                } else {
                    for (size_t x = 0; x < w; ++x) {
                        uint32_t px = loadU32le(s + x * 4);
                        d[x] = makePixel(ch[0].extract(px), ch[1].extract(px), ch[2].extract(px));
                    }
                }
                break;
        }
    }
    out.swap(img);
    return true;
}
