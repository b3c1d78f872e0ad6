/*
 * Checks font name lookup from two sides: single names are resolved to a family, and the whole
 * list of selectable names is built and examined. The expected families are spelled out literally,
 * so the results depend on those fonts being installed on the machine that runs the tests.
 */
#include "platform/font_mapping.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>

TEST(FontMapping, WindowsNamesMapToTheirInstalledStandIns)
{
    struct Case {
        const char* name;
        const char* installed;
    };
    // Full-width and ASCII spellings share one target and letter case does not matter: "MS
    // PGothic" and "ms pgothic" both give IPAPGothic.
    const Case cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"},        {"MS PGothic", "IPAPGothic"}, {"ms pgothic", "IPAPGothic"},
        {"ＭＳ ゴシック", "IPAGothic"},           {"MS Gothic", "IPAGothic"},   {"Arial", "Liberation Sans"},
        {"Liberation Serif", "Liberation Serif"},  // installed names are themselves
    };
    for (const Case& c : cases) EXPECT_EQ(installedFontFor(c.name), c.installed) << c.name;
}

TEST(FontMapping, UnknownNamesGetAnInstalledJapaneseFamily)
{
    // fontconfig's own choice, asked to prefer Japanese glyphs: one of the installed families that
    // have them, never a Latin-only default.
    const std::vector<std::string> japanese = {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP",
                                               "Noto Serif CJK JP", "Noto Sans Mono CJK JP"};
    for (const char* name : {"No Such Family Here", ""}) {
        const std::string family = installedFontFor(name);
        EXPECT_NE(std::find(japanese.begin(), japanese.end(), family), japanese.end())
            << name << " -> " << family;
    }
}

TEST(FontMapping, ListOffersInstalledFamiliesAndMappedWindowsNamesSortedOnce)
{
    const std::vector<std::string> names = fontListNames();
    auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has("ＭＳ Ｐゴシック"));
    EXPECT_TRUE(has("ＭＳ ゴシック"));
    EXPECT_TRUE(has("Arial"));
    EXPECT_TRUE(has("Liberation Sans"));
    EXPECT_TRUE(has("IPAPGothic"));
    // A strict less-than that ignores case rules out duplicates as well as disorder: "Arial" next
    // to "arial" would compare as 0 and fail.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(strcasecmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " / " << names[i];
}
