/*
 * Runs the new-image, canvas-size, scale and grid dialogs with nobody at the screen. A modal hook
 * passes each dialog to the fixture's script, which fills the controls and then presses the chosen
 * button. The tests then compare what the asking function returned and what was stored in the
 * settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/image_dialogs.h"
#include "app/resources.h"
#include "dialog_script.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "settings/app_settings.h"

namespace {

struct DialogFixture : ::testing::Test {
    DialogScript script;
    AppSettings settings;
    void SetUp() override
    {
        platformInitialise();
        registerAppResources();
        setModalHook(runDialogScript, &script);
    }
    // The hook holds a pointer to this fixture's script, so it has to go before the fixture is
    // destroyed.
    void TearDown() override { setModalHook(nullptr, nullptr); }
};

TEST_F(DialogFixture, NewImageClampsAndRemembersTheSize)
{
    script.fill = [](WindowHandle d) {
        setDlgItemText(d, 1000, "");
        setDlgItemText(d, 1001, "600");
    };
    // The size comes back packed, width in the upper 16 bits and height in the lower 16; 0 means
    // the dialog was cancelled.
    const uint32_t v = askNewImageSize(nullptr, settings);
    EXPECT_EQ(script.runs, 1);
    EXPECT_EQ(v >> 16, 10u);  // an empty width reads 0 and is clamped to 10
    EXPECT_EQ(v & 0xFFFF, 600u);
    EXPECT_EQ(settings.NewSizeRecent[0], (10 << 16) | 600);
    script.button = IDCANCEL;
    script.fill = nullptr;
    EXPECT_EQ(askNewImageSize(nullptr, settings), 0u);
}

TEST_F(DialogFixture, NewImageStartsFromTheLastSize)
{
    settings.LastImgW = 640;
    settings.LastImgH = 480;
    const uint32_t v = askNewImageSize(nullptr, settings);
    EXPECT_EQ(v, (640u << 16) | 480u);
}

TEST_F(DialogFixture, ImageSizeAnchorFromTheRadioGrid)
{
    script.fill = [](WindowHandle d) {
        char text[64] = {};
        getDlgItemText(d, 1100, text, sizeof text);
        EXPECT_STREQ(text, "400 x 300");
        setDlgItemText(d, 1000, "500");
        // 1404 is the middle of nine buttons: its offset 4 in rows of three gives column 1 and row
        // 1, the centre anchor.
        checkRadioButton(d, 1400, 1408, 1404);
    };
    CanvasSizeChoice c;
    ASSERT_TRUE(askCanvasSize(nullptr, 400, 300, c));
    EXPECT_EQ(c.width, 500);
    EXPECT_EQ(c.height, 300);
    EXPECT_EQ(c.anchorX, 1);
    EXPECT_EQ(c.anchorY, 1);
}

TEST_F(DialogFixture, ScaleKeepsTheAspectWhileTyping)
{
    std::string heightShown;
    script.fill = [&](WindowHandle d) {
        setDlgItemText(d, 1000, "200");
        char text[64] = {};
        getDlgItemText(d, 1001, text, sizeof text);
        // Read before the button is pressed, so the height must follow the typing itself: 300 *
        // 200 / 400 = 150.
        heightShown = text;
    };
    int32_t w = 0, h = 0;
    ASSERT_TRUE(askScaleSize(nullptr, 400, 300, w, h));
    EXPECT_EQ(heightShown, "150");
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
}

TEST_F(DialogFixture, GridSettingsStoreOnOkOnly)
{
    script.fill = [](WindowHandle d) {
        setDlgItemText(d, 1000, "3");
        setDlgItemText(d, 1002, "0");
    };
    script.button = IDCANCEL;
    EXPECT_FALSE(editGridSettings(nullptr, settings));
    EXPECT_EQ(settings.GridW, 100);
    script.button = IDOK;
    EXPECT_TRUE(editGridSettings(nullptr, settings));
    EXPECT_EQ(settings.GridW, 5);              // clamped to 5..9000
    EXPECT_EQ(settings.GridCol, 0x010040FFu);  // density 0 stores 1, colour kept
}

}  // namespace
