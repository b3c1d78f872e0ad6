/*
 * Pins down what config.ini holds and how its values survive a load. The tests write text or saved
 * records into a temporary folder, load them through loadSettings, and compare either single
 * fields or the whole text from settingsFileText. expectedDefaultFile is the byte-for-byte
 * reference for a file of defaults, and several tests fall back on it to prove that a load left
 * nothing but defaults. The other tests feed in values that are too large, too long, malformed or
 * unknown, and check what each turns into.
 */
#include "settings/app_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace {

// The last line gets its CRLF too, since the result is compared with the file byte for byte.
std::string lines(const std::vector<std::string>& list)
{
    std::string s;
    for (const std::string& l : list) s += l + "\r\n";
    return s;
}

// The complete config.ini written with every default, in the order it must have.
std::string expectedDefaultFile()
{
    // Numbers are decimal, and a colour with its top bit set shows up negative:
    // AnimEditCol2=-2147483648 is 0x80000000. A new setting must be added here at the place where
    // the writer puts it.
    std::vector<std::string> l = {
        "[Linetta]",
        "Version=0",
        "[Window]",
        "MainWinLeft=-10000",
        "MainWinTop=0",
        "MainWinRight=500",
        "MainWinBottom=500",
        "MainShowCmd=1",
        "CtlWinX=-10000",
        "CtlWinY=-10000",
        "LayerWinX=-10000",
        "LayerWinY=-10000",
        "LayerWinH=290",
        "PrevWinLeft=-10000",
        "PrevWinTop=-10000",
        "PrevWinRight=0",
        "PrevWinBottom=0",
        "ImgVWinLeft=-10000",
        "ImgVWinTop=-10000",
        "ImgVWinRight=0",
        "ImgVWinBottom=0",
        "InfoWinX=-10000",
        "InfoWinY=-10000",
        "SListWinLeft=-10000",
        "SListWinTop=-10000",
        "SListWinRight=0",
        "SListWinBottom=0",
        "TextWinX=-10000",
        "TextWinY=-10000",
        "[Env]",
        "ViewFlag=2691",
        "OptFlag=110",
        "PrevFlag=0",
        "ImgVFlag=0",
        "DefImgW=400",
        "DefImgH=400",
        "DefScale=100",
        "CanvasBkCol=11842740",
        "ImageBkCol=16777215",
        "ScaleDownAdd=20",
        "ScaleUpAdd=50",
        "DefHosei=2",
        "GridW=100",
        "GridH=100",
        "GridCol=1073758463",
        "UndoCnt=30",
        "PNGComp=6",
        "JPEGQua=85",
        "AutoSaveMin=5",
        "RBttFunc=0",
        "WheelFunc=0",
        "SideType1=0",
        "SideType2=0",
        "ShiftAdd=10",
        "SaveFlag=0",
        "AnimEditCol1=1090453504",
        "AnimEditCol2=-2147483648",
        "AnimEditCol3=1073742079",
        "AnimEditCol4=637534208",
        "AnimEditCol5=16711680",
        "AnimEditCol6=255",
        "AnimEditFlag=0",
        "LineInLen=0",
        "LineOutLen=0",
        "LineInLen2=0",
        "LineOutLen2=0",
        "BezInLen=0",
        "BezOutLen=0",
        "BezInLen2=0",
        "BezOutLen2=0",
        "PrevScale=100",
        "ImgVScale=100",
        "LastImgW=400",
        "LastImgH=400",
        "ViewBkFlag=3",
        "OpenDir=",
        "SaveDir=",
        "ImgViewDir=",
        "Language=auto",
        "UndoMB=0",
        "[Anim]",
        "fps=10",
        "scale=1",
        "AreaType=0",
        "AreaCnt=10",
        "[ExOut]",
        "GIF_fps=10",
        "GIF_scale=100",
        "GIF_shift=0",
        "GIF_color=0",
        "GIF_bkcol=16777215",
        "Succ_Dir=",
        "Succ_FileName=",
        "Succ_TopNo=0",
        "Succ_Dig=0",
        "Succ_Format=0",
        "Succ_Type=0",
        "Succ_Scale=100",
        "Anim_Format=0",
        "Anim_Alpha=0",
        "Anim_Lossless=1",
        "Anim_Quality=75",
        "Anim_CRF264=18",
        "Anim_CRFVP9=24",
        "Anim_Loop=1",
        "[Draw]",
        "PenBrushNo=0",
        "EraseBrushNo=1",
        "DrawType=0",
        "[Text]",
        "FontName=ＭＳ Ｐゴシック",
        "CharSet=1",
        "FontSize=12",
        "CharSpace=0",
        "LineSpace=0",
        "Flag=256",
        "[NewSizeRecent]",
    };
    // 26214800 is (400 << 16) | 400, so both halves match the default image size of 400.
    for (int i = 0; i < 5; ++i) l.push_back(std::to_string(i) + "=26214800");
    l.push_back("[Palette]");
    for (int i = 0; i < 16; ++i) l.push_back(std::to_string(i) + "=0");
    l.push_back("[Key]");
    l.push_back("cnt=55");
    // (command byte << 8) | key, in table order
    const int keys[55] = {0,     256,   512,   768,   1024,  1280,  1536,  1792,  2048,  8192,  8448,
                          8704,  8960,  16384, 16640, 16896, 17152, 17408, 17664, 17958, 18216, 18432,
                          18688, 18944, 24672, 24908, 25154, 25413, 25684, 25946, 26179, 26368, 26704,
                          26880, 27136, 32768, 33024, 33280, 33536, 33792, 34048, 34304, 40960, 41216,
                          41472, 41728, 41984, 42240, 42496, 42752, 43008, 49152, 49408, 49664, 49920};
    // The number before the equals sign is the place in the table, not the command. Entry 19 is
    // 17958, which is 70 * 256 + 38: command 70 with key 38. A low byte of 0 means that the entry
    // has no key.
    for (int i = 0; i < 55; ++i) l.push_back(std::to_string(i) + "=" + std::to_string(keys[i]));
    for (const char* line : {"[LineArt]", "FillRefer=0", "FillGap=0", "SymMode=0", "SymX=-1", "SymY=-1",
                             "SymCount=6", "PerspX1=-189001", "PerspY1=-189001", "PerspX2=-189001",
                             "PerspY2=-189001", "PerspX3=-189001", "PerspY3=-189001", "PerspThird=0",
                             "[Input]", "AltSubstitute=0"})
        l.push_back(line);
    return lines(l);
}

