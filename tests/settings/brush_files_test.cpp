/*
 * Checks the two binary brush files, blist.dat with the brush list and bstyle.dat with the tip
 * shapes. Helpers assemble file images by hand, so that single bytes of the header, count, names
 * or compressed stream can be made wrong. Loading either accepts a file, replacing just as many
 * entries as it declares, or returns false and installs the built-in data. The tip set also
 * carries a modified mark, which decides whether saving writes at all; loading, saving and failed
 * saves must each leave it right.
 */
#include "settings/brush_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <zlib.h>

#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"
#include "core/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Names are kept in the files as Shift_JIS bytes, hence the escapes in place of ordinary text.
const char kPen[] = "\x83\x79\x83\x93";                     // ペン
const char kEraser[] = "\x8F\xC1\x82\xB5\x83\x53\x83\x80";  // 消しゴム

// The explicit length 6 is needed because the version byte is zero and would otherwise end the
// string. With the count byte the header is 7 bytes long.
std::string listHeader(int count)
{
    return std::string("LNTBL\0", 6) + static_cast<char>(count);
}

// Goes through the program's own serialiser, so the tests do not depend on how the compiler lays
// out the struct.
std::string entryBytes(const BrushEntry& e)
{
    uint8_t b[kBrushEntrySize];
    brushEntryToBytes(e, b);
    return std::string(reinterpret_cast<const char*>(b), kBrushEntrySize);
}

// Starts from a built-in entry so that the fields not set here hold valid values.
BrushEntry sampleEntry(const char* name, int size)
{
    BrushEntry e = builtinBrushEntry(0);
    setBrushName(e, name);
    e.size = static_cast<uint16_t>(size);
    return e;
}

TEST(BrushListFile, MissingFileGivesBuiltInListAndSaveWrites903Bytes)
{
    TempDir dir;
    // Starts zeroed, so the names checked below can only come from the loader.
    BrushList list{};
    EXPECT_FALSE(loadBrushList(dir.file("blist.dat"), list));
    EXPECT_STREQ(list.entries[0].name, kPen);
    EXPECT_STREQ(list.entries[1].name, kEraser);
    for (int i = 2; i < kBrushCount; ++i) EXPECT_STREQ(list.entries[i].name, "---") << i;

    ASSERT_TRUE(saveBrushList(dir.file("blist.dat"), list));
    std::string bytes = readBytes(dir.file("blist.dat"));
    // 7 header bytes + 32 entries of 28 bytes = 903.
    ASSERT_EQ(bytes.size(), 903u);
    EXPECT_EQ(bytes.substr(0, 7), listHeader(32));
    EXPECT_EQ(bytes.substr(7, 28), entryBytes(list.entries[0]));

    BrushList back{};
    ASSERT_TRUE(loadBrushList(dir.file("blist.dat"), back));
    EXPECT_EQ(std::memcmp(&back, &list, sizeof list), 0);
}

TEST(BrushListFile, PartialCountReplacesOnlyThoseEntries)
{
    TempDir dir;
    BrushList list{};
    installBuiltinBrushList(list);
    // The header declares two entries, so entries from index 2 on must keep what was installed
    // before the load. The loader therefore works on top of the caller's list and does not clear
    // it.
    writeBytes(dir.file("blist.dat"),
               listHeader(2) + entryBytes(sampleEntry("A", 11)) + entryBytes(sampleEntry("B", 22)));
    ASSERT_TRUE(loadBrushList(dir.file("blist.dat"), list));
    EXPECT_STREQ(list.entries[0].name, "A");
    EXPECT_EQ(list.entries[1].size, 22);
    EXPECT_STREQ(list.entries[2].name, "---");

    BrushList zero{};
    // A count of zero is a valid file and not an error, so there is no fallback to the built-in
    // list either.
    writeBytes(dir.file("blist.dat"), listHeader(0));
    ASSERT_TRUE(loadBrushList(dir.file("blist.dat"), zero));
    EXPECT_EQ(zero.entries[0].size, 0);  // nothing read, nothing installed
}

