#include "formats/psd_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/image32.h"
#include "core/thread_pool.h"
#include "formats/byte_source.h"
#include "formats/decode_limits.h"
#include "formats/psd_records.h"

namespace {

constexpr size_t kCodingBytes = 2;
constexpr int kFullOpacity = 255;

// The merged image data at the current position: raw or PackBits channels, one after the other.
class MergedImage {
public:
    explicit MergedImage(const PsdHeader& hd) : hd_(hd) {}

    bool decode(ByteSource& s, Image32& out)
    {
        uint16_t comp;
        const int colours = hd_.grey ? 1 : 3;
        if (hd_.channels < colours || !s.readU16be(comp) || comp > uint16_t(PsdCoding::PackBits))
            return false;
        if (!pictureSizeAllowed(uint64_t(hd_.width), uint64_t(hd_.height))) return false;
        const uint32_t w = uint32_t(hd_.width), h = uint32_t(hd_.height);
        const int used = hd_.channels > colours ? colours + 1 : colours;  // a further channel: transparency
        const PsdCoding coding = PsdCoding(comp);
        Image32 img;
        std::vector<uint8_t> row;
        try {
            if (!readChannels(s, coding, used)) return false;
            row.resize(w);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!img.create(int32_t(w), int32_t(h))) return false;
        std::memset(img.pixels, 0, img.pixelCount() * 4);
        PsdChannelRows dec;
        for (int c = 0; c < used; ++c) {
            const std::vector<uint8_t>& bytes = channels_[size_t(c)];
            if (!dec.start(bytes.data(), bytes.size(), coding, w, h, hd_.sampleBytes)) return false;
            const bool alpha = c == colours;
            const int lane = alpha ? 3 : 2 - c;
            for (uint32_t y = 0; y < h; ++y) {
                dec.row(y, 0, w, row.data());
                uint8_t* px = reinterpret_cast<uint8_t*>(img.row(int32_t(y)));
                for (uint32_t x = 0; x < w; ++x) {
                    if (hd_.grey && !alpha)
                        std::memset(px + x * 4, row[x], 3);
                    else
                        px[x * 4 + lane] = row[x];
                }
            }
        }
        if (used > colours) flattenOverWhite(img);
        out.swap(img);
        return true;
    }

private:
    // The data of the first `used` channels, each in the form the channel decoder takes: PackBits
    // rows behind their own row table. The file may end early; what it holds is kept.
    bool readChannels(ByteSource& s, PsdCoding coding, int used)
    {
        const uint64_t h = uint64_t(hd_.height);
        const uint64_t plane = uint64_t(hd_.width) * h * uint64_t(hd_.sampleBytes);
        channels_.resize(size_t(used));
        if (coding == PsdCoding::Raw) {
            for (auto& ch : channels_) {
                ch.resize(size_t(std::min(plane, s.remaining())));
                if (!s.read(ch.data(), ch.size())) return false;
            }
            return true;
        }
        const uint64_t tableBytes = uint64_t(hd_.channels) * h * 2;
        if (tableBytes > s.remaining()) return false;
        std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
        if (!s.read(table.data(), table.size())) return false;
        for (int c = 0; c < used; ++c) {
            uint64_t data = 0;
            for (uint64_t y = 0; y < h; ++y) data += loadU16be(&table[size_t((uint64_t(c) * h + y) * 2)]);
            data = std::min(data, s.remaining());
            std::vector<uint8_t>& ch = channels_[size_t(c)];
            ch.resize(size_t(h * 2 + data));
            std::memcpy(ch.data(), &table[size_t(uint64_t(c) * h * 2)], size_t(h * 2));
            if (!s.read(ch.data() + h * 2, size_t(data))) return false;
        }
        return true;
    }

    // Every colour byte c becomes 255 - (255 - c) * a / 255, the transparency byte 255.
    static void flattenOverWhite(Image32& img)
    {
        for (size_t i = 0; i < img.pixelCount(); ++i) {
            uint32_t p = img.pixels[i];
            uint32_t a = p >> 24, q = 0xff000000u;
            for (int k = 0; k < 24; k += 8) {
                uint32_t c = (p >> k) & 255;
                q |= (255 - (255 - c) * a / 255) << k;
            }
            img.pixels[i] = q;
        }
    }

