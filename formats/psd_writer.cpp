/*
 * Produces the document front to back, with zeros in place of lengths that are not known yet and
 * patches once they are. The records of all layers are written first, and the place of each one's
 * channel lengths is noted. LayerChannels then encodes and writes the pixels batch by batch, fills
 * in those lengths and adds to the running size of the layer info. After that the section lengths
 * are patched and the merged image is appended. A false result can leave a partly written sink.
 */
#include "formats/psd_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/density_plane.h"
#include "core/image32.h"
#include "core/text_codec.h"
#include "core/thread_pool.h"
#include "formats/byte_sink.h"
#include "formats/psd_channel_encode.h"
#include "formats/psd_reader.h"

namespace {

void put16(std::vector<uint8_t>& v, unsigned x)
{
    // High byte first; bits above the low 16 are dropped.
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void put32(std::vector<uint8_t>& v, uint32_t x)
{
    put16(v, x >> 16);
    put16(v, x & 0xffff);
}

constexpr int kInkChannels = 4;
constexpr uint8_t kPackBits[2] = {0, 1};  // the compression field
constexpr uint64_t kMaxLength = 0xffffffffu;

// Writes a channel: compression, row table, rows. Its length, or 0 when the sink failed.
uint64_t writeChannel(ByteSink& sink, const PsdEncodedChannels& enc, int c)
{
    if (!sink.write(kPackBits, 2) || !enc.writeTable(sink, c) || !enc.writeRows(sink, c)) return 0;
    // The length covers the compression field and two table bytes per row: 100 rows with 5000
    // bytes of data give 2 + 200 + 5000 = 5202. It is at least 2 on success, which frees 0 to mean
    // failure.
    return 2 + 2 * uint64_t(enc.height()) + enc.dataBytes(c);
}

// The layers' channel data: a batch of layers is compressed on the machine's threads while the batch
// before it is written. A batch holds as many layers as there are threads, as far as the bound on
// their compressed size stays within kBatchBytes (one layer at least).
class LayerChannels {
public:
    // lengthPos is kept by reference and must outlive this object. It holds, per layer, the file
    // position of the first channel entry in its record.
    LayerChannels(ByteSink& sink, PsdLayerSource& source, int width, int height,
                  const std::vector<uint64_t>& lengthPos)
        : sink_(sink), source_(source), width_(width), height_(height), lengthPos_(lengthPos)
    {
    }

    // Writes every layer's channels; false on failure. infoLen grows by what was written.
    bool write(uint64_t& infoLen)
    {
        const int layers = source_.layerCount();
        const size_t most = size_t(std::max(1, machinePool().threads()));
        Batch current, written;
        int next = 0;
        bool ok = true;
        // One round more than there are batches: the last has nothing left to encode and just
        // writes the batch before. Three batches take four rounds.
        while (ok && (next < layers || !written.empty())) {
            ok = plan(next, layers, most, current);
            if (!ok) break;
            const int parts = int(current.size()) * bands();
            // When a batch waits to be written, job 0 writes it and the encoding jobs move up by
            // one. One job does all the writing, so the sink sees the layers in order.
            const int first = written.empty() ? 0 : 1;
            bool wrote = true;
            std::vector<uint8_t> failed(current.size(), 0);
            machinePool().run(parts + first, [&](int i) {
                if (i < first) {
                    wrote = writeBatch(written, infoLen);
                    return;
                }
                // With 4 bands and a batch being written, job 6 is encoding job 5: layer 5 / 4 = 1
                // of the batch, band 5 % 4 = 1.
                const int k = (i - first) / bands(), b = (i - first) % bands();
                Item& item = current[size_t(k)];
                if (!psdEncodeInkBand(*item.ink.plane, width_, item.ink.colour, b, item.enc))
                    failed[size_t(k)] = 1;
            });
            // Reported after the run, on the calling thread and in file order.
            for (const Item& item : written) source_.layerDone(item.index);
            ok = wrote && std::find(failed.begin(), failed.end(), 1) == failed.end();
            // The batch just encoded becomes the one to write, and the written one is cleared. At
            // most two batches are held at a time.
            written.swap(current);
            current.clear();
        }
        return ok;
    }

private:
    static constexpr uint64_t kBatchBytes = uint64_t(1) << 30;

    struct Item {
        int index = 0;
        PsdLayerInk ink;
        PsdEncodedChannels enc;
    };
    using Batch = std::vector<Item>;

    int bands() const
    {
        // Rounded up, so that the rows left over after the last full band get a band of their own.
        return (height_ + PsdEncodedChannels::kBandRows - 1) / PsdEncodedChannels::kBandRows;
    }

    // Fills the batch from layer next onwards and moves next past the layers taken. False for a
    // missing plane, a plane of another size, or short memory.
    bool plan(int& next, int layers, size_t most, Batch& batch)
    {
        uint64_t bound = 0;
        while (next < layers && batch.size() < most) {
            // A layer that does not fit is asked for again in the next call, so ink can be called
            // twice for one index.
            const PsdLayerInk ink = source_.ink(next);
            if (!ink.plane || ink.plane->width != width_ || ink.plane->height != height_) return false;
            const uint64_t need = psdInkBound(*ink.plane, width_);
            // The first layer is taken however large it is; otherwise next would stand still and
            // the loop in write would not end.
            if (!batch.empty() && bound + need > kBatchBytes) break;
            bound += need;
            try {
                batch.emplace_back();
            } catch (const std::bad_alloc&) {
                return false;
            }
            batch.back().index = next++;
            batch.back().ink = ink;
            if (!batch.back().enc.init(kInkChannels, height_)) return false;
        }
        return true;
    }

    bool writeBatch(const Batch& batch, uint64_t& infoLen)
    {
        for (const Item& item : batch) {
            for (int c = 0; c < kInkChannels; ++c) {
                const uint64_t length = writeChannel(sink_, item.enc, c);
                if (length == 0 || length > kMaxLength) return false;
                // A channel entry is a 2-byte id and a 4-byte length. For channel 2 the length
                // lies 2 * 6 + 2 = 14 bytes behind the first entry.
                sink_.patchU32be(lengthPos_[size_t(item.index)] + uint64_t(c) * 6 + 2, uint32_t(length));
                infoLen += length;
            }
            if (!sink_.ok()) return false;
        }
        return true;
    }

    ByteSink& sink_;
    PsdLayerSource& source_;
    const int width_, height_;
    const std::vector<uint64_t>& lengthPos_;
};

// The merged image: red, green and blue, one row table for all three.
bool writeComposite(ByteSink& sink, const Image32& composite)
{
    PsdEncodedChannels enc;
    if (!enc.init(3, composite.height)) return false;
    std::vector<uint8_t> failed(size_t(enc.bandCount()), 0);
    machinePool().run(enc.bandCount(), [&](int b) {
        if (!psdEncodeCompositeBand(composite, b, enc)) failed[size_t(b)] = 1;
    });
    // Checked before the first byte goes out, so a failed band writes nothing of the merged image.
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return false;
    // One compression field serves all channels, and all tables precede all rows. A layer instead
    // repeats field, table and rows per channel, which is why writeChannel does not fit here.
    if (!sink.write(kPackBits, 2)) return false;
    for (int c = 0; c < 3; ++c)
        if (!enc.writeTable(sink, c)) return false;
    for (int c = 0; c < 3; ++c)
        if (!enc.writeRows(sink, c)) return false;
    return sink.ok();
}

}  // namespace

bool writePsd(ByteSink& sink, PsdLayerSource& source, const Image32& composite)
{
    const int w = composite.width, h = composite.height;
    const int layers = source.layerCount();
    // The version written here allows sides up to 30000, and the layer count is a signed 16-bit
    // field: 32768 would read as negative.
    if (composite.isEmpty() || w <= 0 || h <= 0 || w > 30000 || h > 30000 || layers <= 0 || layers > 32767)
        return false;

    std::vector<PsdLayerDescription> desc;
    try {
        desc.resize(size_t(layers));
    } catch (...) {
        return false;
    }

    // Header, empty colour mode data, the resolution resource.
    std::vector<uint8_t> head;
    const uint8_t sig[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    head.insert(head.end(), sig, sig + sizeof sig);
    put32(head, uint32_t(h));
    put32(head, uint32_t(w));
    put16(head, 8);
    put16(head, 3);
    put32(head, 0);
    // The size of the resource below in bytes; it has to follow any change to res.
    put32(head, 38);
    const uint8_t res[] = {'8', 'B', 'I', 'M', 0x03, 0xED, 10, 'R', 'e', 's',  'o',  'l', 'u',
                           't', 'i', 'o', 'n', 0,    0,    0,  0,   16,  0x02, 0x58, 0,   0,
                           0,   1,   0,   2,   0x02, 0x58, 0,  0,   0,   1,    0,    2};
    head.insert(head.end(), res, res + sizeof res);
    sink.write(head.data(), head.size());

    // Layer and mask information: lengths patched at the end.
    const uint64_t sectionPos = sink.position();
    // Section length, layer info length and layer count. The two lengths stay 0 until the channel
    // data is out.
    std::vector<uint8_t> rec;
    put32(rec, 0);
    put32(rec, 0);
    put16(rec, unsigned(layers));
    sink.write(rec.data(), rec.size());
    // Starts with the two bytes of the layer count; the length fields themselves are not part of
    // it.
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
        // The Pascal name has a single length byte, so 255 bytes are its limit.
        if (d.name.size() > 255) d.name.resize(cutSjisLength(d.name, 255));
        rec.clear();
        put32(rec, 0);
        put32(rec, 0);
        put32(rec, uint32_t(h));
        put32(rec, uint32_t(w));
        put16(rec, 4);
        // rec has not been written yet, so its present size is added: 16 bytes of rectangle and 2
        // of channel count, which leads to the first channel entry.
        lengthPos[size_t(i)] = sink.position() + rec.size();
        // Red, green, blue, transparency. writeBatch patches lengths by position in this list, so
        // the encoded channels must come in the same order.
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
        // The name and its length byte, rounded up to a multiple of 4: 3 bytes give 7 & ~3 = 4,
        // and 5 bytes give 9 & ~3 = 8.
        size_t n = (d.name.size() + 4) & ~size_t(3);
        extra.push_back(uint8_t(d.name.size()));
        extra.insert(extra.end(), d.name.begin(), d.name.end());
        extra.resize(8 + n, 0);
        // Made from the shortened name, so both names in the record agree.
        std::u16string uname = psdUtf8ToUtf16(cp932ToUtf8(d.name));
        std::vector<uint8_t> luni;
        put32(luni, uint32_t(uname.size()));
        for (char16_t c : uname) put16(luni, c);
        // The padding is included in the block's length: three units make 4 + 6 = 10 bytes, stored
        // as 12.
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
    if (!LayerChannels(sink, source, w, h, lengthPos).write(infoLen)) return false;
    // The layer info has an even length; the padding byte is counted in it.
    if (infoLen & 1) {
        uint8_t zero = 0;
        sink.write(&zero, 1);
        ++infoLen;
    }
    // The format has 32-bit lengths; a larger layer section cannot be stored.
    if (infoLen + 4 > 0xffffffffu) return false;
    // The section holds the layer info and its 4-byte length field, and nothing else.
    sink.patchU32be(sectionPos, uint32_t(infoLen + 4));
    sink.patchU32be(sectionPos + 4, uint32_t(infoLen));

    return writeComposite(sink, composite);
}
