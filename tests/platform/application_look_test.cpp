// The program's look on the desktop: Japanese texts in the window layer's own dialogs and the icon on
// every window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/application_look.h"
#include "platform/window.h"

namespace {

TEST(ApplicationLook, DialogsOfTheWindowLayerSpeakJapanese)
{
    ASSERT_TRUE(platformInitialise());  // loads the translations itself
    // Buttons and labels of the file and colour choosers and the standard buttons.
    const std::pair<const char*, const char*> texts[] = {
        {"QFileDialog", "Look in:"},
        {"QFileDialog", "File &name:"},
        {"QColorDialog", "&Red:"},
        {"QPlatformTheme", "Cancel"},
    };
    for (const auto& [context, source] : texts) {
        const std::string shown = uiText(context, source);
        EXPECT_NE(shown, source) << context << " " << source;
        // Japanese text in UTF-8 uses three-byte characters (lead bytes 0xE3..0xE9).
        bool japanese = false;
        for (unsigned char c : shown) japanese |= c >= 0xE3 && c <= 0xE9;
        EXPECT_TRUE(japanese) << shown;
    }
    EXPECT_TRUE(installUiTranslations());  // once is enough; a second call keeps them
    EXPECT_NE(uiText("QFileDialog", "Look in:"), "Look in:");
}

TEST(ApplicationLook, IconNeedsAnImageThatDecodes)
{
    const uint8_t notPng[] = {0x89, 'P', 'N', 'G', 0, 0};
    const IconImage broken{notPng, sizeof notPng};
    EXPECT_FALSE(setApplicationIcon(&broken, 1));
    EXPECT_FALSE(setApplicationIcon(nullptr, 0));
}

}  // namespace
