/*
 * Streams a layered RGB document forward through a ByteSink, going back just to fill in lengths
 * and row tables that depend on the compressed size. writePsd sends the header, one record per
 * layer with zero channel lengths, the channel data, and last the merged image. Compressed rows
 * pass through OutBuffer while headers and tables go straight to the sink, so the buffer must be
 * flushed before a direct write follows rows. The source is asked for its descriptions first, then
 * for pixels layer by layer, with layerDone once a layer's four channels are out.
 */
#include "formats/psd_writer.h"

#include <emmintrin.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/image32.h"
#include "core/text_codec.h"
#include "formats/byte_sink.h"
#include "formats/psd_packbits.h"
#include "formats/psd_reader.h"

namespace {

// Compressed rows collect here and go to the sink in large pieces.
class OutBuffer {
public:
    explicit OutBuffer(ByteSink& sink) : sink_(sink) {}
    bool init()
    {
        buf_.reset(new (std::nothrow) uint8_t[kSize]);
        return buf_ != nullptr;
    }
    // Gives room for n bytes in one piece, flushing first when the rest of the buffer is too
    // short. n must not exceed kSize, and the pointer holds until the next reserve or flush. Bytes
    // count once commit is told how many were used.
    uint8_t* reserve(size_t n)
    {
        if (used_ + n > kSize) flush();
        return buf_.get() + used_;
    }
    void commit(size_t n) { used_ += n; }
    // The result of the write is not looked at here; writePsd asks sink.ok() after each layer and
    // at the end.
    void flush()
    {
        if (used_) sink_.write(buf_.get(), used_);
        used_ = 0;
    }

private:
    static constexpr size_t kSize = 1 << 18;
    ByteSink& sink_;
    std::unique_ptr<uint8_t[]> buf_;
    size_t used_ = 0;
};

// High byte first, the byte order of this format: 300 (0x012C) goes out as 01 2C.
void put16(std::vector<uint8_t>& v, unsigned x)
{
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void put32(std::vector<uint8_t>& v, uint32_t x)
{
    put16(v, x >> 16);
    put16(v, x & 0xffff);
}

// One byte lane of a row of 32-bit pixels, sixteen pixels a step.
void extractLane(const uint32_t* px, int w, int lane, uint8_t* out)
{
    const __m128i mask = _mm_set1_epi32(255);
    // Lane 2, for example, shifts by 16 and brings the red byte to the bottom of each pixel.
    const int shift = lane * 8;
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        __m128i a = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x)),
                                                _mm_cvtsi32_si128(shift)),
                                  mask);
        __m128i b = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x + 4)),
                                                _mm_cvtsi32_si128(shift)),
                                  mask);
        __m128i c = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x + 8)),
                                                _mm_cvtsi32_si128(shift)),
                                  mask);
        __m128i d =
            _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x + 12)),
                                        _mm_cvtsi32_si128(shift)),
                          mask);
        // Both packs saturate, but the mask has left values of 0..255, so they pass unchanged and
        // stay in pixel order.
        __m128i ab = _mm_packs_epi32(a, b), cd = _mm_packs_epi32(c, d);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(ab, cd));
    }
    // The last w % 16 pixels: of a row of 35, the loop above takes 32 and this one 3.
    for (; x < w; ++x) out[x] = uint8_t(px[x] >> shift);
}

// Compresses one channel (byte lane of the image) row by row: placeholder row table, rows, then
// the table written back. Returns the channel's data length, or 0 on failure.
uint64_t writeChannel(ByteSink& sink, OutBuffer& out, const Image32& img, int lane, uint8_t* rowBuf,
                      std::vector<uint8_t>& counts, size_t countBase)
{
    const int w = img.width, h = img.height;
    uint64_t total = 0;
    for (int y = 0; y < h; ++y) {
        extractLane(img.row(y), w, lane, rowBuf);
        uint8_t* dst = out.reserve(packBitsBound(size_t(w)));
        size_t n = packBitsEncodeRow(rowBuf, size_t(w), dst);
        out.commit(n);
        // countBase counts rows, not bytes: with a height of 100, row 5 of the merged green
        // channel is entry 105, at byte 210. Lengths are 16 bits wide; with the width capped at
        // 30000, even a row that doubled in size would fit.
        storeU16be(&counts[(countBase + size_t(y)) * 2], uint16_t(n));
        total += n;
    }
    return total;
}

}  // namespace