    const PsdHeader& hd_;
    std::vector<std::vector<uint8_t>> channels_;
};

// The merged picture as the one layer of a file without layers: density from its lightness.
int mergedAsLayer(ByteSource& s, const PsdHeader& hd, const PsdLayerInfo& info, PsdLayerHandler& handler)
{
    // A size that no picture may have (none, or far beyond the largest document) is the size refusal
    // that a file with layers gets from the handler, not a format error.
    if (!pictureSizeAllowed(uint64_t(hd.width), uint64_t(hd.height))) return PsdBadSize;
    if (!s.skip(info.sectionEnd - s.position())) return PsdFormatError;
    Image32 merged;
    if (!MergedImage(hd).decode(s, merged)) return PsdFormatError;
    const int code = handler.begin(hd.width, hd.height, 1);
    if (code != PsdOk) return code;
    PsdLayerPixels pixels;
    if (!pixels.density.create(hd.width, hd.height)) return PsdFailed;
    merged.imageToPlane(pixels.density, false);
    pixels.convertedAsPicture = true;
    for (size_t i = 0; i < merged.pixelCount() && !pixels.lostColour; ++i) {
        const uint32_t p = merged.pixels[i];
        pixels.lostColour = ((p >> 16) & 255) != ((p >> 8) & 255) || ((p >> 8) & 255) != (p & 255);
    }
    handler.settle(pixels);
    return handler.layer(0, pixels,
                         "\xDA\xB2\xD4"
                         "0",
                         kFullOpacity, false);
}

// The channel bytes of a few layers are read in turn and decoded together on the machine's threads,
// each into a plane of its own, while the bytes of the next few are read; then they are handed to the
// handler in order on the calling thread. The outcome is that of decoding and handing over one layer
// after another: an error in a layer's data ends the read after the layers below it were handed over.
class LayerPipeline {
public:
    LayerPipeline(const PsdHeader& hd, const PsdLayerInfo& info, PsdLayerHandler& handler)
        : info_(info), handler_(handler)
    {
        canvas_.width = hd.width;
        canvas_.height = hd.height;
        canvas_.sampleBytes = hd.sampleBytes;
        canvas_.grey = hd.grey;
        const uint64_t canvasBytes = uint64_t(hd.width) * uint64_t(hd.height) * uint64_t(hd.sampleBytes);
        zipWasteLeft_ = std::max(kZipWasteFloor, kZipWasteCanvases * canvasBytes);
        batchLayers_ = size_t(std::max(1, machinePool().threads()));
    }

    int run(ByteSource& s)
    {
        Batch current, ahead;
        int readCode = readBatch(s, current);
        while (!current.empty()) {
            const bool readAhead = readCode == PsdOk && next_ < info_.records.size();
            const int first = readAhead ? 1 : 0;
            int aheadCode = PsdOk;
            machinePool().run(int(current.size()) + first, [&](int i) {
                if (i < first)
                    aheadCode = readBatch(s, ahead);
                else
                    decode(*current[size_t(i - first)]);
            });
            const int code = handOver(current);
            if (code != PsdOk) return code;
            if (readCode != PsdOk) return readCode;
            current.swap(ahead);
            ahead.clear();
            readCode = aheadCode;
        }
        return readCode;
    }

private:
    // Inflated bytes that zlib channels may spend off the canvas over the whole file: a few canvases'
    // worth, at least this floor.
    static constexpr uint64_t kZipWasteFloor = uint64_t(256) << 20;
    static constexpr uint64_t kZipWasteCanvases = 4;
    // Channel bytes read ahead at most (one layer with more is read alone).
    static constexpr uint64_t kHeldBytes = uint64_t(256) << 20;

    struct Pending {
        const PsdRecord* record = nullptr;
        std::vector<uint8_t> bytes;
        PsdChannelBytes channels[kPsdMaxLayerChannels];
        PsdLayerPixels pixels;
        int code = PsdOk;
    };
    using Batch = std::vector<std::unique_ptr<Pending>>;

    PsdLayerInput inputOf(const Pending& p) const
    {
        const PsdRecord& r = *p.record;
        return PsdLayerInput{r.top, r.left, r.bottom, r.right, p.channels, r.channelCount};
    }

    bool onCanvas(const PsdRecord& r) const
    {
        return r.right > 0 && r.bottom > 0 && r.left < canvas_.width && r.top < canvas_.height &&
               r.left < r.right && r.top < r.bottom;
    }