// The result of one load, held by value so that it outlives the temporary folder it was read from.
struct Loaded {
    AppSettings s;
    WindowPlacementRecord w;
    bool ok = false;
};

Loaded loadText(const std::string& text)
{
    TempDir dir;
    writeBytes(dir.file("config.ini"), text);
    Loaded r;
    r.ok = loadSettings(dir.file("config.ini"), r.s, r.w);
    return r;
}

TEST(AppSettings, DefaultsWithoutFileAndWriteOrder)
{
    TempDir dir;
    AppSettings s;
    WindowPlacementRecord w;
    s.OptFlag = 0;  // must be overwritten by the loader
    // A missing file is reported as false, yet both records are filled with defaults, which the
    // save below then proves.
    EXPECT_FALSE(loadSettings(dir.file("config.ini"), s, w));
    ASSERT_TRUE(saveSettings(dir.file("config.ini"), s, w));
    EXPECT_EQ(readBytes(dir.file("config.ini")), expectedDefaultFile());
    // Freshly built records must give the same text, so the defaults of the constructors and those
    // of the loader have to change together.
    EXPECT_EQ(settingsFileText(AppSettings(), WindowPlacementRecord()), expectedDefaultFile());
}

TEST(AppSettings, SavedFileLoadsBackUnchanged)
{
    AppSettings s;
    WindowPlacementRecord w;
    w.MainWinLeft = 12;
    w.LayerWinH = 333;
    w.TextWinY = -7;
    // 0x9FFF has every bit that the load mask lets through, so nothing is lost on the way back.
    s.ViewFlag = 0x9FFF;
    s.OptFlag = 0x3FF;
    s.DefImgW = 1234;
    // The top bit is set, so the value does not fit a signed 32-bit number and must still come
    // back with the same bits.
    s.GridCol = 0xFF123456;
    // A top byte of 0x80 is the highest density the loader keeps; anything above would be cut and
    // break the comparison.
    s.AnimEditCol[3] = 0x80ABCDEF;
    s.OpenDir = "/home/ユーザー/絵";
    s.Succ_FileName = "frame";
    s.fps = 24;
    s.GIF_bkcol = 0x123456;
    s.EraseBrushNo = 5;
    std::strcpy(s.FontName, "Noto Sans CJK JP");
    s.CharSpace = -3;
    s.NewSizeRecent[2] = (640 << 16) | 480;
    s.Palette[15] = 0xFF00FF;
    // Entry 19 is 17958 by default. 0x4600 is 17920, the same command 70 with its key taken away.
    s.keyTable.entries[19] = 0x4600;
    s.FillRefer = 1;
    s.FillGap = 8;
    s.SymMode = 4;
    s.SymX = 3208;
    s.SymCount = 12;
    s.PerspX1 = -4000;
    s.PerspY3 = 150000;
    s.PerspThird = 1;

    TempDir dir;
    ASSERT_TRUE(saveSettings(dir.file("config.ini"), s, w));
    AppSettings r;
    WindowPlacementRecord rw;
    ASSERT_TRUE(loadSettings(dir.file("config.ini"), r, rw));
    // Equal texts cover every written field at once, but a field that the writer drops or alters
    // the same way both times would go unnoticed. The checks against plain values below catch that
    // for a few fields.
    EXPECT_EQ(settingsFileText(r, rw), settingsFileText(s, w));
    EXPECT_EQ(r.OpenDir, "/home/ユーザー/絵");
    EXPECT_EQ(r.GridCol, 0xFF123456u);
    EXPECT_EQ(rw.LayerWinH, 333);
    EXPECT_EQ(r.FillGap, 8);
    EXPECT_EQ(r.SymX, 3208);
    EXPECT_EQ(r.PerspX1, -4000);
    EXPECT_EQ(r.PerspY3, 150000);
    EXPECT_EQ(r.PerspThird, 1);
}

