/*
 * Exercises a list of brush-like sizes from its packed 32-bit items up to its file format. An item
 * holds a diameter, a density or both, and the editing calls keep a modified mark that save
 * consults before it writes. A successful load or save clears the mark, and a failed save keeps it
 * so that a retry still writes. Several expectations are spelled out as raw bytes, so they fix the
 * layout on disk as well as the behaviour.
 */
#include "settings/size_list.h"

#include <gtest/gtest.h>

#include "core/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(SizeList, ItemEncoding)
{
    // The diameter takes the low 16 bits (125 = 0x7D), the density the next 8 (200 = 0xC8), and
    // the top byte tells which are present: 1 for diameter, 2 for density, 3 for both. A part
    // given as -1 leaves its bits and its flag at 0.
    EXPECT_EQ(makeSizeListItem(125, 200), 0x03C8007Du);
    EXPECT_EQ(makeSizeListItem(125, -1), 0x0100007Du);
    EXPECT_EQ(makeSizeListItem(-1, 200), 0x02C80000u);
    // Zero sets no flag either, so this item carries neither part.
    EXPECT_EQ(makeSizeListItem(0, 0), 0u);
    SizeListItem both = makeSizeListItem(1000, 255);
    EXPECT_TRUE(sizeItemHasDiameter(both));
    EXPECT_TRUE(sizeItemHasDensity(both));
    EXPECT_EQ(sizeItemDiameter(both), 1000);
    EXPECT_EQ(sizeItemDensity(both), 255);
}

TEST(SizeList, Operations)
{
    SizeList l;
    EXPECT_EQ(l.capacity(), 10);
    EXPECT_FALSE(l.modified());
    ASSERT_TRUE(l.append(10, -1));
    ASSERT_TRUE(l.append(-1, 50));
    // Index 1 lies between the two items, so the density-only item moves on to index 2.
    ASSERT_TRUE(l.insert(1, 30, 90));
    EXPECT_TRUE(l.modified());
    ASSERT_EQ(l.count(), 3);
    EXPECT_EQ(l.item(0), makeSizeListItem(10, -1));
    EXPECT_EQ(l.item(1), makeSizeListItem(30, 90));
    EXPECT_EQ(l.item(2), makeSizeListItem(-1, 50));

    // A density-only item keeps its kind: only the density changes.
    ASSERT_TRUE(l.replace(2, 80, 50 + 1));
    EXPECT_EQ(l.item(2), makeSizeListItem(-1, 51));
    // The mirror case: a diameter-only item takes the 80 and drops the density 50.
    ASSERT_TRUE(l.replace(0, 80, 50));
    EXPECT_EQ(l.item(0), makeSizeListItem(80, -1));
    ASSERT_TRUE(l.replace(1, 5, 6));
    EXPECT_EQ(l.item(1), makeSizeListItem(5, 6));

    ASSERT_TRUE(l.remove(0));
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(l.item(0), makeSizeListItem(5, 6));

    // Two items are left, so index 3 is past even the end position, while replace and remove
    // accept just 0 and 1. Reading out of range gives 0 instead of failing.
    EXPECT_FALSE(l.insert(3, 1, 1));
    EXPECT_FALSE(l.insert(-1, 1, 1));
    EXPECT_FALSE(l.replace(2, 1, 1));
    EXPECT_FALSE(l.remove(2));
    EXPECT_FALSE(l.remove(-1));
    EXPECT_EQ(l.item(5), 0u);
    EXPECT_EQ(l.count(), 2);
}

TEST(SizeList, LimitAndGrowth)
{
    SizeList l;
    for (int i = 0; i < 199; ++i) {
        ASSERT_TRUE(l.append(i + 1, -1)) << i;
        // Capacity grows in steps of ten: the 10th item (i = 9) gives 19 / 10 * 10 = 10, and the
        // 11th gives 20.
        EXPECT_EQ(l.capacity(), (i + 1 + 9) / 10 * 10);
    }
    EXPECT_EQ(l.capacity(), 200);
    // The limit is 199 items, not the capacity of 200, so the spare slot stays unused.
    EXPECT_FALSE(l.append(5, 5));
    EXPECT_FALSE(l.insert(0, 5, 5));
    EXPECT_EQ(l.count(), 199);
    EXPECT_EQ(l.item(198), makeSizeListItem(199, -1));
}

