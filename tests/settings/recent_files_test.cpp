/*
 * Pins down the recent-file list at two levels: the in-memory list, where a path comes to the
 * front, and the ini file that keeps it between runs. The file tests call addRecentFile, which
 * keeps the paths stored by earlier calls, and then compare raw bytes or read entries back by
 * index. Each file test has its own TempDir. The write-failure test switches on a fault in the
 * atomic writer and switches it off again before going on.
 */
#include "settings/recent_files.h"

#include <gtest/gtest.h>

#include "core/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Slots fill from index 0, so the caller passes no more paths than the list has entries.
RecentFileList listOf(std::initializer_list<const char*> paths)
{
    RecentFileList l;
    int i = 0;
    for (const char* p : paths) l.entries[i++] = p;
    return l;
}

// Compares just the leading entries that are named; later slots are not looked at.
void expectList(const RecentFileList& l, std::initializer_list<const char*> paths)
{
    int i = 0;
    for (const char* p : paths) {
        EXPECT_EQ(l.entries[i], p) << i;
        ++i;
    }
}

TEST(RecentFiles, AddRules)
{
    RecentFileList l = listOf({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    // "d" stands at index 3, so a, b and c move down one place while e to j stay put.
    ASSERT_TRUE(addToRecentList(l, "d"));
    expectList(l, {"d", "a", "b", "c", "e", "f", "g", "h", "i", "j"});

    ASSERT_TRUE(addToRecentList(l, "new"));  // an eleventh path drops the oldest
    expectList(l, {"new", "d", "a", "b", "c", "e", "f", "g", "h", "i"});

    ASSERT_TRUE(addToRecentList(l, "i"));  // the last entry itself
    expectList(l, {"i", "new", "d", "a", "b", "c", "e", "f", "g", "h"});

    ASSERT_TRUE(addToRecentList(l, "I"));  // file names are case-sensitive here
    expectList(l, {"I", "i", "new", "d", "a", "b", "c", "e", "f", "g"});

    RecentFileList before = l;
    EXPECT_FALSE(addToRecentList(l, ""));
    EXPECT_FALSE(addToRecentList(l, "/tmp/a\nb"));
    for (int i = 0; i < kRecentFileCount; ++i) EXPECT_EQ(l.entries[i], before.entries[i]);
}

TEST(RecentFiles, VisibleEntriesStopAtFirstEmpty)
{
    RecentFileList l = listOf({"a", "b", "", "d", "e"});
    EXPECT_EQ(l.visibleCount(), 2);
    EXPECT_EQ(RecentFileList().visibleCount(), 0);
}

TEST(RecentFiles, FileRoundTrip)
{
    TempDir dir;
    std::string ini = dir.file("recent.ini");
    // The file does not exist yet, and that reads as an empty entry.
    EXPECT_EQ(recentFileEntry(ini, 0), "");
    ASSERT_TRUE(addRecentFile(ini, "/home/u/一.lnt"));
    ASSERT_TRUE(addRecentFile(ini, "/home/u/two words.png"));
    EXPECT_EQ(readBytes(ini),
              "[File]\r\n0=/home/u/two words.png\r\n1=/home/u/一.lnt\r\n2=\r\n3=\r\n4=\r\n"
              "5=\r\n6=\r\n7=\r\n8=\r\n9=\r\n");
    EXPECT_EQ(recentFileEntry(ini, 1), "/home/u/一.lnt");
    EXPECT_EQ(recentFileEntry(ini, 10), "");
    EXPECT_EQ(recentFileEntry(ini, -1), "");

    // A hand-edited file with a missing key and junk lines.
    writeBytes(ini, "junk\r\n[File]\r\n1=/b\r\n0=/a\r\n3=/d\r\n");
    // Keys are matched by number, not by order in the file; the absent key 2 leaves its slot
    // empty.
    RecentFileList l = loadRecentFiles(ini);
    expectList(l, {"/a", "/b", "", "/d"});
}

TEST(RecentFiles, FailedWriteChangesNothing)
{
    TempDir dir;
    std::string ini = dir.file("recent.ini");
    ASSERT_TRUE(addRecentFile(ini, "/first"));
    std::string before = readBytes(ini);
    setAtomicWriteFaultForTesting(5);
    EXPECT_FALSE(addRecentFile(ini, "/second"));
    // The fault is off again here, so the failure below comes from the absent parent folder alone.
    setAtomicWriteFaultForTesting(-1);
    EXPECT_EQ(readBytes(ini), before);
    EXPECT_FALSE(addRecentFile(dir.file("missing/recent.ini"), "/x"));

    // A directory in place of recent.ini reads as an empty list and is left alone.
    std::string folder = dir.file("folder.ini");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(recentFileEntry(folder, 0), "");
    EXPECT_FALSE(addRecentFile(folder, "/y"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