TEST(AppSettings, LineArtSectionIsOptionalAndClamped)
{
    // A file of an older version has no [LineArt]: everything stays off.
    Loaded old = loadText("[Env]\r\nUndoCnt=50\r\n[Key]\r\ncnt=55\r\n");
    EXPECT_EQ(old.s.FillRefer, 0);
    EXPECT_EQ(old.s.FillGap, 0);
    EXPECT_EQ(old.s.SymMode, 0);
    EXPECT_EQ(old.s.SymX, kSymAxisUnplaced);
    // Each value lies outside its range and goes to the nearest end, such as FillGap 21 to 20 and
    // SymCount 1 to 2, while a negative SymX becomes the unplaced mark. FutureKey is unknown and
    // must not disturb the rest.
    Loaded r = loadText(
        "[LineArt]\r\nFillRefer=7\r\nFillGap=21\r\nSymMode=9\r\nSymX=-5\r\nSymY=999999999\r\n"
        "SymCount=1\r\nFutureKey=3\r\n");
    EXPECT_EQ(r.s.FillRefer, 1);
    EXPECT_EQ(r.s.FillGap, 20);
    EXPECT_EQ(r.s.SymMode, 4);
    EXPECT_EQ(r.s.SymX, kSymAxisUnplaced);
    EXPECT_EQ(r.s.SymY, kMaxSymAxis);
    EXPECT_EQ(r.s.SymCount, 2);
    EXPECT_EQ(loadText("[LineArt]\r\nFillGap=-3\r\nSymCount=13\r\n").s.SymCount, 12);
    const Loaded persp = loadText("[LineArt]\r\nPerspX1=-999999999\r\nPerspY2=999999999\r\nPerspThird=5\r\n");
    // Too low a coordinate ends as the unplaced mark, -189001 in the default file, while too high
    // a one stops at the largest coordinate.
    EXPECT_EQ(persp.s.PerspX1, kPerspUnplaced);
    EXPECT_EQ(persp.s.PerspY2, kMaxPerspCoord);
    EXPECT_EQ(persp.s.PerspThird, 1);
    EXPECT_EQ(old.s.PerspX2, kPerspUnplaced);
}

