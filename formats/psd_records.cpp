/*
 * Reads the front of a layered document strictly in file order and refuses malformed data before a
 * pixel is decoded. The functions share nothing but the position of the byte source, so the header
 * comes first, then the length-prefixed blocks, then the layer info. The layer info reader takes
 * one record after another, picks name and group marker out of each record's extra data, and
 * compares the summed channel lengths with the room left. The groups are folded into the layers
 * last, and the source is then left right behind the last record, where the channel data begins.
 */
#include "formats/psd_records.h"

#include <cstring>
#include <vector>

#include "core/text_codec.h"
#include "formats/byte_source.h"
#include "formats/psd_reader.h"

namespace {

bool readI32(ByteSource& s, int32_t& v)
{
    // Read as unsigned and cast, so 0xFFFFFFF6 becomes -10: a layer may begin above or left of the
    // canvas.
    uint32_t u;
    if (!s.readU32be(u)) return false;
    v = int32_t(u);
    return true;
}

constexpr uint16_t kModeGrey = 1;
constexpr uint16_t kModeRgb = 3;

// Bytes per sample of a depth in bits, or 0 for a depth that is not read.
int sampleBytesOf(uint16_t depth)
{
    // The 0 serves as the refusal: readPsdHeader turns it into PsdNotRgb8.
    return depth == 8 ? 1 : depth == 16 ? 2 : depth == 32 ? 4 : 0;
}

}  // namespace

bool psdSkipBlock(ByteSource& s)
{
    uint32_t len;
    return s.readU32be(len) && s.skip(len);
}

int readPsdHeader(ByteSource& s, PsdHeader& h)
{
    uint8_t sig[4];
    uint16_t version, channels, depth, mode;
    uint32_t height, width;
    if (!s.read(sig, 4) || std::memcmp(sig, "8BPS", 4) != 0) return PsdFormatError;
    if (!s.readU16be(version) || version != 1) return PsdFormatError;
    // Six reserved bytes come first, and the height stands before the width.
    if (!s.skip(6) || !s.readU16be(channels) || !s.readU32be(height) || !s.readU32be(width) ||
        !s.readU16be(depth) || !s.readU16be(mode))
        return PsdFormatError;
    h.sampleBytes = sampleBytesOf(depth);
    if (h.sampleBytes == 0 || (mode != kModeRgb && mode != kModeGrey)) return PsdNotRgb8;
    h.grey = mode == kModeGrey;
    // Sizes beyond any real document are passed on clamped, so the handler refuses them.
    h.width = width > 0x7fffffffu ? 0x7fffffff : int32_t(width);
    // Unclamped, a height of 0x80000000 would turn negative in the cast.
    h.height = height > 0x7fffffffu ? 0x7fffffff : int32_t(height);
    h.channels = channels;
    return PsdOk;
}

namespace {

bool isSignature(const uint8_t* p)
{
    return std::memcmp(p, "8BIM", 4) == 0 || std::memcmp(p, "8B64", 4) == 0;
}

uint32_t load32(const uint8_t* p)
{
    // The bytes are widened to unsigned before shifting, as a plain byte promotes to int and a
    // shift by 24 could reach its sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The extra data of a layer record: mask and blending ranges (skipped), the Pascal name, then the
// tagged blocks, of which the Unicode name and the group marker are used.
void parseExtra(const uint8_t* p, size_t n, PsdRecord& r)
{
    // Damage in here is no error: parsing stops and the record keeps what was found so far. The
    // caller has already read the whole block, so the next record is found regardless. off never
    // passes n, which keeps n - off from wrapping.
    size_t off = 0;
    for (int i = 0; i < 2; ++i) {
        if (n - off < 4) return;
        uint32_t len = load32(p + off);
        off += 4;
        // Compared with the rest instead of adding to off, so a huge length cannot overflow the
        // sum.
        if (len > n - off) return;
        off += len;
    }
    if (off >= n) return;
    size_t nameLen = p[off];
    size_t taken = nameLen > 127 ? 127 : nameLen;
    if (taken > n - off - 1) taken = n - off - 1;
    r.name.assign(reinterpret_cast<const char*>(p + off + 1), taken);
    // Length byte and name together fill a multiple of 4: a name of 5 bytes takes (1 + 5 + 3) & ~3
    // = 8. The stored length counts here, not the shortened one, or the tagged blocks would be
    // looked for in the wrong place.
    size_t padded = (1 + nameLen + 3) & ~size_t(3);
    if (padded > n - off) return;
    off += padded;
    std::string unicodeName;
    bool haveUnicode = false;
    // A tagged block starts with 12 bytes: signature, key and length, four each.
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
            // The count is held to what the block can contain: a length of 10 has room for (10 -
            // 4) / 2 = 3 units, whatever the count says.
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
            // Any other type leaves the section as it is, which is 0, an ordinary layer, unless an
            // earlier block set it.
            if (type >= 1 && type <= 3) r.section = int(type);
        }
        off += len;
    }
    if (haveUnicode) r.name = unicodeName;
}