TEST(SizeList, FileRoundTripAndModifiedMark)
{
    TempDir dir;
    std::string path = dir.file("slist.dat");
    SizeList l;
    l.append(125, 200);
    l.append(-1, 7);
    ASSERT_TRUE(l.save(path));
    EXPECT_FALSE(l.modified());
    // Five magic bytes, a version byte 0, a 16-bit count, then the items, with numbers low byte
    // first. The length 16 is given because the literal contains zero bytes.
    EXPECT_EQ(readBytes(path), std::string("LNTSL\0\x02\0\x7D\0\xC8\x03\0\0\x07\x02", 16));

    SizeList r;
    ASSERT_TRUE(r.load(path));
    ASSERT_EQ(r.count(), 2);
    EXPECT_EQ(r.item(0), 0x03C8007Du);
    EXPECT_EQ(r.item(1), 0x02070000u);
    EXPECT_FALSE(r.modified());

    // An unchanged list is not written, so a damaged file stays as it is.
    writeBytes(path, "damaged");
    SizeList d;
    EXPECT_FALSE(d.load(path));
    EXPECT_TRUE(d.save(path));
    EXPECT_EQ(readBytes(path), "damaged");
}

TEST(SizeList, RejectedFilesGiveAnEmptyList)
{
    TempDir dir;
    std::string path = dir.file("slist.dat");
    const std::string one = std::string("\x7D\0\xC8\x03", 4);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // 0xC7 is 199, the highest count that is accepted.
    std::string full199 = std::string("LNTSL\0\xC7\0", 8);
    for (int i = 0; i < 199; ++i) full199 += one;
    // "count 200" brings all its 800 item bytes, so the limit alone can refuse it; "short items"
    // announces two items but holds one.
    const Case cases[] = {
        {"lower-case magic", std::string("lntsl\0\x01\0", 8) + one},
        {"version 1", std::string("LNTSL\x01\x01\0", 8) + one},
        {"count 200", std::string("LNTSL\0\xC8\0", 8) + std::string(800, '\0')},
        {"count 65535", std::string("LNTSL\0\xFF\xFF", 8) + one},
        {"short items", std::string("LNTSL\0\x02\0", 8) + one},
        {"short header", std::string("LNTSL\0", 6)},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        SizeList l;
        // An item is put in first, so the checks below show that a failed load empties the list
        // and clears the mark.
        l.append(1, 1);
        EXPECT_FALSE(l.load(path)) << c.what;
        EXPECT_EQ(l.count(), 0) << c.what;
        EXPECT_FALSE(l.modified()) << c.what;
    }
    writeBytes(path, full199);
    SizeList l;
    ASSERT_TRUE(l.load(path));
    EXPECT_EQ(l.count(), 199);
    EXPECT_FALSE(l.append(1, 1));

    SizeList m;
    EXPECT_FALSE(m.load(dir.file("missing.dat")));
    EXPECT_FALSE(m.load(dir.path()));
}

TEST(SizeList, FailedSaveKeepsOldFileAndModifiedMark)
{
    TempDir dir;
    std::string path = dir.file("slist.dat");
    writeBytes(path, "old");
    SizeList l;
    for (int i = 0; i < 50; ++i) l.append(10 + i, 100);
    setAtomicWriteFaultForTesting(20);
    EXPECT_FALSE(l.save(path));
    setAtomicWriteFaultForTesting(-1);
    EXPECT_TRUE(l.modified());
    EXPECT_EQ(readBytes(path), "old");
    // One entry means the failed save left no temporary file beside the old one.
    EXPECT_EQ(entryCount(dir.path()), 1);

    ASSERT_TRUE(l.save(path));
    EXPECT_FALSE(l.modified());
    EXPECT_EQ(readBytes(path).size(), 8u + 4u * 50u);
}

}  // namespace
