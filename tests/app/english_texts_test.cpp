// The English interface against the Japanese texts it stands beside: every Japanese text of the
// program's resources has its English, no entry is empty or stale, the English keeps what the
// program reads out of a text (list separators, file patterns, printf conversions, key hints, access
// keys), and every dialog template's labels fit their controls in both languages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/dialog_ids.h"
#include "app/english_texts.h"
#include "app/interface_language.h"
#include "app/resources.h"
#include "app/settings_dialog_templates.h"
#include "app/startup.h"
#include "app/strings.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/text_fit.h"
#include "platform/ui_text.h"
#include "platform/window.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/file_panes.h"
#include "ui/control_window.h"
#include "ui/layer_settings_dialog.h"
#include "ui/text_dialog.h"
#include "japanese_text.h"

namespace fs = std::filesystem;

namespace {

struct SourceText {
    int scope;
    std::string text;
    std::string where;
};

// Starts the program once in Japanese so that every window has registered its templates, then
// registers those that register when they first open.
void registerEverything()
{
    static bool done = false;
    if (done) return;
    done = true;
    const fs::path dir = fs::temp_directory_path() / ("linetta_english_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "config.ini") << "[Env]\r\nLanguage=ja\r\nOptFlag=0\r\n";
    ASSERT_TRUE(initialiseApplication("", StartupOptions{dir.string()}));
    registerAppResources();
    registerSettingsDialogTemplates();
    registerFilePaneTemplates();
    registerLayerSettingsTemplate();
    registerTextDialogTemplate();
}

// Every text of the registered templates, menus and strings, as written.
std::vector<SourceText> sourceTexts()
{
    std::vector<SourceText> out;
    for (int number : registeredDialogTemplates()) {
        const DialogTemplate* t = findDialogTemplate(number);
        const std::string where = "template " + std::to_string(number);
        if (t->caption) out.push_back({number, t->caption, where + " caption"});
        for (int i = 0; i < t->controlCount; ++i)
            if (t->controls[i].text)
                out.push_back(
                    {number, t->controls[i].text, where + " control " + std::to_string(t->controls[i].id)});
    }
    for (int number : registeredMenuTemplates()) {
        const MenuTemplateItem* items = nullptr;
        int count = 0;
        findMenuTemplate(number, &items, &count);
        for (int i = 0; i < count; ++i)
            if (items[i].text) out.push_back({number, items[i].text, "menu " + std::to_string(number)});
    }
    installTextLocaliser(nullptr);
    for (int id : registeredStringIds()) out.push_back({id, loadString(id), "string " + std::to_string(id)});
    return out;
}

struct EnglishTextsTest : ::testing::Test {
    EnglishLocaliser english;
    void SetUp() override { registerEverything(); }
    void TearDown() override { installInterfaceLanguage(UiLanguage::Japanese); }
    const char* englishOf(int scope, const std::string& text) const
    {
        if (const char* own = english.find(scope, text.c_str())) return own;
        return english.find(kAnyTextScope, text.c_str());
    }
};

TEST_F(EnglishTextsTest, EveryJapaneseTextOfTheResourcesHasItsEnglish)
{
    const std::vector<SourceText> sources = sourceTexts();
    ASSERT_FALSE(sources.empty());
    for (const SourceText& s : sources) {
        if (!hasJapanese(s.text)) continue;
        EXPECT_NE(englishOf(s.scope, s.text), nullptr)
            << s.where << " has no English for \"" << s.text << "\" (scope " << s.scope << ")";
    }
}

TEST_F(EnglishTextsTest, EntriesAreFullUniqueAndStandForCurrentTexts)
{
    std::set<std::pair<int, std::string>> current;
    for (const SourceText& s : sourceTexts()) current.insert({s.scope, s.text});
    std::set<std::pair<int, std::string>> seen;
    for (std::span<const EnglishText> table : englishTextTables())
        for (const EnglishText& t : table) {
            const std::string ja = t.japanese, en = t.english;
            EXPECT_TRUE(hasJapanese(ja)) << "scope " << t.scope << ": \"" << ja << "\" needs no English";
            EXPECT_FALSE(en.empty()) << "scope " << t.scope << ": \"" << ja << "\"";
            // The language list names each language in its own words.
            if (t.scope != kStrLanguageChoices) {
                EXPECT_FALSE(hasJapanese(en)) << "scope " << t.scope << ": \"" << en << "\"";
            }
            EXPECT_TRUE(seen.insert({t.scope, ja}).second)
                << "scope " << t.scope << ": \"" << ja << "\" twice";
            // A resource's entry must be one of its texts as they stand now.
            if (t.scope != kAnyTextScope) {
                EXPECT_TRUE(current.count({t.scope, ja}))
                    << "scope " << t.scope << ": \"" << ja << "\" is not a current text";
            }
        }
}

// What the program reads out of a text: printf conversions, the list and field separators, the file
// patterns, the key hints after a tab and the access keys.
struct Shape {
    std::vector<std::string> conversions;
    std::map<char, int> separators;
    std::vector<std::string> patterns;
    std::string keyHint;
    int accessKeys = 0;
};

Shape shapeOf(const std::string& text, bool stringTable)
{
    Shape s;
    static const std::regex conversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator();
         ++it)
        s.conversions.push_back(it->str());
    // A list of the string table ends with its separator; its items may hold other marks.
    std::string separators = stringTable ? "\t" : "\t\b";
    if (stringTable && !text.empty() && (text.back() == '/' || text.back() == ';')) separators += text.back();
    for (char c : separators) s.separators[c] = int(std::count(text.begin(), text.end(), c));
    if (stringTable && text.find('\t') != std::string::npos) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(text.substr(start, tab - start));
        fields.push_back(text.substr(start));
        for (size_t i = 1; i < fields.size(); i += 2) s.patterns.push_back(fields[i]);
    }
    const size_t hint = text.find_first_of("\t\b");
    if (!stringTable && hint != std::string::npos && !hasJapanese(text.substr(hint)))
        s.keyHint = text.substr(hint);
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] != '&') ++s.accessKeys;
            ++i;
        }
    return s;
}