TEST(BrushListFile, RejectedFilesInstallTheBuiltInList)
{
    TempDir dir;
    std::string one = entryBytes(sampleEntry("X", 33));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case breaks one thing. The count of 33 comes with a body of full length, so it can be
    // refused only for exceeding 32 entries, not for missing data.
    const Case cases[] = {
        {"count 33", listHeader(33) + std::string(33 * 28, '\0')},
        {"lower-case magic", std::string("lntbl\0\x01", 7) + one},
        {"version 1", std::string("LNTBL\x01\x01", 7) + one},
        {"short entries", listHeader(2) + one},
        {"short header", std::string("LNTB")},
        {"garbage", std::string(500, '\xEE')},
    };
    for (const Case& c : cases) {
        writeBytes(dir.file("blist.dat"), c.bytes);
        BrushList list{};
        EXPECT_FALSE(loadBrushList(dir.file("blist.dat"), list)) << c.what;
        EXPECT_STREQ(list.entries[0].name, kPen) << c.what;
        // The samples carry size 33, so 80 shows that nothing from a refused file stays in the
        // list, even where the first entry was complete.
        EXPECT_EQ(list.entries[0].size, 80) << c.what;
    }
    // The path of a folder takes the same fallback as a damaged file.
    BrushList list{};
    EXPECT_FALSE(loadBrushList(dir.path(), list));
    EXPECT_STREQ(list.entries[1].name, kEraser);
}

TEST(BrushListFile, UnterminatedNameIsCutOnCharacterBoundary)
{
    TempDir dir;
    BrushEntry e = sampleEntry("A", 50);
    // "A" then seven double-byte characters: 15 bytes, and a lead byte in byte 15.
    const char name[16] = {'A',    '\x83', '\x79', '\x83', '\x79', '\x83', '\x79', '\x83',
                           '\x79', '\x83', '\x79', '\x83', '\x79', '\x83', '\x79', '\x83'};
    // Copies raw bytes to fill the whole field, leaving no room for a terminating zero.
    std::memcpy(e.name, name, 16);
    writeBytes(dir.file("blist.dat"), listHeader(1) + entryBytes(e));
    BrushList list{};
    ASSERT_TRUE(loadBrushList(dir.file("blist.dat"), list));
    // Byte 15 has to become the terminator, and the lead byte stored there goes with it: 1 + 7 * 2
    // = 15 bytes remain.
    EXPECT_EQ(std::strlen(list.entries[0].name), 15u);
    EXPECT_EQ(std::memcmp(list.entries[0].name, name, 15), 0);
    EXPECT_EQ(list.entries[0].size, 50);

    // 14 letters and one double-byte character fill all 16 bytes. Overwriting just the last byte
    // with the terminator would leave half a character, so the cut falls back to 14.
    std::memcpy(e.name, "ABCDEFGHIJKLMN\x83\x79", 16);  // the last character does not fit
    writeBytes(dir.file("blist.dat"), listHeader(1) + entryBytes(e));
    ASSERT_TRUE(loadBrushList(dir.file("blist.dat"), list));
    EXPECT_STREQ(list.entries[0].name, "ABCDEFGHIJKLMN");
}

// A bstyle.dat for `count` tips with a given texel stream.
std::string tipFile(int count, const std::string& stream, long long declaredSize = -1)
{
    // Layout: 7 header bytes, 16 bytes per name, the stream size in 4 little-endian bytes, then
    // the stream. A declaredSize of -1 stores the true size; other values let a test lie about it.
    std::string s = std::string("LNTBS\0", 6) + static_cast<char>(count);
    for (int i = 0; i < count; ++i) {
        // Zero-filled, so the bytes after the short name are defined in the file.
        char name[16] = {};
        std::snprintf(name, sizeof name, "tip%d", i);
        s.append(name, 16);
    }
    uint32_t c =
        declaredSize < 0 ? static_cast<uint32_t>(stream.size()) : static_cast<uint32_t>(declaredSize);
    for (int i = 0; i < 4; ++i) s += static_cast<char>((c >> (8 * i)) & 0xFF);
    return s + stream;
}

