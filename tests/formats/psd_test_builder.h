#pragma once
// Builds PSD files byte by byte for the reader tests, including the structures other painting
// programs write (groups, Unicode names, extra tagged blocks, masks) and deliberately broken ones.
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace psdtest {

using Bytes = std::vector<uint8_t>;

inline void u8(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v));
}
inline void u16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void u32(Bytes& b, uint32_t v)
{
    u16(b, v >> 16);
    u16(b, v & 0xffff);
}
inline void append(Bytes& b, const Bytes& x)
{
    b.insert(b.end(), x.begin(), x.end());
}
inline void append(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
}

// Channel data, compression 0: the bytes as they are.
inline Bytes rawChannel(const Bytes& pixels)
{
    Bytes b;
    u16(b, 0);
    append(b, pixels);
    return b;
}

// Channel data, compression 1, written with literals only (a plain, independent encoder).
inline Bytes rleChannel(const Bytes& pixels, int w, int h)
{
    Bytes rows, counts;
    for (int y = 0; y < h; ++y) {
        size_t start = rows.size();
        for (int x = 0; x < w; x += 128) {
            int n = w - x < 128 ? w - x : 128;
            u8(rows, unsigned(n - 1));
            rows.insert(rows.end(), pixels.begin() + long(y) * w + x, pixels.begin() + long(y) * w + x + n);
        }
        u16(counts, unsigned(rows.size() - start));
    }
    Bytes b;
    u16(b, 1);
    append(b, counts);
    append(b, rows);
    return b;
}

// Channel data, compression 2 (one zlib stream) or 3 (the same over each row's differences to the
// byte on its left).
inline Bytes zipChannel(const Bytes& pixels, int w, bool predicted)
{
    Bytes in = pixels;
    if (predicted)
        for (size_t i = in.size(); i-- > 0;)
            if (i % size_t(w) != 0) in[i] = uint8_t(pixels[i] - pixels[i - 1]);
    uLongf size = compressBound(uLong(in.size()));
    Bytes z(size);
    compress2(z.data(), &size, in.data(), uLong(in.size()), 6);
    z.resize(size);
    Bytes b;
    u16(b, predicted ? 3 : 2);
    append(b, z);
    return b;
}

// Channel data, compression 3, of 16-bit or 32-bit (float) samples given as big-endian bytes:
// 16-bit rows hold each sample's difference to the one on its left; 32-bit rows hold the bytes of
// their floats in planes (all first bytes, then all second bytes, ...), each byte then holding its
// difference to the byte on its left.
inline Bytes zipPredictedDeep(const Bytes& samples, int w, int h, int sampleBytes)
{
    Bytes in = samples;
    const size_t row = size_t(w) * size_t(sampleBytes);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = in.data() + size_t(y) * row;
        if (sampleBytes == 2) {
            for (int x = w - 1; x > 0; --x) {
                const unsigned v =
                    unsigned(p[2 * x] << 8 | p[2 * x + 1]) - unsigned(p[2 * x - 2] << 8 | p[2 * x - 1]);
                p[2 * x] = uint8_t(v >> 8);
                p[2 * x + 1] = uint8_t(v);
            }
        } else {
            const Bytes bytes(p, p + row);
            for (int x = 0; x < w; ++x)
                for (int b = 0; b < 4; ++b)
                    p[size_t(b) * size_t(w) + size_t(x)] = bytes[4 * size_t(x) + size_t(b)];
            for (size_t i = row; i-- > 1;) p[i] = uint8_t(p[i] - p[i - 1]);
        }
    }
    uLongf size = compressBound(uLong(in.size()));
    Bytes z(size);
    compress2(z.data(), &size, in.data(), uLong(in.size()), 6);
    z.resize(size);
    Bytes b;
    u16(b, 3);
    append(b, z);
    return b;
}

inline Bytes tagged(const std::string& key, const Bytes& data, const char* sig = "8BIM")
{
    Bytes b;
    append(b, std::string(sig, 4));
    append(b, key);
    u32(b, uint32_t(data.size()));
    append(b, data);
    return b;
}

inline Bytes luni(const std::u16string& s)
{
    Bytes d;
    u32(d, uint32_t(s.size()));
    for (char16_t c : s) u16(d, c);
    if (d.size() % 4) d.resize((d.size() + 3) & ~size_t(3), 0);
    return tagged("luni", d);
}

