// The image view window on the offscreen platform: loading, a broken picture on the way through the
// folder, the keys, fitting the window to the picture and a dropped file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/image32.h"
#include "formats/bmp_writer.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/dialog_helpers.h"
#include "tests/ui/palette_fixture.h"
#include "ui/image_view_window.h"

namespace fs = std::filesystem;

namespace {

struct Warnings {
    int count = 0;
    std::string text;
};

void answerWarning(int kind, WindowHandle window, void* ctx)
{
    if (kind != ModalMessageBox) return;
    auto* w = static_cast<Warnings*>(ctx);
    char text[256] = {};
    getMessageBoxText(window, text, sizeof text);
    w->text = text;
    ++w->count;
    answerMessageBox(window, IDOK);
}

void writeBmp(const fs::path& path, int w, int h, uint32_t colour)
{
    Image32 img;
    ASSERT_TRUE(img.create(w, h));
    img.fill(colour);
    ASSERT_TRUE(writeCompositeBmpFile(path.string(), img));
}

std::string titleOf(WindowHandle w)
{
    char t[256] = {};
    getWindowText(w, t, sizeof t);
    return t;
}

void press(WindowHandle w, unsigned vk)
{
    simulateKey(w, vk, true, false, false, false, nullptr);
    simulateKey(w, vk, false, false, false, false, nullptr);
    processPendingMessages();
}

class ImageViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("linetta_imgvw_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeBmp(dir / "a.bmp", 60, 40, 0x00ff0000);
        std::ofstream(dir / "b.bmp") << "BM broken";
        writeBmp(dir / "c.bmp", 30, 30, 0x000000ff);
        // The program's string table holds the warning.
        static const StringEntry strings[] = {{20200, "画像の読み込みに失敗"}};
        registerStrings(strings, 1);
        ASSERT_TRUE(window.create(nullptr));
        showWindow(window.hwnd, SW_SHOWNORMAL);
        setClientSizeTo(150, 150);
        window.adjustBuffer(true);
        setModalHook(answerWarning, &warnings);
    }
    void TearDown() override
    {
        setModalHook(nullptr, nullptr);
        destroyWindow(window.hwnd);
        fs::remove_all(dir);
    }
    void setClientSizeTo(int w, int h)
    {
        WinRect r{0, 0, w, h};
        adjustWindowRect(window.hwnd, &r);
        moveWindow(window.hwnd, 10, 10, r.width(), r.height(), true);
        processPendingMessages();
    }
    uint32_t centrePixel()
    {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        grabClientPixels(window.hwnd, &px, &w, &h);
        return px.empty() ? 0 : px[static_cast<size_t>((h / 2) * w + w / 2)] & 0xffffff;
    }

    fs::path dir;
    AppSettings settings;
    RecordingShell shell;
    ImageViewWindow window{settings, shell};
    Warnings warnings;
};

TEST_F(ImageViewWindowTest, BrokenPictureOnTheWayWarnsClearsAndTheViewStaysUsable)
{
    const std::string a = (dir / "a.bmp").string();
    ASSERT_TRUE(window.loadPicture(a, true));
    EXPECT_EQ(titleOf(window.hwnd), "ｲﾒｰｼﾞﾋﾞｭｰ [100%] / a.bmp");
    EXPECT_EQ(settings.ImgViewDir, dir.string());
    EXPECT_EQ(centrePixel(), 0xff0000u);

    press(window.hwnd, VK_RIGHT);  // b.bmp cannot be read
    EXPECT_EQ(warnings.count, 1);
    EXPECT_EQ(warnings.text, "画像の読み込みに失敗");
    EXPECT_TRUE(window.picture.isEmpty());
    EXPECT_EQ(window.path, "");
    EXPECT_EQ(titleOf(window.hwnd), "ｲﾒｰｼﾞﾋﾞｭｰ [100%]");
    EXPECT_EQ(centrePixel(), window.background);
    press(window.hwnd, VK_RIGHT);  // nothing to step from
    EXPECT_EQ(warnings.count, 1);

    // A picture dropped on the window shows, and the keys work on it.
    settings.ImgViewDir.clear();
    const std::string c = (dir / "c.bmp").string();
    const char* paths[] = {c.c_str(), a.c_str()};
    ASSERT_TRUE(simulateFileDrop(window.hwnd, paths, 2, Point{5, 5}));
    processPendingMessages();
    EXPECT_EQ(window.path, c);
    EXPECT_EQ(settings.ImgViewDir, dir.string());
    EXPECT_EQ(centrePixel(), 0x0000ffu);
    press(window.hwnd, '5');
    EXPECT_EQ(settings.ImgVScale, 200);
    press(window.hwnd, VK_DOWN);
    EXPECT_EQ(settings.ImgVScale, 100);
    // Stepping back over the broken file from the last one warns again; stepping does not change
    // the remembered folder.
    settings.ImgViewDir = "elsewhere";
    press(window.hwnd, VK_LEFT);
    EXPECT_EQ(warnings.count, 2);
    EXPECT_EQ(settings.ImgViewDir, "elsewhere");
    press(window.hwnd, 'C');
    EXPECT_TRUE(window.picture.isEmpty());
}

TEST_F(ImageViewWindowTest, FitsTheWindowToThePictureAndHoldsTheScroll)
{
    writeBmp(dir / "wide.bmp", 300, 200, 0x0000ff00);
    settings.ImgVScale = 50;
    settings.ImgVFlag = kImageViewFitWindow;
    ASSERT_TRUE(window.loadPicture((dir / "wide.bmp").string(), false));
    processPendingMessages();
    WinRect c;
    getClientRect(window.hwnd, &c);
    EXPECT_EQ(c.width(), 150);
    EXPECT_EQ(c.height(), 100);
    // The picture's left edge stops at the window's centre.
    window.scrollX = -10000;
    window.refreshView();
    EXPECT_EQ(window.scrollX, -75);
    // The menu command turns the fit off again; the close button asks the program.
    EXPECT_TRUE(window.runCommand(imgvCmdFitWindow));
    EXPECT_EQ(settings.ImgVFlag & kImageViewFitWindow, 0);
    sendMessage(window.hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(shell.commands, std::vector<int>{shellCmdImageViewWindow});
    // Its own keys do not go on to the main window.
    EXPECT_TRUE(shell.keys.empty());
}

}  // namespace