std::string deflateBytes(const std::string& raw)
{
    // compressBound gives the worst case. compress2 then sets size to the length really used, and
    // the buffer is cut to it. Empty input still yields a valid, non-empty stream.
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              raw.size(), 6);
    out.resize(size);
    return out;
}

TEST(TipSetFile, MissingFileInstallsBuiltInAndIsWrittenOnce)
{
    TempDir dir;
    std::string path = dir.file("bstyle.dat");
    TipSet set{};
    EXPECT_FALSE(loadTipSet(path, set));
    // Built-in data has not been stored yet, so it counts as modified and the next save creates
    // the file.
    EXPECT_TRUE(set.modified);
    // Index 5050 is the middle of the tip, with 100 texels to a row: opaque there and empty in the
    // corner at index 0.
    EXPECT_EQ(set.tips[0].texels[50 * 100 + 50], 255);
    EXPECT_EQ(set.tips[0].texels[0], 0);
    EXPECT_STREQ(set.tips[3].name, "------");

    ASSERT_TRUE(saveTipSet(path, set));
    EXPECT_FALSE(set.modified);
    std::string bytes = readBytes(path);
    ASSERT_GT(bytes.size(), 7u + 256u + 4u);
    EXPECT_EQ(bytes.substr(0, 7), std::string("LNTBS\0\x10", 7));
    uint32_t c = 0;
    // The size field follows the header and 16 names of 16 bytes: 7 + 256 = 263. The stream starts
    // at 267 and must fill the rest of the file exactly.
    std::memcpy(&c, bytes.data() + 263, 4);
    EXPECT_EQ(c, bytes.size() - 267);

    TipSet back{};
    ASSERT_TRUE(loadTipSet(path, back));
    EXPECT_FALSE(back.modified);
    for (int i = 0; i < kTipCount; ++i) {
        EXPECT_EQ(std::memcmp(back.tips[i].name, set.tips[i].name, kTipNameSize), 0) << i;
        EXPECT_EQ(std::memcmp(back.tips[i].texels, set.tips[i].texels, kTipTexels), 0) << i;
    }

    // Unchanged set: not rewritten.
    writeBytes(path, "keep");
    EXPECT_TRUE(saveTipSet(path, back));
    EXPECT_EQ(readBytes(path), "keep");
}

TEST(TipSetFile, PartialCountKeepsOtherTips)
{
    TempDir dir;
    std::string path = dir.file("bstyle.dat");
    TipSet set{};
    installBuiltinTipSet(set);
    std::string texels(2 * kTipTexels, '\x11');
    writeBytes(path, tipFile(2, deflateBytes(texels)) + "trailing bytes are ignored");
    ASSERT_TRUE(loadTipSet(path, set));
    // Cleared even though tips from index 2 on did not come from the file.
    EXPECT_FALSE(set.modified);
    EXPECT_STREQ(set.tips[1].name, "tip1");
    EXPECT_EQ(set.tips[1].texels[9999], 0x11);
    EXPECT_STREQ(set.tips[2].name, "\x83\x75\x83\x89\x83\x56");  // ブラシ, untouched

    // No tips at all: an empty stream, and every tip stays as it was.
    writeBytes(path, tipFile(0, deflateBytes("")));
    set.modified = true;
    ASSERT_TRUE(loadTipSet(path, set));
    EXPECT_FALSE(set.modified);
    EXPECT_STREQ(set.tips[1].name, "tip1");
}