inline Bytes sectionMarker(uint32_t type)
{
    Bytes d;
    u32(d, type);
    return tagged("lsct", d);
}

struct Channel {
    int16_t id;
    Bytes data;
    int64_t lengthDelta = 0;  // added to the stored length (lying lengths)
};

struct Layer {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Channel> channels;
    uint8_t opacity = 255;
    uint8_t flags = 0;
    std::string name;
    Bytes mask;      // layer mask data (after its length)
    Bytes blending;  // blending ranges (after its length)
    Bytes tagged;    // tagged blocks after the name
    std::string signature = "8BIM";
};

struct File {
    int w = 32, h = 24;
    int channels = 3, depth = 8, mode = 3, version = 1;
    std::vector<Layer> layers;
    bool negativeCount = false;
    int64_t sectionDelta = 0, infoDelta = 0;
    bool merged = true;  // append a merged image (white, compression 0)
    Bytes resources;     // image resource section contents
    Bytes globalTail;    // global mask info and tagged blocks after the layer info
};

inline Bytes build(const File& f)
{
    Bytes b;
    append(b, std::string("8BPS"));
    u16(b, unsigned(f.version));
    b.insert(b.end(), 6, 0);
    u16(b, unsigned(f.channels));
    u32(b, uint32_t(f.h));
    u32(b, uint32_t(f.w));
    u16(b, unsigned(f.depth));
    u16(b, unsigned(f.mode));
    u32(b, 0);
    u32(b, uint32_t(f.resources.size()));
    append(b, f.resources);

    Bytes info;
    if (!f.layers.empty()) {
        int count = int(f.layers.size());
        u16(info, unsigned(uint16_t(f.negativeCount ? -count : count)));
        for (const Layer& l : f.layers) {
            u32(info, uint32_t(l.top));
            u32(info, uint32_t(l.left));
            u32(info, uint32_t(l.bottom));
            u32(info, uint32_t(l.right));
            u16(info, unsigned(l.channels.size()));
            for (const Channel& c : l.channels) {
                u16(info, unsigned(uint16_t(c.id)));
                u32(info, uint32_t(int64_t(c.data.size()) + c.lengthDelta));
            }
            append(info, l.signature);
            append(info, std::string("norm"));
            u8(info, l.opacity);
            u8(info, 0);
            u8(info, l.flags);
            u8(info, 0);
            Bytes extra;
            u32(extra, uint32_t(l.mask.size()));
            append(extra, l.mask);
            u32(extra, uint32_t(l.blending.size()));
            append(extra, l.blending);
            size_t n = (l.name.size() + 4) & ~size_t(3);
            u8(extra, unsigned(l.name.size()));
            append(extra, l.name);
            extra.resize(extra.size() + (n - 1 - l.name.size()), 0);
            append(extra, l.tagged);
            u32(info, uint32_t(extra.size()));
            append(info, extra);
        }
        for (const Layer& l : f.layers)
            for (const Channel& c : l.channels) append(info, c.data);
        if (info.size() & 1) u8(info, 0);
    }
    Bytes section;
    u32(section, uint32_t(int64_t(info.size()) + f.infoDelta));
    append(section, info);
    append(section, f.globalTail);
    u32(b, uint32_t(int64_t(section.size()) + f.sectionDelta));
    append(b, section);
    if (f.merged) {
        u16(b, 0);
        b.insert(b.end(), size_t(f.w) * size_t(f.h) * size_t(f.channels), 0xff);
    }
    return b;
}

// A full-canvas layer whose transparency channel is the given densities; colour channels black.
inline Layer canvasLayer(int w, int h, const Bytes& alpha, const std::string& name, bool rle = true)
{
    Layer l;
    l.bottom = h;
    l.right = w;
    Bytes black(size_t(w) * h, 0);
    for (int id : {0, 1, 2})
        l.channels.push_back({int16_t(id), rle ? rleChannel(black, w, h) : rawChannel(black)});
    l.channels.push_back({-1, rle ? rleChannel(alpha, w, h) : rawChannel(alpha)});
    l.name = name;
    return l;
}

}  // namespace psdtest
