/*
 * Loads and saves two brush data files, the brush list and the tip set. Both loaders check magic,
 * version and count before using the count as a size, and install the built-in data when a check
 * or read fails. The brush list is a flat block of records, while the tip texels form one zlib
 * stream, unpacked into a separate buffer and copied over once it proves complete. The modified
 * mark ties loading to saving: loadTipSet sets or clears it, and saveTipSet does nothing without
 * it.
 */
#include "settings/brush_files.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include <zlib.h>

#include "core/text_codec.h"
#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"
#include "core/atomic_file.h"
#include "settings/input_file.h"

namespace {

// Five characters with no terminator, so they are compared and copied by length. The last letter
// keeps one kind of file from loading as the other.
const char kListMagic[5] = {'L', 'N', 'T', 'B', 'L'};
const char kTipMagic[5] = {'L', 'N', 'T', 'B', 'S'};
constexpr std::size_t kZlibPiece = 8192;

// A name read from a file must end inside its field; one that does not is
// cut on a character boundary.
void terminateName(char* field, std::size_t size)
{
    if (std::memchr(field, 0, size)) return;
    // The name is copied out first because field is also the target; size may be at most 64, the
    // room in copy.
    char copy[64];
    std::memcpy(copy, field, size);
    copySjisField(field, size, std::string_view(copy, size));
}

}  // namespace

bool loadBrushList(const std::string& path, BrushList& list)
{
    InputFile in;
    unsigned char header[7];
    if (in.open(path) && in.readExact(header, sizeof header) && std::memcmp(header, kListMagic, 5) == 0 &&
        header[5] == 0 && header[6] <= kBrushCount) {
        int n = header[6];
        unsigned char data[kBrushCount * kBrushEntrySize];
        if (in.readExact(data, static_cast<std::size_t>(n) * kBrushEntrySize)) {
            for (int i = 0; i < n; ++i) {
                list.entries[i] = brushEntryFromBytes(data + i * kBrushEntrySize);
                terminateName(list.entries[i].name, kBrushNameSize);
            }
            return true;
        }
    }
    installBuiltinBrushList(list);
    return false;
}

bool saveBrushList(const std::string& path, const BrushList& list)
{
    unsigned char data[7 + kBrushCount * kBrushEntrySize];
    std::memcpy(data, kListMagic, 5);
    data[5] = 0;
    data[6] = kBrushCount;
    for (int i = 0; i < kBrushCount; ++i) brushEntryToBytes(list.entries[i], data + 7 + i * kBrushEntrySize);
    return writeFileAtomically(path, data, sizeof data);
}

namespace {

bool readTipSet(const std::string& path, TipSet& set)
{
    InputFile in;
    unsigned char header[7];
    if (!in.open(path) || !in.readExact(header, sizeof header) || std::memcmp(header, kTipMagic, 5) != 0 ||
        header[5] != 0 || header[6] > kTipCount)
        return false;
    const int n = header[6];
    char names[kTipCount][kTipNameSize];
    if (!in.readExact(names, static_cast<std::size_t>(n) * kTipNameSize)) return false;
    unsigned char sizeBytes[4];
    if (!in.readExact(sizeBytes, 4)) return false;
    // Least significant byte first: 10 27 00 00 in hex gives 0x2710, or 10000. Widening before the
    // shift keeps the top byte out of an int's sign bit.
    std::uint32_t remaining =
        static_cast<std::uint32_t>(sizeBytes[0]) | (static_cast<std::uint32_t>(sizeBytes[1]) << 8) |
        (static_cast<std::uint32_t>(sizeBytes[2]) << 16) | (static_cast<std::uint32_t>(sizeBytes[3]) << 24);

    const std::size_t total = static_cast<std::size_t>(n) * kTipTexels;
    std::unique_ptr<unsigned char[]> texels(new (std::nothrow) unsigned char[total > 0 ? total : 1]);
    if (!texels) return false;

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return false;
    unsigned char piece[kZlibPiece];
    zs.next_out = texels.get();
    // The output room is exactly the expected texel count, so inflate cannot write past the
    // buffer, whatever the stream holds.
    zs.avail_out = static_cast<uInt>(total);
    bool ended = false;
    for (;;) {
        if (zs.avail_in == 0) {
            if (remaining == 0) break;  // the stream was cut short
            // Never asks for more than is left of the stated length: for 10000 bytes, 8192 and
            // then 1808 if the first read is filled.
            std::size_t want = remaining < kZlibPiece ? remaining : kZlibPiece;
            std::size_t got = in.read(piece, want);
            if (got == 0) break;
            remaining -= static_cast<std::uint32_t>(got);
            zs.next_in = piece;
            zs.avail_in = static_cast<uInt>(got);
        }
        int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            ended = true;
            break;
        }
        if (rc != Z_OK) break;  // damaged data, or more texels than the tips hold
    }
    std::size_t produced = total - zs.avail_out;
    inflateEnd(&zs);
    // Both tests are needed: a stream can end with too few texels, or fill the buffer without
    // reaching its end.
    if (!ended || produced != total) return false;