    // Reads the channel bytes of the next pixel layers, passing over those of group records and of
    // layers with nothing on the canvas. On an error the layers read before it stay in the batch.
    int readBatch(ByteSource& s, Batch& batch)
    {
        uint64_t held = 0;
        while (next_ < info_.records.size() && batch.size() < batchLayers_) {
            const PsdRecord& r = info_.records[next_];
            const uint64_t bytes = r.channelBytes();
            const bool holds = r.isPixelLayer() && onCanvas(r);
            if (holds && !batch.empty() && held + bytes > kHeldBytes) break;
            ++next_;
            if (!r.isPixelLayer()) {  // a group's records carry no pixels
                if (!s.skip(bytes)) return PsdFormatError;
                continue;
            }
            auto p = std::make_unique<Pending>();
            p->record = &r;
            if (!holds) {  // nothing of the layer on the canvas: none of its bytes are read
                if (!s.skip(bytes)) return PsdFormatError;
                batch.push_back(std::move(p));
                continue;
            }
            try {
                p->bytes.resize(size_t(bytes));
            } catch (const std::bad_alloc&) {
                return PsdFailed;
            }
            if (!s.read(p->bytes.data(), p->bytes.size())) return PsdFormatError;
            size_t at = 0;
            for (int c = 0; c < r.channelCount; ++c) {
                p->channels[c] =
                    PsdChannelBytes{r.channels[c].id, p->bytes.data() + at, r.channels[c].length};
                at += r.channels[c].length;
            }
            p->code = chargeZipWaste(*p);
            held += bytes;
            batch.push_back(std::move(p));
        }
        return PsdOk;
    }

    // Takes what the layer's zlib channels inflate off the canvas from what the file may spend; a
    // layer beyond it is refused.
    int chargeZipWaste(const Pending& p)
    {
        const PsdLayerInput input = inputOf(p);
        const uint64_t waste = psdZipWaste(canvas_, input);
        for (int c = 0; c < p.record->channelCount; ++c) {
            const int coding = psdChannelCoding(p.channels[c]);
            if (coding != int(PsdCoding::Zip) && coding != int(PsdCoding::ZipPredicted)) continue;
            if (waste > zipWasteLeft_) return PsdFormatError;
            zipWasteLeft_ -= waste;
        }
        return PsdOk;
    }

    void decode(Pending& p)
    {
        if (p.code == PsdOk) p.code = decodePsdLayer(canvas_, inputOf(p), p.pixels);
        std::vector<uint8_t>().swap(p.bytes);
        if (p.code == PsdOk) handler_.settle(p.pixels);
    }

    // Hands the decoded layers of a batch to the handler. After the first non-zero code (of a layer's
    // data or of the handler) nothing more is handed over, and that code is the answer.
    int handOver(Batch& batch)
    {
        for (auto& p : batch) {
            if (p->code != PsdOk) return p->code;
            const PsdRecord& r = *p->record;
            const int code = handler_.layer(index_++, p->pixels, r.name, r.opacity, r.hidden);
            if (code != PsdOk) return code;
            p.reset();
        }
        return PsdOk;
    }

    const PsdLayerInfo& info_;
    PsdLayerHandler& handler_;
    PsdCanvas canvas_;
    uint64_t zipWasteLeft_ = 0;
    size_t batchLayers_ = 1;
    size_t next_ = 0;  // the next record to read
    int index_ = 0;
};

}  // namespace

int readLayeredPsd(ByteSource& s, PsdLayerHandler& handler)
{
    PsdHeader hd;
    int code = readPsdHeader(s, hd);
    if (code != PsdOk) return code;
    if (!psdSkipBlock(s) || !psdSkipBlock(s)) return PsdFormatError;
    PsdLayerInfo info;
    code = readPsdLayerInfo(s, info);
    if (code != PsdOk) return code;
    if (info.pixelLayers == 0) return mergedAsLayer(s, hd, info, handler);
    code = handler.begin(hd.width, hd.height, info.pixelLayers);
    if (code != PsdOk) return code;
    return LayerPipeline(hd, info, handler).run(s);
}

int readLayeredPsd(const std::string& path, PsdLayerHandler& handler)
{
    FileSource file;
    if (!file.open(path)) return PsdFailed;
    return readLayeredPsd(file, handler);
}

bool readPsdMergedImage(ByteSource& s, Image32& out)
{
    PsdHeader hd;
    if (readPsdHeader(s, hd) != PsdOk) return false;
    if (!psdSkipBlock(s) || !psdSkipBlock(s) || !psdSkipBlock(s)) return false;
    return MergedImage(hd).decode(s, out);
}

bool readPsdMergedImage(const std::string& path, Image32& out)
{
    FileSource file;
    if (!file.open(path)) return false;
    return readPsdMergedImage(file, out);
}

std::string psdUtf16ToUtf8(const uint16_t* u, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 63));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 63));
            out += char(0x80 | (c & 63));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 63));
            out += char(0x80 | ((c >> 6) & 63));
            out += char(0x80 | (c & 63));
        }
    }
    return out;
}

std::u16string psdUtf8ToUtf16(const std::string& s)
{
    std::u16string out;
    size_t i = 0, n = s.size();
    while (i < n) {
        uint8_t b = uint8_t(s[i]);
        uint32_t c;
        size_t len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        } else {
            out += u'?';
            ++i;
            continue;
        }
        bool ok = i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            uint8_t t = uint8_t(s[i + k]);
            if ((t & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (t & 63);
        }
        static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || c < minimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'?';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += len;
    }
    return out;
}
