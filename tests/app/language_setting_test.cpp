// The environment dialog's language drop-down: it shows [Env] Language and stores the choice, which
// only the next start reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resources.h"
#include "app/settings_dialogs.h"
#include "dialog_script.h"
#include "settings/app_settings.h"

namespace {

constexpr int kLanguageList = 1203;
constexpr size_t kPage2 = 1;

TEST(LanguageSetting, TheDropDownShowsTheSettingAndStoresTheChoice)
{
    platformInitialise();
    registerAppResources();
    struct Case {
        const char* stored;
        int shown;
        int chosen;
        const char* written;
    };
    // The list order is auto 0, ja 1, en 2; the last row picks the entry already shown, which must
    // leave the setting as it was.
    const Case cases[] = {{"auto", 0, 2, "en"}, {"en", 2, 1, "ja"}, {"ja", 1, 0, "auto"}, {"ja", 1, 1, "ja"}};
    for (const Case& c : cases) {
        AppSettings settings;
        settings.Language = c.stored;
        // No row expects -1 or a count of 0, so a script that never reads the list fails the
        // checks below.
        int shown = -1, count = 0;
        DialogScript script;
        script.fill = [&](WindowHandle d) {
            const std::vector<WindowHandle> pages = childDialogs(d);
            // A failed assertion leaves only this lambda; the test body runs on with shown still
            // -1.
            ASSERT_GT(pages.size(), kPage2);
            // Read before CB_SETCURSEL below, or it would report the new choice instead of the
            // stored one.
            shown = static_cast<int>(sendDlgItemMessage(pages[kPage2], kLanguageList, CB_GETCURSEL, 0, 0));
            count = static_cast<int>(sendDlgItemMessage(pages[kPage2], kLanguageList, CB_GETCOUNT, 0, 0));
            sendDlgItemMessage(pages[kPage2], kLanguageList, CB_SETCURSEL, static_cast<WParam>(c.chosen), 0);
        };
        setModalHook(runDialogScript, &script);
        EXPECT_TRUE(editEnvironment(nullptr, settings));
        // The hook was given a pointer to this pass's script, so it is cleared before the script
        // goes out of scope.
        setModalHook(nullptr, nullptr);
        EXPECT_EQ(shown, c.shown) << c.stored;
        EXPECT_EQ(count, 3);
        EXPECT_EQ(settings.Language, c.written) << c.stored << " then " << c.chosen;
    }
}

}  // namespace
