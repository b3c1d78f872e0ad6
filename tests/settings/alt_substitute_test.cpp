// The key that plays Alt's part: which keys count, what the dialog's choices stand for and how a
// stored value is read back.
#include <gtest/gtest.h>

#include <set>

#include "settings/alt_substitute.h"
#include "settings/app_settings.h"

namespace {

constexpr unsigned kShift = 0x10, kControl = 0x11, kAlt = 0x12, kSuper = 0x5B, kRightSuper = 0x5C;

TEST(AltSubstitute, KeysThatPlayAlt)
{
    struct Case {
        std::int32_t substitute;
        std::set<unsigned> held;
        bool alt;
        bool takesCtrlShift;
    };
    const Case cases[] = {
        {altSubstituteNone, {}, false, false},
        {altSubstituteNone, {kAlt}, true, false},
        {altSubstituteNone, {kSuper}, false, false},
        {altSubstituteNone, {kControl, kShift}, false, false},
        {altSubstituteSuper, {kSuper}, true, false},
        {altSubstituteSuper, {kRightSuper}, true, false},
        {altSubstituteSuper, {kAlt}, true, false},  // Alt keeps its part
        {altSubstituteSuper, {'X'}, false, false},
        {altSubstituteCtrlShift, {kControl, kShift}, true, true},
        {altSubstituteCtrlShift, {kControl}, false, false},
        {altSubstituteCtrlShift, {kShift}, false, false},
        {altSubstituteCtrlShift, {kAlt, kShift}, true, false},
        {'X', {'X'}, true, false},
        {'X', {'Y'}, false, false},
        {'X', {kControl, kShift}, false, false},
    };
    for (const Case& c : cases) {
        const AltRole r = altRoleNow(c.substitute, [&](unsigned vk) { return c.held.count(vk) != 0; });
        EXPECT_EQ(r.held, c.alt) << c.substitute << " with " << c.held.size() << " keys";
        EXPECT_EQ(r.takesCtrlShift, c.takesCtrlShift) << c.substitute;
    }
}

TEST(AltSubstitute, ChoicesAndStoredValues)
{
    // Every choice maps to a value and back; the letters run A to Z after the three keys.
    for (int i = 0; i < kAltSubstituteChoiceCount; ++i) {
        const std::int32_t v = altSubstituteOfChoice(i);
        EXPECT_TRUE(isAltSubstitute(v)) << i;
        EXPECT_EQ(choiceOfAltSubstitute(v), i);
    }
    EXPECT_EQ(altSubstituteOfChoice(3), 'A');
    EXPECT_EQ(altSubstituteOfChoice(kAltSubstituteChoiceCount - 1), 'Z');
    EXPECT_EQ(altSubstituteOfChoice(-1), altSubstituteNone);
    EXPECT_EQ(altSubstituteOfChoice(kAltSubstituteChoiceCount), altSubstituteNone);
    for (const std::int32_t bad : {3, -1, int('a'), int('0'), int('['), 0x5B, 1 << 30})
        EXPECT_FALSE(isAltSubstitute(bad)) << bad;

    // A stored value that is no substitute reads back as none.
    for (const std::int32_t stored : {3, int('z'), 1 << 30, -7}) {
        AppSettings s;
        s.AltSubstitute = stored;
        clampSettingsToRanges(s);
        EXPECT_EQ(s.AltSubstitute, altSubstituteNone) << stored;
    }
    EXPECT_TRUE(isAltSubstituteLetter('Q', 'Q'));
    EXPECT_FALSE(isAltSubstituteLetter('Q', 'R'));
    EXPECT_FALSE(isAltSubstituteLetter(altSubstituteSuper, 0x5B));
    EXPECT_FALSE(isAltSubstituteLetter(altSubstituteNone, 0));
    AppSettings kept;
    kept.AltSubstitute = 'Q';
    clampSettingsToRanges(kept);
    EXPECT_EQ(kept.AltSubstitute, 'Q');
}

}  // namespace