int readRecord(ByteSource& s, uint64_t infoEnd, PsdRecord& r, std::vector<uint8_t>& extra)
{
    uint16_t channels;
    if (!readI32(s, r.top) || !readI32(s, r.left) || !readI32(s, r.bottom) || !readI32(s, r.right) ||
        !s.readU16be(channels))
        return PsdFormatError;
    // The record has a fixed array of channels; a larger count would make the loop below write
    // past its end.
    if (channels > kPsdMaxLayerChannels) return PsdFormatError;
    // Upside down, or larger than any document the format family knows.
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    // The differences are taken in 64 bits because two 32-bit edges can lie further apart than an
    // int32_t holds. Equal edges pass: an empty layer is valid.
    if (w < 0 || h < 0 || w > kPsdMaxLayerSide || h > kPsdMaxLayerSide) return PsdFormatError;
    r.channelCount = channels;
    for (int i = 0; i < channels; ++i) {
        uint16_t id;
        if (!s.readU16be(id) || !s.readU32be(r.channels[i].length)) return PsdFormatError;
        // Signed, so that 0xFFFF becomes -1, the id of the transparency channel.
        r.channels[i].id = int16_t(id);
    }
    uint8_t sig[4], key[4], bytes[4];
    uint32_t extraLen;
    if (!s.read(sig, 4) || std::memcmp(sig, "8BIM", 4) != 0) return PsdFormatError;
    if (!s.read(key, 4) || !s.read(bytes, 4) || !s.readU32be(extraLen)) return PsdFormatError;
    // Of these four bytes the first is the opacity and the third the flags; the other two are not
    // used.
    r.opacity = bytes[0];
    r.flags = bytes[2];
    // The position is tested first, since the unsigned subtraction would wrap behind infoEnd. The
    // test also bounds the allocation below by the size of the layer info.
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

// Layer record flags bit: the layer (or group) is hidden.
constexpr uint8_t kPsdLayerHidden = 0x02;
constexpr int kFullOpacity = 255;

// Visibility and opacity through the groups: records run bottom to top, a group's folder record lies
// above its members and its end marker below them.
void resolveGroups(std::vector<PsdRecord>& records)
{
    struct Group {
        bool hidden;
        int opacity;
    };
    std::vector<Group> stack;
    // Going from the last record to the first meets a folder before its members, so its state is
    // on the stack when they are reached.
    for (size_t i = records.size(); i-- > 0;) {
        PsdRecord& r = records[i];
        // Outside every group the parent is visible and fully opaque.
        const Group parent = stack.empty() ? Group{false, kFullOpacity} : stack.back();
        const bool own = (r.flags & kPsdLayerHidden) != 0;
        if (r.section == 1 || r.section == 2) {
            // The pushed state already includes the outer groups, so looking at the top of the
            // stack is enough. Products are rounded: 128 inside 128 gives (16384 + 127) / 255 =
            // 64.
            stack.push_back(
                {parent.hidden || own, (parent.opacity * r.opacity + kFullOpacity / 2) / kFullOpacity});
        } else if (r.section == 3) {
            // An end marker without a folder is ignored.
            if (!stack.empty()) stack.pop_back();
        } else {
            r.hidden = own || parent.hidden;
            r.opacity = uint8_t((parent.opacity * r.opacity + kFullOpacity / 2) / kFullOpacity);
        }
    }
}

}  // namespace

uint64_t PsdRecord::channelBytes() const
{
    // Summed in 64 bits, as the 32-bit lengths of a few channels can together exceed 32 bits.
    uint64_t total = 0;
    for (int c = 0; c < channelCount; ++c) total += channels[c].length;
    return total;
}

int readPsdLayerInfo(ByteSource& s, PsdLayerInfo& info)
{
    uint32_t sectionLen = 0;
    if (!s.readU32be(sectionLen) || sectionLen > s.remaining()) return PsdFormatError;
    info.sectionEnd = s.position() + sectionLen;
    // A section too short for an inner length keeps this value: no records, and no channel data.
    info.infoEnd = s.position();
    if (sectionLen >= 4) {
        uint32_t infoLen;
        if (!s.readU32be(infoLen) || infoLen > info.sectionEnd - s.position()) return PsdFormatError;
        info.infoEnd = s.position() + infoLen;
        if (infoLen >= 2) {
            uint16_t raw;
            if (!s.readU16be(raw)) return PsdFormatError;
            // The sign is dropped and the magnitude is the number of records: 0xFFFD is -3 and
            // means three.
            const int count = int16_t(raw) < 0 ? -int(int16_t(raw)) : int(raw);
            std::vector<uint8_t> extra;
            try {
                info.records.resize(size_t(count));
            } catch (...) {
                return PsdFailed;
            }
            for (PsdRecord& r : info.records) {
                const int code = readRecord(s, info.infoEnd, r, extra);
                if (code != PsdOk) return code;
            }
        }
    }
    // Every channel must lie inside the layer info before the document is touched.
    uint64_t channelBytes = 0;
    for (const PsdRecord& r : info.records) channelBytes += r.channelBytes();
    // The channel data starts at the current position, so the summed lengths must fit between here
    // and infoEnd.
    if (s.position() > info.infoEnd || channelBytes > info.infoEnd - s.position()) return PsdFormatError;
    // To be run once per set of records: it overwrites each layer's own opacity with the product,
    // and a second pass would multiply the groups in again.
    resolveGroups(info.records);
    info.pixelLayers = 0;
    for (const PsdRecord& r : info.records)
        if (r.isPixelLayer()) ++info.pixelLayers;
    return PsdOk;
}