TEST(AppSettings, SixteenBitCutsAndMasks)
{
    Loaded r = loadText(
        "[Env]\r\nViewFlag=32767\r\nDefImgW=70000\r\nDefImgH=40000\r\nPrevFlag=-1\r\n"
        "OptFlag=abc\r\nSaveFlag=65537\r\n");
    ASSERT_TRUE(r.ok);
    // 32767 is 0x7FFF; the mask 0x9FFF clears bits 13 and 14 and leaves 0x1FFF.
    EXPECT_EQ(r.s.ViewFlag, 0x1FFF);
    // Only the low 16 bits count: 70000 - 65536 = 4464. As a signed value, 40000 becomes 40000 -
    // 65536 = -25536.
    EXPECT_EQ(r.s.DefImgW, 4464);
    EXPECT_EQ(r.s.DefImgH, -25536);
    EXPECT_EQ(r.s.PrevFlag, 0xFFFF);
    // Text that is no number reads as 0, not as the default of 110.
    EXPECT_EQ(r.s.OptFlag, 0);
    EXPECT_EQ(r.s.SaveFlag, 1);
    std::string text = settingsFileText(r.s, r.w);
    EXPECT_NE(text.find("\r\nDefImgH=-25536\r\n"), std::string::npos);  // i16 written signed
    EXPECT_NE(text.find("\r\nPrevFlag=65535\r\n"), std::string::npos);  // u16 written unsigned

    EXPECT_EQ(loadText("[Env]\r\nViewFlag=-1\r\n").s.ViewFlag, 0x9FFF);  // mirror and full screen off
}

TEST(AppSettings, FontNameIsCutTo31Bytes)
{
    Loaded r = loadText("[Text]\r\nFontName=" + std::string(40, 'F') + "\r\n");
    // 31 bytes leave room for the terminating null.
    EXPECT_EQ(std::string(r.s.FontName), std::string(31, 'F'));
    // Ten three-byte characters (30 bytes) and two more: the cut keeps whole characters.
    r = loadText("[Text]\r\nFontName=ああああああああああいい\r\n");
    // Byte 31 would be the first third of the next character, so the cut falls back to 30.
    EXPECT_EQ(std::string(r.s.FontName), "ああああああああああ");
}

