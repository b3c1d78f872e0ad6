/*
 * Pins down the exact bytes, limits and built-in contents of brush entries and brush tips. Entries
 * are checked through their byte form, name cutting and clamping, then through the installed brush
 * list. Tips are 100 x 100 coverage maps stored row by row, so texel (row, column) sits at row *
 * 100 + column. They are checked as generated shapes, as the installed set and as conversions from
 * a picture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "paint/brush_entry.h"
#include "paint/builtin_brushes.h"
#include "paint/tip_generators.h"

TEST(BrushEntry, SerialisesByteExactLittleEndian)
{
    BrushEntry e;
    // Clears the name bytes after the terminator too, which both the expected bytes and the
    // whole-struct comparison rely on.
    std::memset(&e, 0, sizeof e);
    setBrushName(e, "abc");
    // Two different bytes, so a wrong byte order shows: 0x12 must come first, at offset 16, right
    // after the 16 name bytes. The one-byte fields all differ as well, which exposes any two that
    // are swapped.
    e.size = 0x0312;
    e.density = 200;
    e.minSize = 19;
    e.minDensity = 20;
    e.interval = 21;
    e.pressure = 22;
    e.smoothing = 23;
    e.tip = 14;
    e.flags = 5;
    e.key = 0x41;
    e.smoothingType = 2;
    uint8_t bytes[kBrushEntrySize];
    brushEntryToBytes(e, bytes);
    const uint8_t expected[kBrushEntrySize] = {'a', 'b', 'c',  0,    0,   0,  0,  0,  0,  0,  0,  0, 0,    0,
                                               0,   0,   0x12, 0x03, 200, 19, 20, 21, 22, 23, 14, 5, 0x41, 2};
    EXPECT_EQ(0, std::memcmp(bytes, expected, kBrushEntrySize));
    BrushEntry back = brushEntryFromBytes(bytes);
    EXPECT_EQ(0, std::memcmp(&back, &e, sizeof e));
    EXPECT_EQ(0x0312, back.size);
}

TEST(BrushEntry, NameIsCutWithoutSplittingADoubleByteCharacter)
{
    BrushEntry e;
    // 7 double-byte characters (14 bytes) then one more: the 8th would need bytes 14 and 15.
    setBrushName(e, "\x83\x79\x83\x79\x83\x79\x83\x79\x83\x79\x83\x79\x83\x79\x83\x79");
    EXPECT_EQ(14u, std::strlen(e.name));
    // The single byte shifts the pairs: 1 + 7 x 2 = 15 bytes fit exactly, leaving byte 15 for the
    // terminator.
    setBrushName(e, "a\x83\x79\x83\x79\x83\x79\x83\x79\x83\x79\x83\x79\x83\x79");
    EXPECT_EQ(15u, std::strlen(e.name));
    EXPECT_EQ(0, e.name[15]);
}

TEST(BrushEntry, ClampBringsHostileValuesIntoRange)
{
    BrushEntry e;
    // Sets every bit, so the results below are the upper limits; flags keeps just its three low
    // bits.
    std::memset(&e, 0xff, sizeof e);
    clampBrushEntry(e);
    EXPECT_EQ(1000, e.size);
    EXPECT_EQ(100, e.minSize);
    EXPECT_EQ(100, e.interval);
    EXPECT_EQ(26, e.smoothing);
    EXPECT_EQ(15, e.tip);
    EXPECT_EQ(7, e.flags);
    EXPECT_EQ(2, e.smoothingType);
    // All zeros test the lower limits: size rises to 5, density and interval to 1.
    std::memset(&e, 0, sizeof e);
    clampBrushEntry(e);
    EXPECT_EQ(5, e.size);
    EXPECT_EQ(1, e.density);
    EXPECT_EQ(1, e.interval);
}

TEST(BuiltinBrushes, PenEraserAndSpares)
{
    BrushList list;
    installBuiltinBrushList(list);
    const BrushEntry& pen = list.entries[0];
    EXPECT_STREQ("\x83\x79\x83\x93", pen.name);
    EXPECT_EQ(80, pen.size);
    EXPECT_EQ(255, pen.density);
    EXPECT_EQ(0, pen.minSize);
    EXPECT_EQ(100, pen.minDensity);
    EXPECT_EQ(10, pen.interval);
    EXPECT_EQ(50, pen.pressure);
    EXPECT_EQ(3, pen.smoothing);
    EXPECT_EQ(1, pen.tip);
    EXPECT_EQ(1, pen.flags);
    const BrushEntry& eraser = list.entries[1];
    EXPECT_STREQ("\x8f\xc1\x82\xb5\x83\x53\x83\x80", eraser.name);
    EXPECT_EQ(200, eraser.size);
    EXPECT_EQ(100, eraser.minSize);
    EXPECT_EQ(20, eraser.interval);
    EXPECT_EQ(1, eraser.smoothing);
    EXPECT_EQ(0, eraser.tip);
    EXPECT_EQ(3, eraser.flags);
    // The spare entries are copies of the pen under another name, compared byte for byte so that
    // no field is missed.
    for (int i = 2; i < kBrushCount; ++i) {
        BrushEntry expect = pen;
        setBrushName(expect, "---");
        EXPECT_EQ(0, std::memcmp(&expect, &list.entries[i], sizeof expect)) << i;
    }
}

TEST(TipGenerators, HardDiscCentreCornerAndRim)
{
    // Static storage keeps the texel array off the stack.
    static uint8_t t[kTipTexels];
    generateHardDisc(t);
    EXPECT_EQ(255, t[50 * 100 + 50]);
    EXPECT_EQ(0, t[0]);
    // A texel on the rim is only partly covered, so its value lies strictly between empty and
    // full.
    const int rim = t[50];  // row 0, column 50
    EXPECT_GT(rim, 0);
    EXPECT_LT(rim, 255);
    // Symmetric in rows and columns.
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) ASSERT_EQ(t[i * 100 + j], t[j * 100 + i]);
}

TEST(TipGenerators, GradientProfile)
{
    static uint8_t t[kTipTexels];
    // The outer value comes first and the centre value second.
    generateGradient(t, 64, 255);
    EXPECT_GE(t[50 * 100 + 50], 250);
    EXPECT_EQ(0, t[0]);
    EXPECT_EQ(0, t[99 * 100 + 99]);
    // Just inside the rim on the middle row: close to the outer value.
    int j = 0;
    while (t[50 * 100 + j] == 0) ++j;
    // The first non-zero texel can lie partly outside the disc, where empty samples pull its mean
    // down. One step further in, the value is near the outer one: column 1 reads 70 in the sample
    // grid test.
    ++j;  // the first wholly covered texel
    EXPECT_NEAR(t[50 * 100 + j], 64, 12);
    generateGradient(t, 0, 192);
    EXPECT_LE(t[50 * 100 + 50], 192);
    // The centre texel averages samples that lie slightly off the centre, so it may fall a little
    // short of the peak.
    EXPECT_GE(t[50 * 100 + 50], 188);
}

TEST(TipGenerators, TexelValuesOfTheSampleGrid)
{
    // Texel = (255 x samples inside) / 25 for the hard disc, the mean of the truncated profile
    // values for the gradient; (row, column) with the samples at row - 50 + 0.2k, column - 50 + 0.2l.
    static uint8_t t[kTipTexels];
    generateHardDisc(t);
    struct Texel {
        int row, col, value;
    };
    // 102 is 255 x 10 / 25 and 153 is 255 x 15 / 25. Opposite rims differ because samples start at
    // the texel's low edge: column 0 spans -50 to -49.2 and column 99 spans 49 to 49.8, so more of
    // the latter fall inside. (85, 85) has a single sample inside: 255 / 25 = 10.2, cut to 10.
    for (const Texel& c : {Texel{50, 0, 102}, Texel{0, 50, 102}, Texel{50, 50, 255}, Texel{15, 15, 255},
                           Texel{85, 85, 10}, Texel{99, 50, 153}, Texel{50, 99, 153}})
        EXPECT_EQ(c.value, t[c.row * 100 + c.col]) << c.row << "," << c.col;
    struct Gradient {
        int outer, centre, row, col, value;
    };
    // The pairs with 200 and 10 run the other way, darker at the rim than in the middle, so the
    // profile must handle a falling as well as a rising range.
    for (const Gradient& c :
         {Gradient{64, 255, 50, 50, 254}, Gradient{64, 255, 50, 1, 70}, Gradient{64, 255, 30, 70, 192},
          Gradient{0, 192, 50, 50, 191}, Gradient{0, 192, 20, 50, 123}, Gradient{200, 10, 50, 50, 10},
          Gradient{200, 10, 10, 40, 138}}) {
        generateGradient(t, c.outer, c.centre);
        EXPECT_EQ(c.value, t[c.row * 100 + c.col])
            << c.outer << "/" << c.centre << " " << c.row << "," << c.col;
    }
}

TEST(TipGenerators, BuiltinSetNamesAndMark)
{
    static TipSet set;
    // Cleared first, so that finding it set afterwards proves the install marks the set as
    // changed.
    set.modified = false;
    installBuiltinTipSet(set);
    EXPECT_TRUE(set.modified);
    EXPECT_STREQ("\x83\x79\x83\x93/\x8d\x64", set.tips[0].name);
    EXPECT_STREQ("\x83\x79\x83\x93/\x8f\x5f", set.tips[1].name);
    EXPECT_STREQ("\x83\x75\x83\x89\x83\x56", set.tips[2].name);
    static uint8_t hard[kTipTexels], soft[kTipTexels];
    // The first two tips must equal freshly generated shapes, which ties the installed set to the
    // generators tested above.
    generateHardDisc(hard);
    generateGradient(soft, 64, 255);
    EXPECT_EQ(0, std::memcmp(hard, set.tips[0].texels, kTipTexels));
    EXPECT_EQ(0, std::memcmp(soft, set.tips[1].texels, kTipTexels));
    // The remaining tips are placeholders: a dashed name and no coverage at all.
    for (int i = 3; i < kTipCount; ++i) {
        EXPECT_STREQ("------", set.tips[i].name);
        for (int k = 0; k < kTipTexels; ++k) ASSERT_EQ(0, set.tips[i].texels[k]);
    }
}

#include "core/image32.h"
#include "paint/tip_from_image.h"

TEST(TipFromImage, ConvertsOnlyPicturesOf100By100)
{
    static TipSet set;
    installBuiltinTipSet(set);
    Image32 img;
    ASSERT_TRUE(img.create(100, 100));
    // The top byte is 0 here and the picture still converts by its colours, so with the last
    // argument false that byte plays no part.
    img.fill(0x00ffffff);
    img.putPixel(3, 7, 0x00000000);
    img.putPixel(4, 7, 0x00ff0000);
    EXPECT_EQ(TipImageResult::Done, tipFromImage(set, 0, img, false));
    EXPECT_EQ(0, set.tips[0].texels[50 * 100 + 50]);  // white: empty
    // Pixel (x 3, y 7) becomes row 7, column 3: the picture is neither flipped nor transposed.
    EXPECT_EQ(255, set.tips[0].texels[7 * 100 + 3]);  // black: full
    EXPECT_EQ(179, set.tips[0].texels[7 * 100 + 4]);  // pure red: 255 - (77 * 255 >> 8)
    img.fill(0x80000000);
    EXPECT_EQ(TipImageResult::Done, tipFromImage(set, 5, img, true));
    // With the last argument true the top byte, 0x80, becomes the coverage. Going by colour, black
    // would have given 255.
    EXPECT_EQ(0x80, set.tips[5].texels[1234]);

    Image32 narrow;
    ASSERT_TRUE(narrow.create(99, 100));
    narrow.fill(0);
    // Remembers one texel from the middle of the tip, to show that a refused picture leaves the
    // tip as it was.
    const uint8_t before = set.tips[1].texels[5050];
    EXPECT_EQ(TipImageResult::WrongSize, tipFromImage(set, 1, narrow, false));
    EXPECT_EQ(before, set.tips[1].texels[5050]);
    // The picture has the right size here; tip number 16 is past the last one, 15, and is refused
    // with the same result.
    EXPECT_EQ(TipImageResult::WrongSize, tipFromImage(set, 16, img, false));
}
