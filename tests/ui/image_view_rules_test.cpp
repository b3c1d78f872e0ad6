// The image view's zoom steps, scroll limits, title and the stepping through a folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ui/image_view_rules.h"

namespace fs = std::filesystem;

namespace {

TEST(ImageViewRules, ZoomStepsAndPresets)
{
    const struct {
        int from;
        bool out;
        int to;
    } cases[] = {{75, false, 100}, {100, false, 200}, {400, false, 400}, {200, true, 100},
                 {25, true, 25},   {100, true, 75},   {300, true, 200}};
    for (const auto& c : cases) EXPECT_EQ(imageViewZoomStep(c.from, c.out), c.to) << c.from;
    const int presets[] = {25, 50, 75, 100, 200, 400};
    for (int i = 0; i < kImageViewPresetCount; ++i) EXPECT_EQ(imageViewPresetZoom(i), presets[i]);
}

TEST(ImageViewRules, ScrollLimitsAndTitle)
{
    EXPECT_EQ(clampImageViewScroll(-80, 101, 100), -50);
    EXPECT_EQ(clampImageViewScroll(80, 101, 100), 50);
    EXPECT_EQ(clampImageViewScroll(7, 101, 100), 7);
    EXPECT_EQ(clampImageViewScroll(1000, 100, 200), 98);  // 200 * 49 / 100
    EXPECT_EQ(imageViewTitle(75, ""), "ｲﾒｰｼﾞﾋﾞｭｰ [75%]");
    EXPECT_EQ(imageViewTitle(200, "/some/dir/ref.png"), "ｲﾒｰｼﾞﾋﾞｭｰ [200%] / ref.png");
}

TEST(ImageViewRules, SteppingVisitsThePicturesOfTheFolderInOrder)
{
    const fs::path dir = fs::temp_directory_path() / ("linetta_imgv_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub.png");  // a folder with a picture's name is skipped
    for (const char* name : {"b.png", "a.PNG", "C.Bmp", "d.jpeg", "e.gif", "notes.txt", "noext", "f.jpg"})
        std::ofstream(dir / name) << "x";
    const std::vector<std::string> expected = {"a.PNG", "b.png", "C.Bmp", "e.gif", "f.jpg"};
    EXPECT_EQ(steppableFiles(dir.string()), expected);

    const std::string d = dir.string() + "/";
    EXPECT_EQ(neighbourPicture(d + "a.PNG", false), d + "b.png");
    EXPECT_EQ(neighbourPicture(d + "b.png", true), d + "a.PNG");
    EXPECT_EQ(neighbourPicture(d + "A.png", false), d + "b.png");  // found without regard to case
    EXPECT_EQ(neighbourPicture(d + "b.png", false), d + "C.Bmp");
    // No wrap-around at either end.
    EXPECT_EQ(neighbourPicture(d + "f.jpg", false), "");
    EXPECT_EQ(neighbourPicture(d + "a.PNG", true), "");
    // A file the steps do not visit, and no path at all, go nowhere.
    EXPECT_EQ(neighbourPicture(d + "d.jpeg", false), "");
    EXPECT_EQ(neighbourPicture("", false), "");
    fs::remove_all(dir);
}

}  // namespace
