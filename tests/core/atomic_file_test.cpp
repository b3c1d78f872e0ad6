/*
 * Checks that a save either replaces the whole target or leaves the old content in place, and that
 * temporaries do not pile up beside it. Most tests work in a fresh TempDir, save through
 * writeFileAtomically or through open, write and commit on AtomicFileWriter, then compare both the
 * content and the directory listing. Two switches that outlive a single test, one for unnamed
 * temporaries and one for an injected write fault, are set through guard objects. Crashes are
 * real: a forked child is killed in the middle of a save.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// A failed ASSERT returns from the test at once, so the destructor has to do the resetting or the
// setting would leak into later tests. It sets true rather than the previous value, so nested
// guards would not restore an outer false.
struct UnnamedGuard {
    explicit UnnamedGuard(bool allowed) { setUnnamedTemporariesForTesting(allowed); }
    ~UnnamedGuard() { setUnnamedTemporariesForTesting(true); }
};

// Writing fails once the given number of bytes is used up, and -1 turns the fault off again. As
// above, the destructor covers early returns.
struct FaultGuard {
    explicit FaultGuard(long long bytes) { setAtomicWriteFaultForTesting(bytes); }
    ~FaultGuard() { setAtomicWriteFaultForTesting(-1); }
};

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile)
{
    TempDir dir;
    std::string path = dir.file("data.bin");
    writeBytes(path, "old content that is longer");
    // The new content is shorter than the old, so overwriting in place without truncating would
    // leave an old tail behind.
    ASSERT_TRUE(writeFileAtomically(path, "new", 3));
    EXPECT_EQ(readBytes(path), "new");
    EXPECT_EQ(entryCount(dir.path()), 1);
}

TEST(AtomicFile, FailedWriteKeepsOldFile)
{
    TempDir dir;
    std::string path = dir.file("config.ini");
    writeBytes(path, "previous");
    std::string big(200000, 'x');  // more than the writer's buffer
    // The limits make the save fail on its first byte, early on, in the middle of the data and one
    // byte before the end of 200000. The guard lives inside the loop, so each limit is cleared
    // before the next is set.
    for (long long limit : {0LL, 10LL, 70000LL, 199999LL}) {
        FaultGuard fault(limit);
        EXPECT_FALSE(writeFileAtomically(path, big.data(), big.size())) << limit;
        EXPECT_EQ(readBytes(path), "previous") << limit;
        EXPECT_EQ(entryCount(dir.path()), 1) << limit;
    }
}

TEST(AtomicFile, FailedWriteOfNewFileCreatesNothing)
{
    TempDir dir;
    FaultGuard fault(2);
    EXPECT_FALSE(writeFileAtomically(dir.file("fresh.dat"), "abcdef", 6));
    EXPECT_EQ(entryCount(dir.path()), 0);
}

TEST(AtomicFile, MissingFolderOrDirectoryTargetFails)
{
    TempDir dir;
    EXPECT_FALSE(writeFileAtomically(dir.file("no/such/folder/x.ini"), "a", 1));
    std::filesystem::create_directory(dir.file("sub"));
    EXPECT_FALSE(writeFileAtomically(dir.file("sub"), "a", 1));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub")));
    // Only sub is there: the failed saves neither created the missing folders nor left a
    // temporary.
    EXPECT_EQ(entryCount(dir.path()), 1);
}

TEST(AtomicFile, PatchingAndAbandoning)
{
    TempDir dir;
    std::string path = dir.file("patched.bin");
    {
        AtomicFileWriter out;
        ASSERT_TRUE(out.open(path));
        out.write("AB????CD", 8);
        // Offset 2 with 4 bytes replaces the question marks at 2..5. Patching reaches only bytes
        // already written: offset 6 with 3 bytes would end at 9, past the 8 there are.
        EXPECT_TRUE(out.writeAt(2, "1234", 4));
        EXPECT_FALSE(out.writeAt(6, "xyz", 3));  // past the end: refused, and the file fails
        // The refused patch is remembered, so commit fails although the earlier writes went well.
        EXPECT_FALSE(out.commit());
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        AtomicFileWriter out;
        ASSERT_TRUE(out.open(path));
        out.write("AB????CD", 8);
        EXPECT_TRUE(out.writeAt(2, "1234", 4));
        EXPECT_TRUE(out.commit());
    }
    EXPECT_EQ(readBytes(path), "AB1234CD");
    {
        AtomicFileWriter out;  // destroyed without commit: nothing changes
        ASSERT_TRUE(out.open(path));
        out.write("zz", 2);
    }
    EXPECT_EQ(readBytes(path), "AB1234CD");
    EXPECT_EQ(entryCount(dir.path()), 1);
}

TEST(AtomicFile, KeepsPermissionsAndFollowsSymlink)
{
    TempDir dir;
    std::string path = dir.file("real.ini");
    writeBytes(path, "a");
    ::chmod(path.c_str(), 0640);
    std::filesystem::create_symlink(path, dir.file("link.ini"));
    // Replacing a file by renaming over the link's own name would turn the link into a regular
    // file, so the save has to resolve the link first. The new file must also take over the old
    // mode, 0640.
    ASSERT_TRUE(writeFileAtomically(dir.file("link.ini"), "b", 1));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(readBytes(path), "b");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, NewFileFollowsUmaskAndWritersDoNotCollide)
{
    TempDir dir;
    mode_t old = ::umask(027);
    bool written = writeFileAtomically(dir.file("new.ini"), "n", 1);
    // umask returns the mask it replaces, so this one call restores the old mask and shows what
    // the save left behind. It runs before the first ASSERT, so a failure cannot leave 027 set for
    // later tests.
    mode_t during = ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(during, 027u);  // the umask is left as it was
    struct stat st;
    ASSERT_EQ(::stat(dir.file("new.ini").c_str(), &st), 0);
    // 0666 with the bits of 027 removed is 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Several writers for one target at once each get a temporary file of their own: unnamed ones
    // that no listing shows, or named ones.
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        UnnamedGuard mode(unnamed);
        std::string path = dir.file(unnamed ? "shared.dat" : "shared2.dat");
        const int before = entryCount(dir.path());
        AtomicFileWriter writers[8];
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(writers[i].open(path)) << i;
            std::string text = "writer " + std::to_string(i);
            writers[i].write(text.data(), text.size());
        }
        // All eight writers are still open here, so named temporaries add eight entries and
        // unnamed ones add none.
        EXPECT_EQ(entryCount(dir.path()), before + (unnamed ? 0 : 8));
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(writers[i].commit()) << i;
        // The commits run in order and each replaces the whole file, so the last one wins.
        EXPECT_EQ(readBytes(path), "writer 7");
        EXPECT_EQ(entryCount(dir.path()), before + 1);
    }
}

// A child process that starts replacing `path`, has written a megabyte, and is killed there.
void killSaveHalfway(const std::string& path, bool unnamed)
{
    // The pipe tells the parent when the child has written its data, so the kill cannot come too
    // early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setUnnamedTemporariesForTesting(unnamed);
        AtomicFileWriter out;
        // A megabyte is well above the writer's buffer, so data has gone to the temporary before
        // the kill.
        std::vector<char> junk(1 << 20, 'x');
        bool ok = out.open(path) && out.write(junk.data(), junk.size());
        char c = ok ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        // The child must not leave this block: returning would run the writer's destructor, which
        // cleans up, and continue the test run in a second process.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    // With the parent's write end closed, a child that dies early makes read return 0 instead of
    // blocking forever.
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    // Until it is waited for, a killed child remains a zombie and its process id stays in use,
    // which matters to tests that expect its temporary to count as stale.
    int status = 0;
    ::waitpid(child, &status, 0);
}

// Directory iteration has no fixed order, so the names are sorted to make them comparable with a
// sorted list.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, SaveKilledHalfwayLeavesTheTargetAndNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("doc.lnt");
    writeBytes(path, "saved before");
    killSaveHalfway(path, true);
    EXPECT_EQ(readBytes(path), "saved before");
    // The kernel frees a file without a name once its last descriptor closes, and the kill closes
    // it.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"doc.lnt"});
}

TEST(AtomicFile, NamedTemporariesOfDeadProcessesGoBeforeTheNextSave)
{
    // Without unnamed files a killed save leaves its temporary, named after its process.
    UnnamedGuard named(false);
    TempDir dir;
    const std::string path = dir.file("doc.lnt");
    writeBytes(path, "saved before");
    killSaveHalfway(path, false);
    EXPECT_EQ(readBytes(path), "saved before");
    // The target and the temporary of the killed child.
    ASSERT_EQ(entryCount(dir.path()), 2);
    // One of a process that still runs (this one), and files that only look alike, stay.
    const std::string running = ".doc.lnt.tmp" + std::to_string(::getpid()) + "-0123456789ab";
    // The second name has no process number and the third no part after it. The last is well
    // formed, but process 1 is always running, so it stays for the same reason as the first and
    // not because it belongs to another target.
    for (const std::string& name : {running, std::string(".doc.lnt.tmpx-0123456789ab"),
                                    std::string(".doc.lnt.tmp1234"), std::string(".other.tmp1-0123456789ab")})
        writeBytes(dir.file(name), "keep");
    ASSERT_TRUE(writeFileAtomically(path, "new", 3));
    EXPECT_EQ(readBytes(path), "new");
    std::vector<std::string> kept = {running, ".doc.lnt.tmpx-0123456789ab", ".doc.lnt.tmp1234",
                                     ".other.tmp1-0123456789ab", "doc.lnt"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(dir.path()), kept);
}

TEST(AtomicFile, FolderThatCannotBeWrittenIsRefusedUpFront)
{
    TempDir dir;
    std::vector<std::string> targets = {"/proc/linetta-test.ini"};  // refused even to root
    // Root ignores permission bits, so the locked folder proves something only for an ordinary
    // user. Mode 0555 still lets the test list it.
    if (::geteuid() != 0) {
        const std::string locked = dir.file("locked");
        ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
        targets.push_back(locked + "/x.ini");
    }
    for (bool unnamed : {true, false}) {
        UnnamedGuard mode(unnamed);
        for (const std::string& target : targets) {
            SCOPED_TRACE(target);
            EXPECT_FALSE(canReplaceFile(target));
            EXPECT_FALSE(writeFileAtomically(target, "a", 1));
            EXPECT_FALSE(std::filesystem::exists(target));
        }
    }
    if (targets.size() > 1) {
        EXPECT_EQ(entryCount(dir.file("locked")), 0);
    }
    EXPECT_TRUE(canReplaceFile(dir.file("fine.ini")));
    EXPECT_EQ(entryCount(dir.path()), targets.size() > 1 ? 1 : 0);  // the probe left nothing
}

TEST(AtomicFile, ReadOnlyFileIsNotReplaced)
{
    TempDir dir;
    std::string path = dir.file("config.ini");
    writeBytes(path, "frozen");
    ::chmod(path.c_str(), 0444);
    // Renaming over a file needs write permission on the folder only, so the save must look at the
    // mode of the file itself.
    EXPECT_FALSE(writeFileAtomically(path, "new", 3));
    EXPECT_EQ(readBytes(path), "frozen");
    EXPECT_EQ(entryCount(dir.path()), 1);
    ::chmod(path.c_str(), 0644);
    EXPECT_TRUE(writeFileAtomically(path, "new", 3));
    EXPECT_EQ(readBytes(path), "new");
}

TEST(AtomicFile, DanglingAndChainedLinksAreWrittenThrough)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    // A link to a file that does not exist yet, by a relative name, and a link to that link.
    std::filesystem::create_symlink("sub/new.lnt", dir.file("dangling.lnt"));
    // The chain runs from chain.lnt to dangling.lnt to sub/new.lnt. A relative link target counts
    // from the folder of the link, not from the working directory.
    std::filesystem::create_symlink("dangling.lnt", dir.file("chain.lnt"));
    EXPECT_FALSE(isReadOnlyFile(dir.file("chain.lnt")));
    ASSERT_TRUE(writeFileAtomically(dir.file("chain.lnt"), "one", 3));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("chain.lnt")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling.lnt")));
    EXPECT_EQ(readBytes(dir.file("sub/new.lnt")), "one");
    ASSERT_TRUE(writeFileAtomically(dir.file("dangling.lnt"), "two", 3));
    EXPECT_EQ(readBytes(dir.file("sub/new.lnt")), "two");
    // A loop of links is refused, and leaves the links as they were.
    std::filesystem::create_symlink("b.lnt", dir.file("a.lnt"));
    std::filesystem::create_symlink("a.lnt", dir.file("b.lnt"));
    EXPECT_FALSE(writeFileAtomically(dir.file("a.lnt"), "x", 1));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("a.lnt")));
}

TEST(AtomicFile, StaleTemporariesOfEveryTargetGoOnASaveInTheFolder)
{
    // Saves of other names in the folder that were killed: their temporaries go too, whatever the
    // name of the file saved now; those of a running process stay.
    UnnamedGuard named(false);
    TempDir dir;
    writeBytes(dir.file("a.lnt"), "a");
    killSaveHalfway(dir.file("a.lnt"), false);
    const std::string running = ".c.lnt.tmp" + std::to_string(::getpid()) + "-0123456789ab";
    writeBytes(dir.file(running), "keep");
    // The name contains .tmp twice, so the process number has to be taken from the last one.
    // 999999999 is above the highest process id Linux hands out, so no running process can own it.
    writeBytes(dir.file(".name.with.tmp.in.it.png.tmp999999999-00000000000a"), "stale");
    // These are a.lnt, the killed child's temporary and the two files written by hand.
    ASSERT_EQ(entryCount(dir.path()), 4);
    ASSERT_TRUE(writeFileAtomically(dir.file("b.png"), "b", 1));
    std::vector<std::string> kept = {running, "a.lnt", "b.png"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(dir.path()), kept);
    // A read-only file is named as such.
    ::chmod(dir.file("a.lnt").c_str(), 0444);
    EXPECT_TRUE(isReadOnlyFile(dir.file("a.lnt")));
    EXPECT_FALSE(isReadOnlyFile(dir.file("b.png")));
    // A missing file does not count as read-only, so a first save under a new name is not refused
    // for that reason.
    EXPECT_FALSE(isReadOnlyFile(dir.file("missing")));
}

}  // namespace