bool writePsd(ByteSink& sink, PsdLayerSource& source, const Image32& composite)
{
    const int w = composite.width, h = composite.height;
    const int layers = source.layerCount();
    // 32767 is the largest positive value of the layer count field, which is a signed 16-bit
    // number in the format.
    if (composite.isEmpty() || w <= 0 || h <= 0 || w > 30000 || h > 30000 || layers <= 0 || layers > 32767)
        return false;

    OutBuffer out(sink);
    std::unique_ptr<uint8_t[]> rowBuf(new (std::nothrow) uint8_t[size_t(w)]);
    std::vector<uint8_t> counts;
    Image32 pixels;
    std::vector<PsdLayerDescription> desc;
    try {
        // Two bytes per row for the three merged channels. A layer channel uses just the first h
        // entries.
        counts.resize(size_t(h) * 3 * 2);
        desc.resize(size_t(layers));
    } catch (...) {
        return false;
    }
    if (!rowBuf || !out.init()) return false;

    // Header, empty colour mode data, the resolution resource.
    std::vector<uint8_t> head;
    // The final 3 is the channel count of the merged image; the layers have four channels of their
    // own.
    const uint8_t sig[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    head.insert(head.end(), sig, sig + sizeof sig);
    put32(head, uint32_t(h));
    put32(head, uint32_t(w));
    put16(head, 8);
    put16(head, 3);
    put32(head, 0);
    // The byte size of res below; the two must change together.
    put32(head, 38);
    const uint8_t res[] = {'8', 'B', 'I', 'M', 0x03, 0xED, 10, 'R', 'e', 's',  'o',  'l', 'u',
                           't', 'i', 'o', 'n', 0,    0,    0,  0,   16,  0x02, 0x58, 0,   0,
                           0,   1,   0,   2,   0x02, 0x58, 0,  0,   0,   1,    0,    2};
    head.insert(head.end(), res, res + sizeof res);
    sink.write(head.data(), head.size());

    // Layer and mask information: lengths patched at the end.
    const uint64_t sectionPos = sink.position();
    std::vector<uint8_t> rec;
    put32(rec, 0);
    put32(rec, 0);
    put16(rec, unsigned(layers));
    sink.write(rec.data(), rec.size());
    // Starts at 2 for the layer count just written. The two length fields before it are not part
    // of this sum.
    uint64_t infoLen = 2;
    std::vector<uint64_t> lengthPos;
    try {
        lengthPos.resize(size_t(layers));
    } catch (...) {
        return false;
    }
    for (int i = 0; i < layers; ++i) {
        PsdLayerDescription& d = desc[size_t(i)];
        source.describe(i, d);
        // The Pascal name has a single length byte, so 255 is the most it can announce.
        if (d.name.size() > 255) d.name.resize(cutSjisLength(d.name, 255));
        rec.clear();
        // The layer's rectangle as top, left, bottom, right: the whole canvas.
        put32(rec, 0);
        put32(rec, 0);
        put32(rec, uint32_t(h));
        put32(rec, uint32_t(w));
        put16(rec, 4);
        // rec is still in memory, so the place of its channel table is the sink position plus what
        // rec holds so far. Four entries of six bytes follow, a 2-byte id and a 4-byte length that
        // is patched once the channel is compressed.
        lengthPos[size_t(i)] = sink.position() + rec.size();
        // 0xFFFF is -1, the format's id for the transparency channel.
        const uint16_t ids[4] = {0, 1, 2, 0xFFFF};
        for (uint16_t id : ids) {
            put16(rec, id);
            put32(rec, 0);
        }
        const uint8_t blend[] = {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm'};
        rec.insert(rec.end(), blend, blend + 8);
        int op = d.opacity < 0 ? 0 : (d.opacity > 255 ? 255 : d.opacity);
        rec.push_back(uint8_t(op));
        rec.push_back(0);
        rec.push_back(d.hidden ? 2 : 0);
        rec.push_back(0);
        // Extra data: empty mask and blending ranges, the Pascal name padded to a multiple of 4,
        // and the Unicode name block.
        std::vector<uint8_t> extra;
        put32(extra, 0);
        put32(extra, 0);
        // Length byte plus name, rounded up to 4: a name of 5 bytes gives (5 + 4) & ~3 = 8, that
        // is 1 + 5 and two zeros.
        size_t n = (d.name.size() + 4) & ~size_t(3);
        extra.push_back(uint8_t(d.name.size()));
        extra.insert(extra.end(), d.name.begin(), d.name.end());
        extra.resize(8 + n, 0);
        // Made from the shortened name, so both stored names agree.
        std::u16string uname = psdUtf8ToUtf16(cp932ToUtf8(d.name));
        std::vector<uint8_t> luni;
        // The count is in UTF-16 units and leaves out the padding, while the block length further
        // down includes it: 3 units take 4 + 6 = 10 bytes, padded to 12.
        put32(luni, uint32_t(uname.size()));
        for (char16_t c : uname) put16(luni, c);
        luni.resize((luni.size() + 3) & ~size_t(3), 0);
        const uint8_t tag[] = {'8', 'B', 'I', 'M', 'l', 'u', 'n', 'i'};
        extra.insert(extra.end(), tag, tag + 8);
        put32(extra, uint32_t(luni.size()));
        extra.insert(extra.end(), luni.begin(), luni.end());
        put32(rec, uint32_t(extra.size()));
        rec.insert(rec.end(), extra.begin(), extra.end());
        sink.write(rec.data(), rec.size());
        infoLen += rec.size();
    }

    // Channel data, layer by layer.
    for (int i = 0; i < layers; ++i) {
        if (!source.pixels(i, pixels) || pixels.width != w || pixels.height != h) return false;
        // Same order as the ids in the layer record: red, green, blue, transparency.
        const int lanes[4] = {2, 1, 0, 3};
        for (int c = 0; c < 4; ++c) {
            out.flush();
            const uint8_t comp[2] = {0, 1};
            sink.write(comp, 2);
            const uint64_t tablePos = sink.position();
            // The content does not matter yet; this holds the table's place until the row lengths
            // are known.
            sink.write(counts.data(), size_t(h) * 2);  // placeholder
            uint64_t data = writeChannel(sink, out, pixels, lanes[c], rowBuf.get(), counts, 0);
            // The rows must reach the sink before the next channel's direct writes, or the bytes
            // would land out of order.
            out.flush();
            sink.writeAt(tablePos, counts.data(), size_t(h) * 2);
            // Compression code, row table and rows: 100 rows with 5000 bytes of data give 2 + 200
            // + 5000 = 5202.
            uint64_t length = 2 + 2 * uint64_t(h) + data;
            if (length > 0xffffffffu) return false;
            // Entry c starts 6 * c bytes into the table, and the 2 steps over its id.
            sink.patchU32be(lengthPos[size_t(i)] + uint64_t(c) * 6 + 2, uint32_t(length));
            infoLen += length;
        }
        source.layerDone(i);
        if (!sink.ok()) return false;
    }
    // The layer section's length has to be even, and the padding byte counts towards it.
    if (infoLen & 1) {
        uint8_t zero = 0;
        sink.write(&zero, 1);
        ++infoLen;
    }
    // The format has 32-bit lengths; a larger layer section cannot be stored.
    if (infoLen + 4 > 0xffffffffu) return false;
    // The outer length also covers the 4-byte inner length field: 1000 bytes of layer information
    // give 1004 here.
    sink.patchU32be(sectionPos, uint32_t(infoLen + 4));
    sink.patchU32be(sectionPos + 4, uint32_t(infoLen));

    // Merged image: red, green and blue, one row table for all three.
    const uint8_t comp[2] = {0, 1};
    sink.write(comp, 2);
    const uint64_t tablePos = sink.position();
    // The table for all three channels comes before the first row, so the rows of red, green and
    // blue follow one another without a break.
    sink.write(counts.data(), size_t(h) * 6);
    const int lanes[3] = {2, 1, 0};
    for (int c = 0; c < 3; ++c)
        writeChannel(sink, out, composite, lanes[c], rowBuf.get(), counts, size_t(c) * size_t(h));
    out.flush();
    sink.writeAt(tablePos, counts.data(), size_t(h) * 6);
    return sink.ok();
}