TEST(AppSettings, OutOfRangeValuesAreClamped)
{
    Loaded r = loadText(
        "[Env]\r\nUndoCnt=0\r\nAnimEditCol1=-16711936\r\nAnimEditCol2=2130706432\r\n"
        "DefImgW=9001\r\nDefScale=5000\r\nPNGComp=-3\r\nGridW=0\r\nLineInLen=1000\r\n"
        "[Draw]\r\nPenBrushNo=99\r\nEraseBrushNo=-1\r\nDrawType=40\r\n"
        "[Anim]\r\nfps=0\r\n[ExOut]\r\nSucc_Dig=20\r\nSucc_FileName=../../etc/"
        "x\r\n[Text]\r\nFontSize=1000000\r\n");
    EXPECT_EQ(r.s.UndoCnt, 2);
    // -16711936 is 0xFF00FF00; only the top byte is lowered, to 0x80, and the colour below it
    // stays.
    EXPECT_EQ(r.s.AnimEditCol[0], 0x8000FF00u);  // density 0xFF cut to 128
    EXPECT_EQ(r.s.AnimEditCol[1], 0x7F000000u);  // 127 is allowed
    EXPECT_EQ(r.s.DefImgW, 9001);                // kept: start-up refuses it
    EXPECT_EQ(r.s.DefScale, 1000);
    EXPECT_EQ(r.s.PNGComp, 0);
    EXPECT_EQ(r.s.GridW, 5);
    EXPECT_EQ(r.s.LineInLen, 100);
    EXPECT_EQ(r.s.PenBrushNo, 31);
    EXPECT_EQ(r.s.EraseBrushNo, 0);
    EXPECT_EQ(r.s.DrawType, 10);  // the lasso fill, the last draw type
    EXPECT_EQ(r.s.fps, 1);
    EXPECT_EQ(r.s.Succ_Dig, 8);
    // A name with path separators is emptied as a whole, not shortened to its last part.
    EXPECT_EQ(r.s.Succ_FileName, "");
    EXPECT_EQ(loadText("[ExOut]\r\nSucc_FileName=コマ_\r\n").s.Succ_FileName, "コマ_");
    EXPECT_EQ(r.s.FontSize, 1000);
    EXPECT_EQ(loadText("[Env]\r\nUndoCnt=1000000\r\n").s.UndoCnt, 400);
}

TEST(AppSettings, HostileFilesGiveDefaults)
{
    TempDir dir;
    // A folder under the file's name makes the path exist without being readable as a file.
    std::filesystem::create_directory(dir.file("config.ini"));
    AppSettings s;
    WindowPlacementRecord w;
    // A value other than the default shows that even a failed load resets the record.
    s.UndoCnt = 77;
    EXPECT_FALSE(loadSettings(dir.file("config.ini"), s, w));
    EXPECT_EQ(settingsFileText(s, w), expectedDefaultFile());
    EXPECT_FALSE(saveSettings(dir.file("config.ini"), s, w));  // cannot replace a directory

    std::string garbage;
    // 131 is odd, so every run of 256 steps yields each byte value once, and the same garbage
    // comes out on every run.
    for (int i = 0; i < 100000; ++i) garbage += static_cast<char>((i * 131 + 7) & 0xFF);
    Loaded r = loadText(garbage);
    // The file could be read, so the load succeeds although it found no setting in it.
    EXPECT_TRUE(r.ok);
    // In the default key list, index 24 is 24672, the first entry of command 96, right after
    // command 74.
    EXPECT_EQ(r.s.keyTable.dragBlock, 24);
    EXPECT_EQ(settingsFileText(r.s, r.w), expectedDefaultFile());  // no section is recognised

    // Garbage inside a real section: unknown lines are skipped, the keys around them still read.
    std::string mixed = "[Env]\r\nUndoCnt=77\r\n" + garbage.substr(0, 5000) + "\r\nJPEGQua=50\r\n";
    // A stray bracket in the garbage could open another section and take JPEGQua out of [Env], so
    // all but the very first are replaced.
    for (char& c : mixed)
        if (c == '[' && &c != &mixed[0]) c = '.';
    r = loadText(mixed);
    EXPECT_EQ(r.s.UndoCnt, 77);
    EXPECT_EQ(r.s.JPEGQua, 50);
}

TEST(AppSettings, FailedSaveKeepsThePreviousFile)
{
    TempDir dir;
    std::string path = dir.file("config.ini");
    writeBytes(path, "[Env]\r\nUndoCnt=50\r\n");
    // The save must fail partway here; the fault is taken away right after it, before anything
    // else is written.
    setAtomicWriteFaultForTesting(100);
    EXPECT_FALSE(saveSettings(path, AppSettings(), WindowPlacementRecord()));
    setAtomicWriteFaultForTesting(-1);
    EXPECT_EQ(readBytes(path), "[Env]\r\nUndoCnt=50\r\n");
    // One entry means that the failed save left no temporary file beside the old one.
    EXPECT_EQ(entryCount(dir.path()), 1);
}

}  // namespace
