// Allocation failure: every public operation either succeeds or reports
// failure; no exception escapes, and a failed change leaves things as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"
#include "settings/app_settings.h"
#include "settings/brush_files.h"
#include "settings/ini_file.h"
#include "settings/recent_files.h"
#include "settings/size_list.h"
#include "tests/support/temp_dir.h"

#include "tests/support/failing_allocator.h"

namespace {

// Runs `op` with the n-th allocation failing, for n = 0, 1, ... until `op`
// completes with every allocation granted. `op` returns whether it succeeded.
template <typename Op, typename Check, typename Prepare>
void sweep(const char* what, Op op, Check checkAfterFailure, Prepare prepare)
{
    // If the operation allocates three times, n = 0, 1 and 2 each refuse one request. At n = 3 all
    // are granted but the counter ends at 0, which looks the same as a refusal, so the sweep
    // finishes at n = 4 with 1 left. The upper bound stops an operation that never gets through.
    for (long n = 0; n < 10000; ++n) {
        bool ok = false;
        bool threw = false;
        // Runs before the limit is armed, so its own allocations are neither counted nor refused.
        prepare();
        gAllocationsLeft = n;
        try {
            ok = op();
        } catch (...) {
            // Only noted here, because building a failure message allocates and the limit is still
            // in force.
            threw = true;
        }
        bool exhausted = gAllocationsLeft == 0;
        // Lifts the limit before the assertions and checkAfterFailure, which need memory
        // themselves; the counter has to be read first.
        gAllocationsLeft = -1;
        ASSERT_FALSE(threw) << what << ": exception with allocation " << n << " failing";
        // A round may succeed despite a refusal, and then there is no unchanged state to check.
        if (!ok) checkAfterFailure();
        if (!exhausted) {
            EXPECT_TRUE(ok) << what;
            return;  // no allocation was refused: done
        }
    }
    ADD_FAILURE() << what << ": did not finish";
}

template <typename Op, typename Check>
void sweep(const char* what, Op op, Check checkAfterFailure)
{
    sweep(what, op, checkAfterFailure, [] {});
}

TEST(AllocationFailure, RecentFiles)
{
    TempDir dir;
    std::string ini = dir.file("recent.ini");
    ASSERT_TRUE(addRecentFile(ini, "/first/path/that/is/long/enough/to/need/memory.lnt"));
    const std::string before = readBytes(ini);
    RecentFileList list = loadRecentFiles(ini);
    RecentFileList changed;
    // changed is reset to list in each round, so a failed call can be compared entry by entry with
    // the one-path list.
    sweep(
        "addToRecentList",
        [&] { return addToRecentList(changed, "/second/path/that/is/long/enough/to/need/memory.lnt"); },
        [&] {
            for (int i = 0; i < kRecentFileCount; ++i) EXPECT_EQ(changed.entries[i], list.entries[i]) << i;
        },
        [&] { changed = list; });
    sweep(
        "addRecentFile",
        [&] { return addRecentFile(ini, "/second/path/that/is/long/enough/to/need/memory.lnt"); },
        [&] { EXPECT_EQ(readBytes(ini), before); }, [&] { writeBytes(ini, before); });
    sweep(
        "recentFileEntry", [&] { return !recentFileEntry(ini, 0).empty() || true; }, [] {});
}

TEST(AllocationFailure, SettingsFile)
{
    TempDir dir;
    std::string path = dir.file("config.ini");
    AppSettings s;
    // Long enough to need heap memory, so copying this string is one of the steps that can fail.
    s.OpenDir = std::string(300, 'o');
    s.UndoCnt = 99;
    WindowPlacementRecord w;
    ASSERT_TRUE(saveSettings(path, AppSettings(), w));
    const std::string before = readBytes(path);
    // The old file is put back before each round. The last round succeeds, which leaves the new
    // settings on disk for the loadSettings sweep below.
    sweep(
        "saveSettings", [&] { return saveSettings(path, s, w); }, [&] { EXPECT_EQ(readBytes(path), before); },
        [&] { writeBytes(path, before); });
    sweep(
        "settingsFileText", [&] { return !settingsFileText(s, w).empty(); }, [] {});
    // A load that reports success but brings back other values counts as failed, so the final
    // round must return the saved ones.
    sweep(
        "loadSettings",
        [&] {
            AppSettings r;
            WindowPlacementRecord rw;
            return loadSettings(path, r, rw) && r.OpenDir == s.OpenDir && r.UndoCnt == 99;
        },
        [] {});
}

TEST(AllocationFailure, DataFiles)
{
    TempDir dir;
    const std::string tips = dir.file("bstyle.dat");
    const std::string brushes = dir.file("blist.dat");
    const std::string sizesPath = dir.file("slist.dat");
    static TipSet set{};
    installBuiltinTipSet(set);
    // The flag is raised again in each round; a failed save must leave it up, or the changes would
    // pass for saved.
    sweep(
        "saveTipSet",
        [&] {
            set.modified = true;
            return saveTipSet(tips, set);
        },
        [&] { EXPECT_TRUE(set.modified); });
    // Reads the file that the last round of the save sweep wrote, so the order of the two matters.
    sweep(
        "loadTipSet", [&] { return loadTipSet(tips, set); }, [] {});
    static BrushList list{};
    installBuiltinBrushList(list);
    sweep(
        "saveBrushList", [&] { return saveBrushList(brushes, list); }, [] {});
    sweep(
        "loadBrushList", [&] { return loadBrushList(brushes, list); }, [] {});
    SizeList sizes;
    for (int i = 0; i < 30; ++i) sizes.append(i + 1, 9);
    sweep(
        "SizeList::save",
        [&] {
            sizes.setModified(true);
            return sizes.save(sizesPath);
        },
        [] {});
    // sizes already holds 30 entries, so a load that appended instead of replacing would end with
    // 60 and not pass.
    sweep(
        "SizeList::load", [&] { return sizes.load(sizesPath) && sizes.count() == 30; }, [] {});
}

}  // namespace
