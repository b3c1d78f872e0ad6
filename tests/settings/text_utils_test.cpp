/*
 * Checks the text helpers for paths, file names and fixed-size fields, mostly by tables of inputs
 * and expected results. Many inputs contain Japanese characters, because the helpers must treat a
 * multi-byte character as one unit. File-name errors are reported through a callback, which the
 * test replaces with one that records its arguments in two globals.
 */
#include "settings/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct PathCase {
    const char* path;
    const char* fileName;
    const char* folder;
    const char* extension;
    const char* baseName;
};

TEST(TextUtils, PathParts)
{
    // Both slash kinds separate, and the last of either decides. The extension starts after the
    // last dot of the file name, so "a.b.c" gives "c", while the dots in "/dir.with.dots" do not
    // count.
    const PathCase cases[] = {
        {"/home/user/pic.lnt", "pic.lnt", "/home/user", "lnt", "pic"},
        {"C:\\draw\\ファイル.png", "ファイル.png", "C:\\draw", "png", "ファイル"},
        {"C:\\mixed/dir\\a.b.c", "a.b.c", "C:\\mixed/dir", "c", "a.b"},
        {"name", "name", "", "", "name"},
        {"/dir.with.dots/noext", "noext", "/dir.with.dots", "", "noext"},
        {"/folder/", "", "/folder", "", ""},
        {"", "", "", "", ""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(fileNameOfPath(c.path), c.fileName) << c.path;
        EXPECT_EQ(folderOfPath(c.path), c.folder) << c.path;
        EXPECT_EQ(extensionOfPath(c.path), c.extension) << c.path;
        EXPECT_EQ(baseNameOfPath(c.path), c.baseName) << c.path;
    }
}

TEST(TextUtils, StripQuotes)
{
    EXPECT_EQ(stripQuotes("\"/a b/c.lnt\""), "/a b/c.lnt");
    EXPECT_EQ(stripQuotes("\"a\""), "a");
    EXPECT_EQ(stripQuotes("\"\""), "\"\"");  // shorter than three characters
    EXPECT_EQ(stripQuotes("plain"), "plain");
    EXPECT_EQ(stripQuotes("\"/絵\""), "/絵");
    EXPECT_EQ(stripQuotes("\"/x絵"), "/x");  // the whole last character goes
}

const char* gShownText = nullptr;
const char* gShownCaption = nullptr;
// Keeps the pointers and not the text, so the strings must still exist when the test compares them
// after the call.
void recordMessage(const char* text, const char* caption)
{
    gShownText = text;
    gShownCaption = caption;
}

TEST(TextUtils, FileNameCheck)
{
    for (const char* bad : {"a\\b", "a/b", "a:b", "a,b", "a;b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"})
        EXPECT_FALSE(checkFileName(bad)) << bad;
    EXPECT_TRUE(checkFileName("ソ.png"));  // katakana so; its CP932 trail byte is the backslash code
    EXPECT_TRUE(checkFileName("frame 001-a_b.png"));

    // Cleared first, so a null pointer afterwards proves that an accepted name raised no message.
    gShownText = gShownCaption = nullptr;
    EXPECT_TRUE(checkFileName("ok", recordMessage));
    EXPECT_EQ(gShownText, nullptr);
    EXPECT_FALSE(checkFileName("a:b", recordMessage));
    ASSERT_NE(gShownText, nullptr);
    EXPECT_STREQ(gShownText, "\\ / : , ; * ? \" < > |\nはファイル名に使用できません");
    EXPECT_STREQ(gShownCaption, "ファイル名エラー");
}

TEST(TextUtils, Utf8FieldCutsOnCharacterBoundary)
{
    // "aアイ" = 1 + 3 + 3 bytes
    const std::string text = "a\xE3\x82\xA2\xE3\x82\xA4";
    // Characters end at bytes 1, 4 and 7. A limit of 6 falls inside the last one and backs up to
    // 4; a limit of 3 backs up to 1.
    EXPECT_EQ(utf8CutLength(text, 7), 7u);
    EXPECT_EQ(utf8CutLength(text, 6), 4u);
    EXPECT_EQ(utf8CutLength(text, 5), 4u);
    EXPECT_EQ(utf8CutLength(text, 4), 4u);
    EXPECT_EQ(utf8CutLength(text, 3), 1u);
    EXPECT_EQ(utf8CutLength(text, 0), 0u);

    char field[6];
    std::memset(field, 'x', sizeof field);
    // One byte of the six is for the terminator, so five remain and the cut falls at 4. The last
    // byte was 'x' and must be zero too.
    copyToFieldUtf8(field, sizeof field, text);
    EXPECT_STREQ(field, "a\xE3\x82\xA2");
    EXPECT_EQ(field[5], 0);

    // Broken text is still cut within the field.
    const std::string garbage(40, '\x80');
    // 0x80 is a continuation byte, so there is no character start to back up to; the field still
    // takes 31 bytes and a terminator.
    char small[32];
    copyToFieldUtf8(small, sizeof small, garbage);
    EXPECT_EQ(std::strlen(small), 31u);
}

TEST(TextUtils, ProgramFolder)
{
    std::string folder = programFolderPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_EQ(programFolderPath("config.ini"), folder + "/config.ini");
}

}  // namespace
