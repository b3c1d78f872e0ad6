#pragma once
// Small files that announce large pictures, built byte by byte for the decoder and limit tests.
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace hostile {

using Bytes = std::vector<uint8_t>;

inline void be16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void be32(Bytes& b, uint32_t v)
{
    be16(b, v >> 16);
    be16(b, v & 0xffff);
}

// A progressive JPEG of w × h with one (grey) or three components, whose scans are all empty: the
// first DC scan over every component, `scans` times, each followed directly by the next marker. The
// decoder fills in the missing data, so each scan costs a pass over every block of the picture
// while the file stays ten or fourteen bytes per scan.
inline Bytes emptyScanJpeg(unsigned w, unsigned h, int scans, int components = 1)
{
    const uint8_t n = uint8_t(components);
    Bytes b{0xFF, 0xD8};
    b.insert(b.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});  // quantisation table 0, all ones
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC4, 0x00, 0x1F, 0x00});  // the standard DC table as table 0
    b.insert(b.end(), {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    b.insert(b.end(), {0xFF, 0xC2, 0x00, uint8_t(8 + 3 * n), 0x08});  // progressive frame, 8-bit
    be16(b, h);
    be16(b, w);
    b.push_back(n);
    for (uint8_t c = 1; c <= n; ++c) b.insert(b.end(), {c, 0x11, 0x00});
    Bytes scan{0xFF, 0xDA, 0x00, uint8_t(6 + 2 * n), n};
    for (uint8_t c = 1; c <= n; ++c) scan.insert(scan.end(), {c, 0x00});
    scan.insert(scan.end(), {0x00, 0x00, 0x00});  // spectral 0..0, approximation 0
    for (int i = 0; i < scans; ++i) b.insert(b.end(), scan.begin(), scan.end());
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

inline void pngChunk(Bytes& out, const char* type, const Bytes& data)
{
    be32(out, uint32_t(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, data.data(), uInt(data.size()));
    be32(out, uint32_t(crc));
}

inline Bytes pngHeader(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType)
{
    Bytes d;
    be32(d, w);
    be32(d, h);
    d.insert(d.end(), {depth, colourType, 0, 0, 0});
    return d;
}

// An 8-bit grey PNG of w × h, every pixel 0, in one IDAT. When fakeW is not 0, a chunk of another
// type whose data looks like an IHDR of fakeW × fakeH comes first.
inline Bytes blankGreyPng(uint32_t w, uint32_t h, uint32_t fakeW = 0, uint32_t fakeH = 0)
{
    Bytes out{137, 80, 78, 71, 13, 10, 26, 10};
    if (fakeW) pngChunk(out, "prVw", pngHeader(fakeW, fakeH, 8, 0));
    pngChunk(out, "IHDR", pngHeader(w, h, 8, 0));
    // Rows of a filter byte and w zeros, deflated a row at a time so no whole image is held.
    z_stream z{};
    deflateInit(&z, 9);
    Bytes row(size_t(w) + 1, 0), idat, buf(1 << 16);
    for (uint32_t y = 0; y < h; ++y) {
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = buf.data();
            z.avail_out = uInt(buf.size());
            deflate(&z, flush);
            idat.insert(idat.end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    pngChunk(out, "IDAT", idat);
    pngChunk(out, "IEND", {});
    return out;
}

}  // namespace hostile