    for (int i = 0; i < n; ++i) {
        std::memcpy(set.tips[i].name, names[i], kTipNameSize);
        terminateName(set.tips[i].name, kTipNameSize);
        std::memcpy(set.tips[i].texels, texels.get() + static_cast<std::size_t>(i) * kTipTexels, kTipTexels);
    }
    return true;
}

}  // namespace

bool loadTipSet(const std::string& path, TipSet& set)
{
    if (readTipSet(path, set)) {
        set.modified = false;
        return true;
    }
    installBuiltinTipSet(set);
    // Marks the built-in set as unsaved, so the next saveTipSet writes it out.
    set.modified = true;
    return false;
}

bool saveTipSet(const std::string& path, TipSet& set)
{
    if (!set.modified) return true;
    AtomicFileWriter out;
    if (!out.open(path)) return false;
    unsigned char header[7];
    std::memcpy(header, kTipMagic, 5);
    header[5] = 0;
    header[6] = kTipCount;
    out.write(header, sizeof header);
    for (int i = 0; i < kTipCount; ++i) out.write(set.tips[i].name, kTipNameSize);
    // The compressed length is known only after deflating, so its four bytes, at offset 263 after
    // the 7-byte header and 16 names of 16 bytes, hold zeros until writeAt fills them in.
    const std::uint64_t sizeOffset = out.size();
    const unsigned char placeholder[4] = {0, 0, 0, 0};
    out.write(placeholder, 4);

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit(&zs, 6) != Z_OK) return false;
    unsigned char piece[kZlibPiece];
    std::uint64_t compressed = 0;
    bool good = true;
    for (int i = 0; i < kTipCount && good; ++i) {
        zs.next_in = set.tips[i].texels;
        zs.avail_in = kTipTexels;
        // Finishing only with the last tip makes all 16 one stream, as readTipSet expects.
        const int flush = i == kTipCount - 1 ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        do {
            zs.next_out = piece;
            zs.avail_out = sizeof piece;
            // A full piece may mean that more output is waiting, so the loop calls again; the last
            // tip goes on until Z_STREAM_END.
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) {
                good = false;
                break;
            }
            std::size_t have = sizeof piece - zs.avail_out;
            compressed += have;
            if (!out.write(piece, have)) {
                good = false;
                break;
            }
        } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }
    deflateEnd(&zs);
    // The limit is what the four length bytes can hold. Returning here leaves the modified mark
    // set, so a later call tries again.
    if (!good || compressed > 0xFFFFFFFFu) return false;
    const std::uint32_t c = static_cast<std::uint32_t>(compressed);
    const unsigned char sizeBytes[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                                        static_cast<unsigned char>(c >> 16),
                                        static_cast<unsigned char>(c >> 24)};
    out.writeAt(sizeOffset, sizeBytes, 4);
    if (!out.commit()) return false;
    set.modified = false;
    return true;
}