TEST(TipSetFile, RejectedFilesInstallTheBuiltInSet)
{
    TempDir dir;
    std::string path = dir.file("bstyle.dat");
    const std::string good = deflateBytes(std::string(kTipTexels, '\x22'));
    std::string damaged = good;
    // Two neighbouring bytes in the middle are flipped, which leaves the length right and the
    // content wrong.
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() / 2 + 1] ^= 0x33;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The stream must unpack to exactly count * kTipTexels bytes, so one texel too few or too many
    // is refused. A declared size of 0xFFFFFFFF with 20 bytes behind it must fail without being
    // taken as the amount of data present.
    const Case cases[] = {
        {"count 17", tipFile(17, deflateBytes(std::string(17 * kTipTexels, 'a')))},
        {"lower-case magic", "lntbs" + tipFile(1, good).substr(5)},
        {"version 1", "LNTBS\x01" + tipFile(1, good).substr(6)},
        {"damaged stream", tipFile(1, damaged)},
        {"stream cut short", tipFile(1, good.substr(0, good.size() - 10))},
        {"declared size too small", tipFile(1, good, static_cast<long long>(good.size()) - 10)},
        {"declared size far too large", tipFile(1, good.substr(0, 20), 0xFFFFFFFFLL)},
        {"stream with too few texels", tipFile(1, deflateBytes(std::string(kTipTexels - 1, 'a')))},
        {"stream with too many texels", tipFile(1, deflateBytes(std::string(kTipTexels + 1, 'a')))},
        {"no stream", tipFile(1, "")},
        {"names cut", std::string("LNTBS\0\x02", 7) + "abc"},
        {"garbage", std::string(3000, '\x9C')},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        TipSet set{};
        EXPECT_FALSE(loadTipSet(path, set)) << c.what;
        // The mark means that the next save replaces the refused file with the built-in set.
        EXPECT_TRUE(set.modified) << c.what;
        EXPECT_EQ(set.tips[0].texels[50 * 100 + 50], 255) << c.what;
        EXPECT_STREQ(set.tips[15].name, "------") << c.what;
    }
    // The declared size is an upper bound: if it reaches past the end of the file, the load still
    // succeeds as long as the stream itself is complete.
    writeBytes(path, tipFile(1, good, static_cast<long long>(good.size()) + 1000));  // larger C is fine
    TipSet set{};
    EXPECT_TRUE(loadTipSet(path, set));
    EXPECT_EQ(set.tips[0].texels[0], 0x22);
}

TEST(BrushDataFiles, FailedSaveKeepsOldFileAndModifiedMark)
{
    TempDir dir;
    std::string tips = dir.file("bstyle.dat");
    std::string brushes = dir.file("blist.dat");
    writeBytes(tips, "old tips");
    writeBytes(brushes, "old list");
    TipSet set{};
    installBuiltinTipSet(set);
    BrushList list{};
    installBuiltinBrushList(list);
    // In bstyle.dat the names span bytes 7 to 262 and the stream starts at 267, so the three
    // limits stop in different parts. For blist.dat, 903 bytes long, both later limits fall among
    // the entries.
    for (long long limit : {0LL, 100LL, 300LL}) {  // in the header, the names, the texel stream
        setAtomicWriteFaultForTesting(limit);
        EXPECT_FALSE(saveTipSet(tips, set)) << limit;
        EXPECT_FALSE(saveBrushList(brushes, list)) << limit;
        setAtomicWriteFaultForTesting(-1);
        EXPECT_TRUE(set.modified) << limit;  // still to be written
        EXPECT_EQ(readBytes(tips), "old tips") << limit;
        EXPECT_EQ(readBytes(brushes), "old list") << limit;
    }
    // Still just the two old files, so no partly written file is left over after six failed saves.
    EXPECT_EQ(entryCount(dir.path()), 2);

    // A directory where the file should be: nothing is read or written.
    std::filesystem::remove(tips);
    // The save has to fail here as well, and the set stays marked so that its content is not taken
    // as stored.
    std::filesystem::create_directory(tips);
    TipSet fromDir{};
    EXPECT_FALSE(loadTipSet(tips, fromDir));
    EXPECT_TRUE(fromDir.modified);
    EXPECT_EQ(fromDir.tips[0].texels[50 * 100 + 50], 255);
    EXPECT_FALSE(saveTipSet(tips, fromDir));
    EXPECT_TRUE(fromDir.modified);
    EXPECT_TRUE(std::filesystem::is_directory(tips));
}

}  // namespace
