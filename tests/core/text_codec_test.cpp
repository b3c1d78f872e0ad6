/*
 * Checks conversion between UTF-8 and CP932, the cutting of text to a byte limit, and the
 * processor test. Expected CP932 text is spelled as raw bytes, so a conversion is compared with
 * fixed values and not just with its own inverse. The cases share no state, and each calls the
 * converters directly with no setup.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "core/cpu_check.h"
#include "core/text_codec.h"

TEST(TextCodec, RoundTripsJapanese)
{
    // "ﾚｲﾔ1" (half-width katakana), "表示しない", "フレーム（コマ）"
    const struct {
        const char* utf8;
        // A hex escape swallows every hex digit after it, so a literal is split where a plain
        // digit or a letter from a to f follows.
        const char* sjis;
    } cases[] = {
        {"ﾚｲﾔ1",
         "\xDA\xB2\xD4"
         "1"},
        {"表示しない", "\x95\x5C\x8E\xA6\x82\xB5\x82\xC8\x82\xA2"},
        {"確認", "\x8A\x6D\x94\x46"},
        {"abc", "abc"},
        {"", ""},
        {"～", "\x81\x60"},  // CP932's wave dash mapping (U+FF5E)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp932(c.utf8), std::string(c.sjis)) << c.utf8;
        EXPECT_EQ(cp932ToUtf8(c.sjis), std::string(c.utf8)) << c.utf8;
    }
}

TEST(TextCodec, UnmappableAndMalformedBecomeQuestionMarks)
{
    // The four bytes of one character give a single mark, not four.
    EXPECT_EQ(utf8ToCp932("a\xF0\x9F\x98\x80"
                          "b"),
              "a?b");                           // emoji: no CP932 form
    // C3 needs a continuation byte; the bracket is not one, so it survives as text.
    EXPECT_EQ(utf8ToCp932("a\xC3(b"), "a?(b");  // broken sequence
    EXPECT_EQ(utf8ToCp932("x\xE3\x81"), "x?");  // cut at the end
    EXPECT_EQ(cp932ToUtf8("a\x82"), "a?");      // lone lead byte at the end
    EXPECT_EQ(cp932ToUtf8("\x85\x40z"), "?z");  // unassigned double-byte code
    std::string out;
    // The explicit length keeps the zero byte and what follows it; a plain literal would end at
    // "a".
    EXPECT_TRUE(cp932ToUtf8(std::string_view("a\0b", 3), out));
    EXPECT_EQ(out, std::string("a\0b", 3));
}

TEST(TextCodec, LeadBytes)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        bool expect = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(isLeadByte(static_cast<uint8_t>(b)), expect) << b;
    }
}

TEST(TextCodec, CutOnCharacterBoundaries)
{
    const std::string sjis = "a\x82\xA0\x82\xA2z";  // a, two double-byte characters, z
    EXPECT_EQ(cutSjisLength(sjis, 0), 0u);
    EXPECT_EQ(cutSjisLength(sjis, 1), 1u);
    EXPECT_EQ(cutSjisLength(sjis, 2), 1u);  // would split the first character
    EXPECT_EQ(cutSjisLength(sjis, 3), 3u);
    EXPECT_EQ(cutSjisLength(sjis, 4), 3u);
    EXPECT_EQ(cutSjisLength(sjis, 100), sjis.size());
    EXPECT_EQ(cutSjisLength("\xDA\xB2", 1), 1u);  // half-width katakana are single bytes

    const std::string utf8 = "aあb";  // a, 3 bytes, b
    EXPECT_EQ(cutUtf8Length(utf8, 1), 1u);
    EXPECT_EQ(cutUtf8Length(utf8, 2), 1u);
    EXPECT_EQ(cutUtf8Length(utf8, 3), 1u);
    // The middle character fills bytes 1 to 3, so a limit of 4 is the first that admits it.
    EXPECT_EQ(cutUtf8Length(utf8, 4), 4u);
    EXPECT_EQ(cutUtf8Length(utf8, 9), 5u);

    char field[4];
    std::memset(field, 'x', sizeof field);
    // Four bytes hold three of text plus the terminator: "a" and one double-byte character fit
    // exactly.
    copySjisField(field, sizeof field, "a\x82\xA0\x82\xA2");
    EXPECT_EQ(std::string(field), "a\x82\xA0");
    // Here the double-byte character would fill the field and leave no room for the terminator, so
    // it is dropped whole.
    copySjisField(field, sizeof field, "ab\x82\xA0");
    EXPECT_EQ(std::string(field), "ab");
    EXPECT_EQ(field[3], 0);
}

TEST(TextCodec, UsableFromSeveralThreads)
{
    std::string a, b;
    std::thread t([&] { a = cp932ToUtf8("\x8A\x6D\x94\x46"); });
    b = utf8ToCp932("確認");
    // The join must come before a is read, since the other thread writes it.
    t.join();
    EXPECT_EQ(a, "確認");
    EXPECT_EQ(b, "\x8A\x6D\x94\x46");
}

TEST(ProcessorCheck, Decision)
{
    EXPECT_TRUE(processorSupportedBy(true, 1, 1u << 23));
    EXPECT_TRUE(processorSupportedBy(true, 13, 0xffffffffu));
    EXPECT_FALSE(processorSupportedBy(false, 13, 1u << 23));
    EXPECT_FALSE(processorSupportedBy(true, 0, 1u << 23));
    // Every bit except 23 is set, so that bit alone decides the refusal.
    EXPECT_FALSE(processorSupportedBy(true, 5, ~(1u << 23)));
    EXPECT_TRUE(processorSupported());  // every x86-64 processor has MMX
}
