/*
 * Checks how the interface language is settled, from environment variables and from the Language
 * setting. The desktop's variables are replaced by maps wrapped as an EnvironmentReader, so the
 * results do not depend on the machine running the tests. The setting's text is parsed into a
 * LanguageChoice, which either names a language or leaves it to the desktop. The last test takes
 * the same values through a real config.ini and loadSettings.
 */
#include "settings/ui_language.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "settings/app_settings.h"

namespace {

struct DesktopCase {
    std::map<std::string, std::string> variables;
    UiLanguage expected;
};

// The reader keeps a reference, so the map must outlive it and stay unchanged while a returned
// pointer is in use. An absent variable gives null and an empty one gives "", as getenv does, and
// the cases need that difference.
EnvironmentReader readerOf(const std::map<std::string, std::string>& variables)
{
    return [&variables](const char* name) -> const char* {
        const auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.c_str();
    };
}

TEST(UiLanguage, TheDesktopsLanguageComesFromTheFirstVariableThatNamesOne)
{
    // With no variable set, or with C or POSIX, the answer is Japanese; any other language than
    // Japanese gives English. LC_ALL=C settles the matter even when LANG names English.
    const DesktopCase cases[] = {
        {{}, UiLanguage::Japanese},
        {{{"LANG", "C"}}, UiLanguage::Japanese},
        {{{"LANG", "C.UTF-8"}}, UiLanguage::Japanese},
        {{{"LANG", "POSIX"}}, UiLanguage::Japanese},
        {{{"LANG", "ja_JP.UTF-8"}}, UiLanguage::Japanese},
        {{{"LANG", "en_GB.UTF-8"}}, UiLanguage::English},
        {{{"LANG", "de_DE@euro"}}, UiLanguage::English},
        // LANGUAGE goes first, and its first entry decides.
        {{{"LANGUAGE", "fr:ja"}, {"LANG", "ja_JP.UTF-8"}}, UiLanguage::English},
        {{{"LANGUAGE", "ja:en"}, {"LANG", "en_US.UTF-8"}}, UiLanguage::Japanese},
        {{{"LANGUAGE", "::ja"}, {"LANG", "en_US.UTF-8"}}, UiLanguage::Japanese},
        // Empty variables are passed over, in the order LC_ALL, LC_MESSAGES, LANG.
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ja_JP"}},
         UiLanguage::English},
        {{{"LC_ALL", "ja_JP.eucJP"}, {"LC_MESSAGES", "en_US"}}, UiLanguage::Japanese},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, UiLanguage::Japanese},
        {{{"LANG", "JA_jp"}}, UiLanguage::Japanese},
    };
    for (const DesktopCase& c : cases) {
        std::string described;
        for (const auto& [name, value] : c.variables) described += name + "=" + value + " ";
        EXPECT_EQ(desktopLanguage(readerOf(c.variables)), c.expected) << described;
    }
}

TEST(UiLanguage, TheSettingChoosesOrFollowsTheDesktop)
{
    const std::map<std::string, std::string> english{{"LANG", "en_US.UTF-8"}};
    const std::map<std::string, std::string> japanese{{"LANG", "ja_JP.UTF-8"}};
    EXPECT_EQ(chooseLanguage(LanguageChoice::Auto, readerOf(english)), UiLanguage::English);
    EXPECT_EQ(chooseLanguage(LanguageChoice::Auto, readerOf(japanese)), UiLanguage::Japanese);
    // A fixed choice wins over a desktop set to the other language.
    EXPECT_EQ(chooseLanguage(LanguageChoice::Japanese, readerOf(english)), UiLanguage::Japanese);
    EXPECT_EQ(chooseLanguage(LanguageChoice::English, readerOf(japanese)), UiLanguage::English);
}

TEST(UiLanguage, TheSettingReadsItsThreeValuesAndTakesAnythingElseAsAuto)
{
    // Case is ignored, but only the two-letter codes count: "english" and "jp" fall back to Auto.
    const std::pair<const char*, LanguageChoice> cases[] = {
        {"auto", LanguageChoice::Auto},  {"ja", LanguageChoice::Japanese}, {"en", LanguageChoice::English},
        {"EN", LanguageChoice::English}, {"", LanguageChoice::Auto},       {"english", LanguageChoice::Auto},
        {"jp", LanguageChoice::Auto},
    };
    for (const auto& [text, choice] : cases) EXPECT_EQ(parseLanguageChoice(text), choice) << text;
    // The text written for each choice must parse back to that same choice.
    for (LanguageChoice c : {LanguageChoice::Auto, LanguageChoice::Japanese, LanguageChoice::English})
        EXPECT_EQ(parseLanguageChoice(languageChoiceText(c)), c);
}

}  // namespace

namespace {

// config.ini keeps one of the three values: anything else is read, and written back, as auto.
TEST(UiLanguage, ConfigIniKeepsOnlyTheThreeValues)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("linetta_language_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::pair<const char*, const char*> cases[] = {
        {"en", "en"}, {"JA", "ja"}, {"auto", "auto"}, {"fr", "auto"}, {"", "auto"}};
    for (const auto& [written, read] : cases) {
        const std::filesystem::path ini = dir / "config.ini";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is loaded. Opening it again empties what the previous case wrote.
        std::ofstream(ini) << "[Env]\r\nLanguage=" << written << "\r\n";
        AppSettings s;
        WindowPlacementRecord w;
        loadSettings(ini.string(), s, w);
        // The setting is kept in its normal form, so "JA" comes back as "ja".
        EXPECT_EQ(s.Language, read) << written;
    }
    // EXPECT_EQ does not leave the test on a mismatch, so the folder is removed even then.
    std::filesystem::remove_all(dir);
}

}  // namespace
