// What every full-colour animation output leaves behind: nothing for a document without frames, a
// cancel or a folder that cannot take the file; the range's frames when it succeeds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>

#include "media/anim_export.h"
#include "tests/media/anim_test_document.h"
#include "tests/media/tool_readers.h"

namespace {

struct FormatFile {
    AnimFormat format;
    const char* file;
};
const FormatFile kAll[] = {{AnimFormat::Apng, "out.png"},
                           {AnimFormat::WebP, "out.webp"},
                           {AnimFormat::Mp4, "out.mp4"},
                           {AnimFormat::WebM, "out.webm"}};

TEST(AnimExport, DocumentWithoutFramesIsRefusedAndWritesNothing)
{
    Document doc;
    doc.create(20, 10, false);
    doc.appendLayer(false)->setRole(LayerRoleBackground);
    doc.appendLayer(false)->setRole(LayerRoleHidden);
    for (const FormatFile& f : kAll) {
        TempDir dir;
        AnimOutputSettings s;
        s.format = f.format;
        int steps = 0;
        EXPECT_EQ(writeAnimationFile(dir.file(f.file), doc, s, [&] { ++steps; }), AnimStatus::NoFrames)
            << f.file;
        EXPECT_EQ(entryCount(dir.path()), 0) << f.file;
        EXPECT_EQ(steps, 0);
    }
}

TEST(AnimExport, RangeOutsideTheFramesIsClampedNotEmpty)
{
    Document doc;
    makeAnimation(doc, 4);
    EXPECT_EQ(animOutputFrameCount(doc, AnimOutputSettings{}), 4);
    AnimOutputSettings s;
    s.firstFrame = 9;  // past the end: the last frame alone
    EXPECT_EQ(animOutputFrameCount(doc, s), 1);
}

TEST(AnimExport, CancelLeavesNoFileAndKeepsTheOldOne)
{
    Document doc;
    makeAnimation(doc, 40);
    for (const FormatFile& f : kAll) {
        TempDir dir;
        writeBytes(dir.file(f.file), "old");
        AnimOutputSettings s;
        s.format = f.format;
        std::atomic<bool> stop{false};
        // Cancelled while the frames are being written, as the progress dialog's Escape does.
        EXPECT_EQ(writeAnimationFile(
                      dir.file(f.file), doc, s, [&] { stop = true; }, &stop),
                  AnimStatus::Cancelled)
            << f.file;
        EXPECT_EQ(readBytes(dir.file(f.file)), "old") << f.file;
        EXPECT_EQ(entryCount(dir.path()), 1) << f.file;  // no temporary file left
    }
}

TEST(AnimExport, FolderThatCannotTakeTheFileIsNamedAsSuch)
{
    Document doc;
    makeAnimation(doc, 3);
    TempDir dir;
    for (const FormatFile& f : kAll) {
        AnimOutputSettings s;
        s.format = f.format;
        EXPECT_EQ(writeAnimationFile(dir.file("missing/") + f.file, doc, s, {}), AnimStatus::CannotCreate)
            << f.file;
        // A folder where the file should go.
        ASSERT_EQ(::mkdir(dir.file(f.file).c_str(), 0700), 0);
        EXPECT_EQ(writeAnimationFile(dir.file(f.file), doc, s, {}), AnimStatus::CannotCreate) << f.file;
    }
}

TEST(AnimExport, RangeAndScaleReachTheFile)
{
    // Frames 2 to 4 of six at 50 %: three frames of 60 x 33, the first being the second frame.
    Document doc;
    makeAnimation(doc, 6);
    AnimOutputSettings s;
    s.format = AnimFormat::Apng;
    s.firstFrame = 2;
    s.lastFrame = 4;
    s.scale = 50;
    TempDir dir;
    ASSERT_EQ(writeAnimationFile(dir.file("r.png"), doc, s, {}), AnimStatus::Done);
    PillowAnimation a;
    ASSERT_TRUE(readWithPillow(dir.file("r.png"), dir, a));
    EXPECT_EQ(a.frames, 3);
    EXPECT_EQ(a.width, 60);
    EXPECT_EQ(a.height, 33);
    s.scale = 100;
    ASSERT_EQ(writeAnimationFile(dir.file("s.png"), doc, s, {}), AnimStatus::Done);
    PillowAnimation full;
    ASSERT_TRUE(readWithPillow(dir.file("s.png"), dir, full));
    ASSERT_EQ(full.frames, 3);
    const std::vector<uint8_t> want = expectedRgb(doc, 1, s.ink, s.paper, doc.width, doc.height);
    for (size_t p = 0; p < want.size() / 3; ++p) ASSERT_EQ(full.rgba[0][p * 4], want[p * 3]) << p;
}

}  // namespace