TEST_F(EnglishTextsTest, EnglishKeepsWhatTheProgramReadsOutOfATextAndItsAccessKey)
{
    std::set<int> strings;
    for (int id : registeredStringIds()) strings.insert(id);
    for (std::span<const EnglishText> table : englishTextTables())
        for (const EnglishText& t : table) {
            const bool stringTable = strings.count(t.scope) != 0;
            const Shape ja = shapeOf(t.japanese, stringTable), en = shapeOf(t.english, stringTable);
            const std::string where = "scope " + std::to_string(t.scope) + ": \"" + t.english + "\"";
            EXPECT_EQ(en.conversions, ja.conversions) << where;
            EXPECT_EQ(en.separators, ja.separators) << where;
            EXPECT_EQ(en.patterns, ja.patterns) << where;
            if (!ja.keyHint.empty()) {
                EXPECT_EQ(en.keyHint, ja.keyHint) << where;
            }
            EXPECT_EQ(en.accessKeys, ja.accessKeys) << where;
        }
}

TEST_F(EnglishTextsTest, TheInstalledLanguageReachesTheStringTableAndFallsBackToTheText)
{
    installInterfaceLanguage(UiLanguage::English);
    EXPECT_STREQ(loadString(kStrSaveFailed), "Could not save the file");
    EXPECT_STREQ(appString(kStrMemoryShort), "Not enough memory");
    EXPECT_STREQ(localisedText(dlgNewImage, "新規作成"), "New Image");
    EXPECT_STREQ(localisedText("新規作成"), "Untitled");
    EXPECT_STREQ(localisedText(dlgNewImage, "ｷｬﾝｾﾙ"), "Cancel");  // from the shared words
    EXPECT_STREQ(localisedText("ﾚｲﾔ1"), "ﾚｲﾔ1");                  // not a text of the program
    installInterfaceLanguage(UiLanguage::Japanese);
    EXPECT_STREQ(loadString(kStrSaveFailed), "保存に失敗しました");
    EXPECT_STREQ(localisedText(dlgNewImage, "新規作成"), "新規作成");
}

// Every template's labels fit their controls in the dialog's own font, in both languages. The
// brush controls' template only creates its controls: the window lays them out in pixels.
TEST_F(EnglishTextsTest, EveryTemplatesLabelsFitTheirControlsInBothLanguages)
{
    WindowHandle host = createDialogParam(dlgVersion, nullptr, nullptr, 0);
    ASSERT_NE(host, nullptr);
    for (UiLanguage language : {UiLanguage::Japanese, UiLanguage::English}) {
        installInterfaceLanguage(language);
        for (int number : registeredDialogTemplates()) {
            if (number == kControlWindowTemplate) continue;
            const bool child = (findDialogTemplate(number)->style & WS_CHILD) != 0;
            WindowHandle dialog = createDialogParam(number, child ? host : nullptr, nullptr, 0);
            ASSERT_NE(dialog, nullptr) << number;
            for (const std::string& unfit : unfitControlTexts(dialog))
                ADD_FAILURE() << (language == UiLanguage::English ? "English" : "Japanese") << " template "
                              << number << " " << unfit;
            destroyWindow(dialog);
        }
    }
    destroyWindow(host);
}

}  // namespace
