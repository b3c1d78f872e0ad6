/*
 * Checks the INI reader and writer on which the settings files rest. The reader takes text or a
 * file, a section is then selected, and lookups answer from that section or give the caller's
 * default. Much of it pins down exact matching rules, which decide how files edited by hand are
 * understood. The rest covers damaged or very large input, and the writer's output byte for byte.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Keys match exactly, spaces and case included, while values are lenient. Text after the closing
// bracket of a header is ignored, and a number may have leading spaces and trailing letters, so "
// 12ab" reads as 12.
TEST(IniFile, LookupRules)
{
    IniFile ini;
    ASSERT_TRUE(
        ini.loadText("[Env]extra text\r\n"
                     "A=1\r\n"
                     " B=2\r\n"
                     "C =3\r\n"
                     "D=  12ab\r\n"
                     "E=\r\n"
                     "F=x y \r\n"
                     "A=99\r\n"
                     "G=-42\n"
                     "H=+7\r"
                     "I=abc\r\n"
                     "[Other]\r\n"
                     "J=5\r\n"
                     "[Env]\r\n"
                     "K=6"));
    ini.selectSection("Env");
    ASSERT_TRUE(ini.sectionSelected());
    EXPECT_EQ(ini.getNumber("A", -1), 1);   // first of two equal keys
    EXPECT_EQ(ini.getNumber("B", -1), -1);  // space before the key
    EXPECT_EQ(ini.getNumber("C", -1), -1);  // space before "="
    EXPECT_EQ(ini.getNumber("D", -1), 12);
    EXPECT_EQ(ini.getText("E", "def"), "");
    // A key that is present but empty counts as 0; the default is for missing keys.
    EXPECT_EQ(ini.getNumber("E", -1), 0);
    EXPECT_EQ(ini.getText("F", ""), "x y ");
    EXPECT_EQ(ini.getNumber("G", 0), -42);
    EXPECT_EQ(ini.getNumber("H", 0), 7);    // lone CR ends a line
    EXPECT_EQ(ini.getNumber("I", 5), 0);    // not a number: 0, not the default
    EXPECT_EQ(ini.getNumber("J", -1), -1);  // next section
    EXPECT_EQ(ini.getNumber("K", -1), -1);  // second [Env] is never seen
    EXPECT_EQ(ini.getText("missing", "dflt"), "dflt");

    ini.selectSection("Other");
    EXPECT_EQ(ini.getNumber("J", -1), 5);
    // A failed selection drops the earlier one, so lookups give the default and do not go on
    // reading [Other].
    ini.selectSection("env");  // case differs
    EXPECT_FALSE(ini.sectionSelected());
    EXPECT_EQ(ini.getNumber("A", -3), -3);
}

TEST(IniFile, LineBreaksAndLastLine)
{
    IniFile ini;
    ASSERT_TRUE(ini.loadText("[S]\rA=1\r\rB=2\n\nC=3\r\n\r\nD=4"));
    // CR LF is one line break, while CR CR and LF LF are two. That gives the header, four keys and
    // three empty lines: 8.
    EXPECT_EQ(ini.lineCount(), 8u);
    ini.selectSection("S");
    EXPECT_EQ(ini.getNumber("A", 0), 1);
    EXPECT_EQ(ini.getNumber("B", 0), 2);
    EXPECT_EQ(ini.getNumber("C", 0), 3);
    EXPECT_EQ(ini.getNumber("D", 0), 4);  // no line end after the last line
}

TEST(IniFile, NumberedAndWrappingNumbers)
{
    IniFile ini;
    // The last value does not fit even in 64 bits, so the digits must wrap while being read. A
    // conversion that saturates would give a different result.
    ASSERT_TRUE(ini.loadText("[N]\r\n0=10\r\n1=-2147483648\r\n2=4294967295\r\n3=99999999999999999999\r\n"));
    ini.selectSection("N");
    EXPECT_EQ(ini.getNumbered(0, -1), 10);
    EXPECT_EQ(ini.getNumbered(1, -1), INT32_MIN);
    // 4294967295 is 0xFFFFFFFF, which is -1 as a signed 32-bit number. Unsigned colours rely on
    // this.
    EXPECT_EQ(ini.getNumbered(2, 0), -1);
    EXPECT_EQ(ini.getNumbered(3, 0), 1661992959);  // wraps modulo 2^32
    EXPECT_EQ(ini.getNumbered(4, 77), 77);
}

TEST(IniFile, FixedFieldCutsOnCharacterBoundary)
{
    IniFile ini;
    // 10 ASCII bytes, then three-byte characters.
    ASSERT_TRUE(ini.loadText("[T]\r\nF=0123456789あいうえおかきくけこ\r\n"));
    ini.selectSection("T");
    char field[16];
    ini.getTextField("F", field, sizeof field, "");
    EXPECT_STREQ(field, "0123456789あ");  // 13 bytes: the next character would need 16
    // The default goes through the same field and must fully replace the longer text left there.
    ini.getTextField("nothing", field, sizeof field, "dflt");
    EXPECT_STREQ(field, "dflt");
}

TEST(IniFile, HostileFiles)
{
    TempDir dir;
    IniFile ini;
    EXPECT_FALSE(ini.load(dir.file("missing.ini")));
    writeBytes(dir.file("empty.ini"), "");
    // An empty file counts as a failed load, the same as a missing one.
    EXPECT_FALSE(ini.load(dir.file("empty.ini")));
    EXPECT_EQ(ini.lineCount(), 0u);
    EXPECT_FALSE(ini.load(dir.path()));  // a directory
    ini.selectSection("Env");
    EXPECT_EQ(ini.getNumber("A", 3), 3);

    // A line of 1 MB, binary garbage with zero bytes, then the section.
    std::string text = "[Env]\r\nLong=" + std::string(1 << 20, 'z') + "\r\n";
    for (int i = 0; i < 4096; ++i) {
        // 37 is odd, so the 4096 steps run through every byte value 16 times, line ends and zeros
        // included.
        char c = static_cast<char>((i * 37) & 0xFF);
        text += c == '[' ? ']' : c;  // a "[" at a line start would end the section
    }
    static const char tail[] = "\r\nA=5\r\nZ=1\0hidden=2\r\nY=3\0";
    // sizeof - 1 drops the literal's own terminator but keeps the two zero bytes written inside
    // it, which a plain C string conversion would stop at.
    text += std::string(tail, sizeof tail - 1);
    writeBytes(dir.file("big.ini"), text);
    ASSERT_TRUE(ini.load(dir.file("big.ini")));
    ini.selectSection("Env");
    EXPECT_EQ(ini.getText("Long", "").size(), 1u << 20);
    EXPECT_EQ(ini.getNumber("A", 0), 5);
    EXPECT_EQ(ini.getNumber("Y", 0), 3);
    EXPECT_EQ(ini.getNumber("hidden", 0), 0);  // text after a zero byte is not seen

    // Oversized files are not read at all.
    writeBytes(dir.file("huge.ini"), "[Env]\r\nA=1\r\n" + std::string(IniFile::kMaxFileSize, '\n'));
    EXPECT_FALSE(ini.load(dir.file("huge.ini")));
}

TEST(IniFile, LargeSectionKeepsFirstOccurrences)
{
    // 20 000 distinct keys, then every key again with another value.
    std::string text = "[S]\n";
    // The second pass gives -1 to each key, so a lookup that took the last occurrence would show
    // it at once.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 20000; ++i)
            text += "k" + std::to_string(i) + "=" + std::to_string(pass == 0 ? i : -1) + "\n";
    }
    text += "[T]\nk5=5\n";
    IniFile ini;
    ASSERT_TRUE(ini.loadText(text));
    ini.selectSection("S");
    // Repeated keys are dropped from the list as well, and the remaining ones keep their order in
    // the file.
    EXPECT_EQ(ini.sectionEntries().size(), 20000u);
    for (int i : {0, 1, 9999, 14321, 19999}) EXPECT_EQ(ini.getNumber("k" + std::to_string(i), -7), i);
    EXPECT_EQ(ini.getNumber("k20000", -7), -7);
    EXPECT_EQ(ini.sectionEntries()[12345].first, "k12345");
    ini.selectSection("T");
    EXPECT_EQ(ini.getNumber("k5", 0), 5);
    // k6 exists in [S] but not here, so entries of the earlier selection must be gone.
    EXPECT_EQ(ini.getNumber("k6", 0), 0);
}

TEST(IniWriter, Lines)
{
    IniWriter out;
    out.section("File");
    out.number("n", -5);
    out.number("u", 65535);
    out.text("t", " value with = and spaces ");
    // A line break inside a value would start a new line in the file and could pass for another
    // key, so the value ends there.
    out.text("broken", "line1\nline2");
    EXPECT_EQ(out.data(), "[File]\r\nn=-5\r\nu=65535\r\nt= value with = and spaces \r\nbroken=line1\r\n");

    TempDir dir;
    ASSERT_TRUE(out.writeTo(dir.file("w.ini")));
    EXPECT_EQ(readBytes(dir.file("w.ini")), out.data());
}

}  // namespace
