#include "formats/psd_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/image32.h"
#include "core/memory_headroom.h"
#include "core/thread_pool.h"
#include "core/text_codec.h"
#include "formats/byte_source.h"
#include "formats/decode_limits.h"
#include "formats/psd_channel.h"

namespace {

constexpr int kMaxLayerChannels = 5;

struct Channel {
    int16_t id = 0;
    uint32_t length = 0;
};

struct Record {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int channelCount = 0;
    Channel channels[kMaxLayerChannels];
    uint8_t opacity = 255;
    uint8_t flags = 0;
    std::string name;  // Shift-JIS
    int section = 0;   // 0 ordinary layer, 1 or 2 group folder, 3 end of a group
    bool hidden = false;
};

bool readI32(ByteSource& s, int32_t& v)
{
    uint32_t u;
    if (!s.readU32be(u)) return false;
    v = int32_t(u);
    return true;
}

bool skipLengthBlock(ByteSource& s)
{
    uint32_t len;
    return s.readU32be(len) && s.skip(len);
}

constexpr uint16_t kModeGrey = 1;
constexpr uint16_t kModeRgb = 3;

struct Header {
    int32_t width = 0, height = 0;
    int channels = 0;
    bool grey = false;  // 8-bit greyscale: channel 0 is the grey level
};

int readHeader(ByteSource& s, Header& h)
{
    uint8_t sig[4];
    uint16_t version, channels, depth, mode;
    uint32_t height, width;
    if (!s.read(sig, 4) || std::memcmp(sig, "8BPS", 4) != 0) return PsdFormatError;
    if (!s.readU16be(version) || version != 1) return PsdFormatError;
    if (!s.skip(6) || !s.readU16be(channels) || !s.readU32be(height) || !s.readU32be(width) ||
        !s.readU16be(depth) || !s.readU16be(mode))
        return PsdFormatError;
    if (depth != 8 || (mode != kModeRgb && mode != kModeGrey)) return PsdNotRgb8;
    h.grey = mode == kModeGrey;
    // Sizes beyond any real document are passed on clamped, so the handler refuses them.
    h.width = width > 0x7fffffffu ? 0x7fffffff : int32_t(width);
    h.height = height > 0x7fffffffu ? 0x7fffffff : int32_t(height);
    h.channels = channels;
    return PsdOk;
}

// Byte offset of a channel id within a 32-bit pixel (blue, green, red, spare), or -1.
int laneOf(int id)
{
    switch (id) {
        case 0:
            return 2;
        case 1:
            return 1;
        case 2:
            return 0;
        case -1:
            return 3;
        default:
            return -1;
    }
}

bool isSignature(const uint8_t* p)
{
    return std::memcmp(p, "8BIM", 4) == 0 || std::memcmp(p, "8B64", 4) == 0;
}

uint32_t load32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The extra data of a layer record: mask and blending ranges (skipped), the Pascal name, then the
// tagged blocks, of which the Unicode name and the group marker are used.
void parseExtra(const uint8_t* p, size_t n, Record& r)
{
    size_t off = 0;
    for (int i = 0; i < 2; ++i) {
        if (n - off < 4) return;
        uint32_t len = load32(p + off);
        off += 4;
        if (len > n - off) return;
        off += len;
    }
    if (off >= n) return;
    size_t nameLen = p[off];
    size_t taken = nameLen > 127 ? 127 : nameLen;
    if (taken > n - off - 1) taken = n - off - 1;
    r.name.assign(reinterpret_cast<const char*>(p + off + 1), taken);
    size_t padded = (1 + nameLen + 3) & ~size_t(3);
    if (padded > n - off) return;
    off += padded;
    std::string unicodeName;
    bool haveUnicode = false;
    while (n - off >= 12) {
        if (!isSignature(p + off)) {
            // Some writers pad blocks to an even length without counting it.
            if (n - off >= 13 && isSignature(p + off + 1)) {
                ++off;
                continue;
            }
            break;
        }
        const uint8_t* key = p + off + 4;
        uint32_t len = load32(p + off + 8);
        off += 12;
        if (len > n - off) break;
        const uint8_t* data = p + off;
        if (std::memcmp(key, "luni", 4) == 0 && len >= 4) {
            uint32_t count = load32(data);
            if (count > (len - 4) / 2) count = (len - 4) / 2;
            std::vector<uint16_t> units(count);
            for (uint32_t i = 0; i < count; ++i) units[i] = uint16_t(data[4 + 2 * i] << 8 | data[5 + 2 * i]);
            while (!units.empty() && units.back() == 0) units.pop_back();
            std::string sjis;
            // An empty Unicode name says nothing; the Pascal name stays.
            if (!units.empty() && utf8ToCp932(psdUtf16ToUtf8(units.data(), units.size()), sjis)) {
                unicodeName = sjis;
                haveUnicode = true;
            }
        } else if ((std::memcmp(key, "lsct", 4) == 0 || std::memcmp(key, "lsdk", 4) == 0) && len >= 4) {
            uint32_t type = load32(data);
            if (type >= 1 && type <= 3) r.section = int(type);
        }
        off += len;
    }
    if (haveUnicode) r.name = unicodeName;
}

int readRecord(ByteSource& s, uint64_t infoEnd, Record& r, std::vector<uint8_t>& extra)
{
    uint16_t channels;
    if (!readI32(s, r.top) || !readI32(s, r.left) || !readI32(s, r.bottom) || !readI32(s, r.right) ||
        !s.readU16be(channels))
        return PsdFormatError;
    if (channels > kMaxLayerChannels) return PsdFormatError;
    if (int64_t(r.bottom) < int64_t(r.top) || int64_t(r.right) < int64_t(r.left)) return PsdFormatError;
    r.channelCount = channels;
    for (int i = 0; i < channels; ++i) {
        uint16_t id;
        if (!s.readU16be(id) || !s.readU32be(r.channels[i].length)) return PsdFormatError;
        r.channels[i].id = int16_t(id);
    }
    uint8_t sig[4], key[4], bytes[4];
    uint32_t extraLen;
    if (!s.read(sig, 4) || std::memcmp(sig, "8BIM", 4) != 0) return PsdFormatError;
    if (!s.read(key, 4) || !s.read(bytes, 4) || !s.readU32be(extraLen)) return PsdFormatError;
    r.opacity = bytes[0];
    r.flags = bytes[2];
    if (s.position() > infoEnd || extraLen > infoEnd - s.position()) return PsdFormatError;
    try {
        extra.resize(extraLen);
    } catch (...) {
        return PsdFailed;
    }
    if (!s.read(extra.data(), extraLen)) return PsdFormatError;
    parseExtra(extra.data(), extra.size(), r);
    return PsdOk;
}

// Effective visibility through the groups: records run bottom to top, a group's folder record lies
// above its members and its end marker below them.
// Layer record flags bit: the layer (or group) is hidden.
constexpr uint8_t kPsdLayerHidden = 0x02;

void resolveGroups(std::vector<Record>& records)
{
    std::vector<bool> stack;
    for (size_t i = records.size(); i-- > 0;) {
        Record& r = records[i];
        bool parentHidden = !stack.empty() && stack.back();
        bool own = (r.flags & kPsdLayerHidden) != 0;
        if (r.section == 1 || r.section == 2) {
            stack.push_back(parentHidden || own);
        } else if (r.section == 3) {
            if (!stack.empty()) stack.pop_back();
        } else {
            r.hidden = own || parentHidden;
        }
    }
}

// Decodes one channel of a layer into a byte lane of the work image, clipped to the canvas.
int readChannel(ByteSource& s, PsdChannelDecoder& dec, const Record& r, const Channel& ch, bool grey,
                Image32& work, std::vector<uint8_t>& row, uint64_t infoEnd)
{
    uint64_t start = s.position();
    if (start > infoEnd || ch.length > infoEnd - start) return PsdFormatError;
    uint64_t end = start + ch.length;
    int lane = laneOf(ch.id);
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    if (lane >= 0 && ch.length >= 2) {
        uint16_t comp;
        if (!s.readU16be(comp)) return PsdFormatError;
        if (comp > uint16_t(PsdCoding::ZipPredicted)) return PsdFormatError;
        const PsdCoding coding = PsdCoding(comp);
        uint64_t avail = ch.length - 2;
        if (coding == PsdCoding::PackBits) {
            if (uint64_t(h) * 2 > avail) return PsdFormatError;
            if (!s.skip(uint64_t(h) * 2)) return PsdFormatError;
            avail -= uint64_t(h) * 2;
        }
        int64_t x0 = r.left > 0 ? r.left : 0, x1 = r.right < work.width ? r.right : work.width;
        int64_t y0 = r.top > 0 ? r.top : 0, y1 = r.bottom < work.height ? r.bottom : work.height;
        if (x0 < x1 && y0 < y1 && w > 0) {
            if (!dec.start(s, avail, coding, uint64_t(w))) return PsdFailed;
            // The grey level of a greyscale file goes into all three colour bytes.
            const bool allColours = grey && lane != 3;
            bool more = dec.produce(uint64_t(y0 - r.top) * uint64_t(w), 0, 0, nullptr);
            for (int64_t y = y0; y < y1 && more; ++y) {
                more = dec.produce(uint64_t(w), uint64_t(x0 - r.left), uint64_t(x1 - r.left), row.data());
                if (!more) break;
                uint8_t* px = reinterpret_cast<uint8_t*>(work.row(int32_t(y)) + x0);
                for (int64_t x = 0; x < x1 - x0; ++x) {
                    if (allColours)
                        std::memset(px + x * 4, row[size_t(x)], 3);
                    else
                        px[x * 4 + lane] = row[size_t(x)];
                }
            }
        }
    }
    if (dec.broken() || s.position() > end || !s.skip(end - s.position())) return PsdFormatError;
    return PsdOk;
}

void clearRect(Image32& img, const Record& r)
{
    int64_t x0 = r.left > 0 ? r.left : 0, x1 = r.right < img.width ? r.right : img.width;
    int64_t y0 = r.top > 0 ? r.top : 0, y1 = r.bottom < img.height ? r.bottom : img.height;
    for (int64_t y = y0; y < y1 && x0 < x1; ++y)
        std::memset(img.row(int32_t(y)) + x0, 0, size_t(x1 - x0) * 4);
}

// The merged image data at the current position.
bool decodeMerged(ByteSource& s, const Header& hd, Image32& out)
{
    uint16_t comp;
    const int colours = hd.grey ? 1 : 3;
    if (hd.channels < colours || !s.readU16be(comp) || comp > 1) return false;
    if (!pictureSizeAllowed(uint64_t(hd.width), uint64_t(hd.height))) return false;
    const uint32_t w = uint32_t(hd.width), h = uint32_t(hd.height);
    const int used = hd.channels > colours ? colours + 1 : colours;  // a further channel: transparency
    uint64_t sums[4] = {0, 0, 0, 0};
    if (comp == 1) {
        if (uint64_t(hd.channels) * h * 2 > s.remaining()) return false;
        uint8_t two[2];
        for (int c = 0; c < hd.channels; ++c) {
            if (c >= 4) {
                if (!s.skip(uint64_t(h) * 2)) return false;
                continue;
            }
            for (uint32_t y = 0; y < h; ++y) {
                if (!s.read(two, 2)) return false;
                sums[c] += uint64_t(two[0] << 8 | two[1]);
            }
        }
    }
    Image32 img;
    PsdChannelDecoder dec;
    std::vector<uint8_t> row;
    try {
        row.resize(w);
    } catch (...) {
        return false;
    }
    if (!img.create(int32_t(w), int32_t(h)) || !dec.init()) return false;
    std::memset(img.pixels, 0, img.pixelCount() * 4);
    for (int c = 0; c < used; ++c) {
        uint64_t avail = comp == 1 ? sums[c] : uint64_t(w) * h;
        if (avail > s.remaining()) avail = s.remaining();
        dec.start(s, avail, comp == 1 ? PsdCoding::PackBits : PsdCoding::Raw, w);
        const bool alpha = c == colours;
        const int lane = alpha ? 3 : 2 - c;
        for (uint32_t y = 0; y < h; ++y) {
            if (!dec.produce(w, 0, w, row.data())) break;
            uint8_t* px = reinterpret_cast<uint8_t*>(img.row(int32_t(y)));
            for (uint32_t x = 0; x < w; ++x) {
                if (hd.grey && !alpha)
                    std::memset(px + x * 4, row[x], 3);
                else
                    px[x * 4 + lane] = row[x];
            }
        }
        if (!s.skip(dec.unread())) return false;
    }
    if (used > colours) {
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
    out.swap(img);
    return true;
}

// The channel bytes of a few layers are read in turn, decoded together on the machine's threads
// (each into a layer image of its own), then handed to the handler in order, on the calling thread
// while the next few are decoded. The outcome is that of decoding and handing over one layer after
// another: an error in a layer's data ends the read after the layers below it were handed over.
class LayerBatch {
public:
    LayerBatch(const Header& hd, PsdLayerHandler& handler) : hd_(hd), handler_(handler) {}

    // Two sets of slots (one being decoded, one being handed over) for up to `layers` layers: as
    // many as there are threads, as far as memory allows; one set of one slot when only one fits.
    // False when not even that fits.
    bool init(int layers)
    {
        const uint64_t imageBytes = uint64_t(hd_.width) * uint64_t(hd_.height) * 4;
        int slots = std::min(2 * machinePool().threads(), std::max(layers, 1));
        slots = int(std::min<uint64_t>(uint64_t(slots), std::max<uint64_t>(1, kImagesBytes / imageBytes)));
        while (slots > 1 &&
               !machineCanGive(MemoryNeed{imageBytes * uint64_t(slots), imageBytes * uint64_t(slots)}))
            --slots;
        std::vector<std::unique_ptr<Slot>> made;
        try {
            for (int i = 0; i < slots; ++i) {
                auto slot = std::make_unique<Slot>();
                slot->row.resize(size_t(hd_.width));
                if (!slot->work.create(hd_.width, hd_.height) || !slot->dec.init()) break;
                made.push_back(std::move(slot));
            }
            const size_t first = made.size() > 1 ? made.size() / 2 : made.size();
            for (size_t i = 0; i < made.size(); ++i) sets_[i < first ? 0 : 1].push_back(std::move(made[i]));
        } catch (const std::bad_alloc&) {
        }
        return !sets_[0].empty();
    }

    PsdChannelDecoder& skipper() { return sets_[0][0]->dec; }
    Image32& slotImage(int i) { return sets_[0][size_t(i)]->work; }
    std::vector<uint8_t>& slotRow(int i) { return sets_[0][size_t(i)]->row; }
    bool full() const { return held_ == sets_[filling_].size() || heldBytes_ >= kHeldBytes; }

    // Reads the channel bytes of a pixel layer's record; a layer with more bytes than a batch may
    // hold is decoded from the source and handed over at once, after those held.
    int add(ByteSource& s, const Record& r, uint64_t infoEnd)
    {
        uint64_t total = 0;
        for (int c = 0; c < r.channelCount; ++c) total += r.channels[c].length;
        const uint64_t start = s.position();
        if (start > infoEnd || total > infoEnd - start) return PsdFormatError;
        if (total > kHeldBytes) {
            const int code = finish();
            if (code != PsdOk) return code;
            Slot& slot = *sets_[filling_][0];
            slot.record = &r;
            decode(slot, s, infoEnd);
            return handOver(filling_, 1);
        }
        Slot& slot = *sets_[filling_][held_];
        try {
            slot.bytes.resize(size_t(total));
        } catch (const std::bad_alloc&) {
            return PsdFailed;
        }
        if (!s.read(slot.bytes.data(), slot.bytes.size())) return PsdFormatError;
        slot.record = &r;
        ++held_;
        heldBytes_ += total;
        return PsdOk;
    }

    // Decodes the layers held while those decoded before are handed over.
    int cycle()
    {
        const int set = filling_;
        const size_t count = held_;
        auto decodeHeld = [this, set, count] {
            machinePool().run(int(count), [this, set](int i) {
                Slot& slot = *sets_[set][size_t(i)];
                MemorySource src(slot.bytes.data(), slot.bytes.size());
                decode(slot, src, slot.bytes.size());
                std::vector<uint8_t>().swap(slot.bytes);
            });
        };
        held_ = 0;
        heldBytes_ = 0;
        if (stopped_ != PsdOk) return stopped_;
        if (sets_[1].empty()) {  // one set: decode, then hand over
            decodeHeld();
            return handOver(set, count);
        }
        std::thread decoder;
        try {
            decoder = std::thread(decodeHeld);
        } catch (const std::system_error&) {
            decodeHeld();
        }
        const int code = handOver(1 - set, decoded_);
        if (decoder.joinable()) decoder.join();
        decoded_ = count;
        filling_ = 1 - set;
        return code;
    }

    // Decodes and hands over everything held.
    int finish()
    {
        const int code = cycle();
        if (code != PsdOk) return code;
        const size_t left = decoded_;
        decoded_ = 0;
        return handOver(1 - filling_, left);
    }

private:
    // Layer images held at most together, and channel bytes read ahead at most.
    static constexpr uint64_t kImagesBytes = uint64_t(1) << 30;
    static constexpr uint64_t kHeldBytes = uint64_t(256) << 20;

    struct Slot {
        Image32 work;
        PsdChannelDecoder dec;
        std::vector<uint8_t> row;
        std::vector<uint8_t> bytes;
        const Record* record = nullptr;
        const Record* previous = nullptr;  // the layer last decoded here, to be cleared
        int code = PsdOk;
    };

    // The channels of the slot's record from src (channel data up to infoEnd) into its image.
    void decode(Slot& slot, ByteSource& src, uint64_t infoEnd) const
    {
        // The image is cleared where it is first used (its fresh pages are touched on the
        // worker's thread), and later where the layer before left pixels.
        if (!slot.previous)
            std::memset(slot.work.pixels, 0, slot.work.pixelCount() * 4);
        else
            clearRect(slot.work, *slot.previous);
        slot.previous = slot.record;
        const Record& r = *slot.record;
        slot.code = PsdOk;
        for (int c = 0; c < r.channelCount && slot.code == PsdOk; ++c)
            slot.code = readChannel(src, slot.dec, r, r.channels[c], hd_.grey, slot.work, slot.row, infoEnd);
    }

    // Hands the first count decoded layers of a set to the handler. After the first non-zero code
    // (of a layer's data or of the handler) nothing more is handed over, and that code is the answer.
    int handOver(int set, size_t count)
    {
        for (size_t i = 0; i < count && stopped_ == PsdOk; ++i) {
            const Slot& slot = *sets_[set][i];
            stopped_ = slot.code != PsdOk ? slot.code
                                          : handler_.layer(index_++, slot.work, slot.record->name,
                                                           slot.record->opacity, slot.record->hidden);
        }
        return stopped_;
    }

    const Header& hd_;
    PsdLayerHandler& handler_;
    std::vector<std::unique_ptr<Slot>> sets_[2];
    int filling_ = 0;     // the set the layers read go into
    size_t held_ = 0;     // layers read into it
    size_t decoded_ = 0;  // layers of the other set decoded and not yet handed over
    uint64_t heldBytes_ = 0;
    int index_ = 0;
    int stopped_ = PsdOk;
};

}  // namespace

int readLayeredPsd(ByteSource& s, PsdLayerHandler& handler)
{
    Header hd;
    int code = readHeader(s, hd);
    if (code != PsdOk) return code;
    if (!skipLengthBlock(s) || !skipLengthBlock(s)) return PsdFormatError;

    uint32_t sectionLen = 0;
    if (!s.readU32be(sectionLen) || sectionLen > s.remaining()) return PsdFormatError;
    const uint64_t sectionEnd = s.position() + sectionLen;
    std::vector<Record> records;
    uint64_t infoEnd = s.position();
    if (sectionLen >= 4) {
        uint32_t infoLen;
        if (!s.readU32be(infoLen) || infoLen > sectionEnd - s.position()) return PsdFormatError;
        infoEnd = s.position() + infoLen;
        if (infoLen >= 2) {
            uint16_t raw;
            if (!s.readU16be(raw)) return PsdFormatError;
            int count = int16_t(raw) < 0 ? -int(int16_t(raw)) : int(raw);
            std::vector<uint8_t> extra;
            try {
                records.resize(size_t(count));
            } catch (...) {
                return PsdFailed;
            }
            for (Record& r : records) {
                code = readRecord(s, infoEnd, r, extra);
                if (code != PsdOk) return code;
            }
        }
    }
    // Every channel must lie inside the layer info before the document is touched.
    uint64_t channelBytes = 0;
    for (const Record& r : records)
        for (int c = 0; c < r.channelCount; ++c) channelBytes += r.channels[c].length;
    if (s.position() > infoEnd || channelBytes > infoEnd - s.position()) return PsdFormatError;
    resolveGroups(records);
    int pixelLayers = 0;
    for (const Record& r : records)
        if (r.section == 0) ++pixelLayers;

    if (pixelLayers == 0) {
        // No layers: the merged picture becomes the one layer, as when a picture is opened. A size
        // that no picture may have (none, or far beyond the largest document) is the size refusal
        // that a file with layers gets from the handler, not a format error.
        if (!pictureSizeAllowed(uint64_t(hd.width), uint64_t(hd.height))) return PsdBadSize;
        if (!s.skip(sectionEnd - s.position())) return PsdFormatError;
        Image32 merged;
        if (!decodeMerged(s, hd, merged)) return PsdFormatError;
        code = handler.begin(hd.width, hd.height, 1);
        if (code != 0) return code;
        for (size_t i = 0; i < merged.pixelCount(); ++i) {
            uint32_t p = merged.pixels[i];
            uint32_t lum = (77 * ((p >> 16) & 255) + 150 * ((p >> 8) & 255) + 29 * (p & 255)) >> 8;
            merged.pixels[i] = (p & 0xffffffu) | ((255 - lum) << 24);
        }
        return handler.layer(0, merged,
                             "\xDA\xB2\xD4"
                             "0",
                             255, false);
    }

    code = handler.begin(hd.width, hd.height, pixelLayers);
    if (code != 0) return code;
    LayerBatch batch(hd, handler);
    if (!batch.init(pixelLayers)) return PsdFailed;
    for (const Record& r : records) {
        if (r.section == 0) {
            code = batch.add(s, r, infoEnd);
        } else {
            // Group folders and end markers: their channels are passed over.
            for (int c = 0; c < r.channelCount && code == PsdOk; ++c)
                code = readChannel(s, batch.skipper(), Record{}, Channel{-2, r.channels[c].length}, hd.grey,
                                   batch.slotImage(0), batch.slotRow(0), infoEnd);
        }
        if (code == PsdOk && batch.full()) code = batch.cycle();
        if (code != PsdOk) {
            const int before = batch.finish();  // the layers read before the error still count
            return before != PsdOk ? before : code;
        }
    }
    return batch.finish();
}

int readLayeredPsd(const std::string& path, PsdLayerHandler& handler)
{
    FileSource file;
    if (!file.open(path)) return PsdFailed;
    return readLayeredPsd(file, handler);
}

bool readPsdMergedImage(ByteSource& s, Image32& out)
{
    Header hd;
    if (readHeader(s, hd) != PsdOk) return false;
    if (!skipLengthBlock(s) || !skipLengthBlock(s) || !skipLengthBlock(s)) return false;
    return decodeMerged(s, hd, out);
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
