// The open dialog's preview decodes on a worker: the newest request wins, stale pictures are dropped,
// and neither a slow decode nor closing the dialog holds up the caller.
#include "toolkit/background_preview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "core/image32.h"
#include "formats/preview_picture.h"
#include "tests/support/temp_dir.h"

namespace {

// A decoder that makes a picture as wide as the path is long, and holds "slow" paths until let go.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> decodes{0};
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
};

BackgroundPreview::Decoder gatedDecoder(const std::shared_ptr<Gate>& gate)
{
    return [gate](const std::string& path, Image32& image) {
        ++gate->decodes;
        if (path.rfind("slow", 0) == 0) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->cv.wait(lock, [&] { return gate->open; });
        }
        if (path == "none") return false;
        return image.create(int32_t(path.size()), 1);
    };
}

TEST(BackgroundPreview, TheNewestRequestWinsAndPicturesMovedPastAreDropped)
{
    auto gate = std::make_shared<Gate>();
    BackgroundPreview preview(gatedDecoder(gate));
    Image32 picture;
    bool shown = false;
    // The user passes over a slow file and two others while it decodes; only the last is shown.
    preview.request("slow file", nullptr, 0);
    while (gate->decodes == 0) std::this_thread::yield();
    preview.request("abc", nullptr, 0);
    preview.request("abcdefg", nullptr, 0);
    EXPECT_FALSE(preview.take(picture, shown));  // nothing ready yet, and the caller is not held
    gate->release();
    preview.waitIdle();
    ASSERT_TRUE(preview.take(picture, shown));
    EXPECT_TRUE(shown);
    EXPECT_EQ(picture.width, 7);
    EXPECT_EQ(gate->decodes, 2);                 // "abc" was moved past before it started
    EXPECT_FALSE(preview.take(picture, shown));  // taken once

    // A file with nothing to show says so; a cancelled request gives nothing.
    preview.request("none", nullptr, 0);
    preview.waitIdle();
    ASSERT_TRUE(preview.take(picture, shown));
    EXPECT_FALSE(shown);
    preview.request("xy", nullptr, 0);
    preview.cancel();
    preview.waitIdle();
    EXPECT_FALSE(preview.take(picture, shown));
}

TEST(BackgroundPreview, ClosingDuringASlowDecodeDoesNotWait)
{
    auto gate = std::make_shared<Gate>();
    {
        BackgroundPreview preview(gatedDecoder(gate));
        preview.request("slow picture", nullptr, 0);
        while (gate->decodes == 0) std::this_thread::yield();
    }                 // returns at once although the decode is still held
    gate->release();  // the worker finishes on its own and drops the picture
}

TEST(PreviewPicture, PicturesBeyondTheLargestDocumentAreNotDecoded)
{
    TempDir dir;
    // 69 bytes declaring 11585 x 11585: the open refuses it, so the preview does not decode it.
    const unsigned char huge[] = {137, 80,  78, 71, 13,   10,   26, 10, 0,    0,    0,   13, 'I', 'H',
                                  'D', 'R', 0,  0,  0x2d, 0x41, 0,  0,  0x2d, 0x41, 8,   6,  0,   0,
                                  0,   0,   0,  0,  0,    0,    0,  0,  'I',  'D',  'A', 'T'};
    const std::string path = dir.file("huge.png");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);
    Image32 image;
    EXPECT_FALSE(loadPreviewPicture(path, image));
    EXPECT_TRUE(image.isEmpty());
}

}  // namespace
