/*
 * Moves the settings and window placement between memory and INI text. Each key list below is
 * expanded twice, into reads by loadSettings and into writes by writeSettings, so a key added to a
 * list is both loaded and saved with the same type. Loading fills every field from the file or
 * from a default object and then limits the values with clampSettingsToRanges; saving writes the
 * fields as they stand. settingsFileText and saveSettings share writeSettings, and the overloads
 * without a path work on config.ini.
 */
#include "settings/app_settings.h"

#include <algorithm>
#include <cstdio>

#include "paint/gap_close.h"
#include "paint/symmetry.h"
#include "settings/alt_substitute.h"
#include "settings/ini_file.h"
#include "settings/text_utils.h"
#include "settings/ui_language.h"

// Each list names the keys of a section in the order they are written.
// I32: signed 32-bit; U32: 32-bit colour, written as signed decimal;
// I16: cut to 16 bits, written signed; U16: cut to 16 bits, written unsigned;
// TXT: text.

#define LINETTA_WINDOW_KEYS(X)                                                                            \
    X(I32, MainWinLeft)                                                                                   \
    X(I32, MainWinTop)                                                                                    \
    X(I32, MainWinRight) X(I32, MainWinBottom) X(I32, MainShowCmd) X(I32, CtlWinX) X(I32, CtlWinY)        \
        X(I32, LayerWinX) X(I32, LayerWinY) X(I32, LayerWinH) X(I32, PrevWinLeft) X(I32, PrevWinTop)      \
            X(I32, PrevWinRight) X(I32, PrevWinBottom) X(I32, ImgVWinLeft) X(I32, ImgVWinTop)             \
                X(I32, ImgVWinRight) X(I32, ImgVWinBottom) X(I32, InfoWinX) X(I32, InfoWinY)              \
                    X(I32, SListWinLeft) X(I32, SListWinTop) X(I32, SListWinRight) X(I32, SListWinBottom) \
                        X(I32, TextWinX) X(I32, TextWinY)

// A listed name serves as both the key in the file and the struct member, so renaming a member
// changes the file format. The Env keys form two lists because the numbered AnimEditCol keys stand
// between them and come from an array, which a loop handles.
#define LINETTA_ENV_KEYS_BEFORE_ANIM(X)                                                                    \
    X(U16, ViewFlag)                                                                                       \
    X(I32, OptFlag)                                                                                        \
    X(U16, PrevFlag) X(U16, ImgVFlag) X(I16, DefImgW) X(I16, DefImgH) X(I16, DefScale) X(U32, CanvasBkCol) \
        X(U32, ImageBkCol) X(I16, ScaleDownAdd) X(I16, ScaleUpAdd) X(I16, DefHosei) X(I32, GridW)          \
            X(I32, GridH) X(U32, GridCol) X(I32, UndoCnt) X(I16, PNGComp) X(I16, JPEGQua)                  \
                X(I32, AutoSaveMin) X(I16, RBttFunc) X(I16, WheelFunc) X(I16, SideType1) X(I16, SideType2) \
                    X(I16, ShiftAdd) X(U16, SaveFlag)

#define LINETTA_ENV_KEYS_AFTER_ANIM(X)                                                             \
    X(U16, AnimEditFlag)                                                                           \
    X(I32, LineInLen) X(I32, LineOutLen) X(I32, LineInLen2) X(I32, LineOutLen2) X(I32, BezInLen)   \
        X(I32, BezOutLen) X(I32, BezInLen2) X(I32, BezOutLen2) X(I32, PrevScale) X(I32, ImgVScale) \
            X(I16, LastImgW) X(I16, LastImgH) X(U16, ViewBkFlag) X(TXT, OpenDir) X(TXT, SaveDir)   \
                X(TXT, ImgViewDir) X(TXT, Language) X(I32, UndoMB)

#define LINETTA_ANIM_KEYS(X) X(I32, fps) X(I32, scale) X(I32, AreaType) X(I32, AreaCnt)

#define LINETTA_EXOUT_KEYS(X)                                                                           \
    X(I16, GIF_fps)                                                                                     \
    X(I16, GIF_scale) X(I16, GIF_shift) X(U32, GIF_color) X(U32, GIF_bkcol) X(TXT, Succ_Dir)            \
        X(TXT, Succ_FileName) X(I32, Succ_TopNo) X(I16, Succ_Dig) X(I16, Succ_Format) X(I16, Succ_Type) \
            X(I16, Succ_Scale) X(I16, Anim_Format) X(I16, Anim_Alpha) X(I16, Anim_Lossless)             \
                X(I16, Anim_Quality) X(I16, Anim_CRF264) X(I16, Anim_CRFVP9) X(I16, Anim_Loop)

#define LINETTA_DRAW_KEYS(X) X(I32, PenBrushNo) X(I32, EraseBrushNo) X(I32, DrawType)

// The members have to be 32-bit signed to match the I32 tag: the tag picks the read and write
// functions, and a wider or unsigned member would be converted silently.
#define LINETTA_LINEART_KEYS(X) \
    X(I32, FillRefer) X(I32, FillGap) X(I32, SymMode) X(I32, SymX) X(I32, SymY) X(I32, SymCount)         \
        X(I32, PerspX1) X(I32, PerspY1) X(I32, PerspX2) X(I32, PerspY2) X(I32, PerspX3) X(I32, PerspY3) \
            X(I32, PerspThird)

#define LINETTA_INPUT_KEYS(X) X(I32, AltSubstitute)

// FontName is handled apart (fixed field).
#define LINETTA_TEXT_KEYS_AFTER_FONT(X) \
    X(I32, CharSet) X(I32, FontSize) X(I32, CharSpace) X(I32, LineSpace) X(I32, Flag)

namespace {

// The read and write helpers are reached through token pasting: the tag I32 in a list becomes
// readI32 or writeI32. A new tag needs one function of each kind.
std::int32_t readI32(const IniFile& ini, const char* key, std::int32_t def)
{
    return ini.getNumber(key, def);
}
std::uint32_t readU32(const IniFile& ini, const char* key, std::uint32_t def)
{
    // Colours pass through the signed reader without losing bits. The default 0x80000000 goes in
    // as -2147483648 and comes back as 0x80000000.
    return static_cast<std::uint32_t>(ini.getNumber(key, static_cast<std::int32_t>(def)));
}
std::int16_t readI16(const IniFile& ini, const char* key, std::int16_t def)
{
    // Keeps the low 16 bits and then takes them as signed: 70000 becomes 4464 and 40000 becomes
    // -25536. Range limits are applied later, to this cut value, so JPEGQua=70000 ends as 100 but
    // JPEGQua=40000 as 1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(ini.getNumber(key, def)));
}
std::uint16_t readU16(const IniFile& ini, const char* key, std::uint16_t def)
{
    // Here a negative number turns into a large one: -1 reads as 65535, all flag bits set.
    return static_cast<std::uint16_t>(ini.getNumber(key, def));
}
std::string readTXT(const IniFile& ini, const char* key, const std::string& def)
{
    return ini.getText(key, def);
}

void writeI32(IniWriter& out, const char* key, std::int32_t v)
{
    out.number(key, v);
}
void writeU32(IniWriter& out, const char* key, std::uint32_t v)
{
    // Written signed so that readU32 gets the same bits back: 0x80000000 is stored as -2147483648.
    out.number(key, static_cast<std::int32_t>(v));
}
void writeI16(IniWriter& out, const char* key, std::int16_t v)
{
    out.number(key, v);
}
void writeU16(IniWriter& out, const char* key, std::uint16_t v)
{
    out.number(key, v);
}
void writeTXT(IniWriter& out, const char* key, const std::string& v)
{
    out.text(key, v);
}

std::string numberKey(int i)
{
    // The longest 32-bit int, -2147483648, needs 11 characters and the terminator, so 16 bytes
    // suffice.
    char key[16];
    std::snprintf(key, sizeof key, "%d", i);
    return key;
}

// Limits v to lo..hi, both included. The bounds must be in order, as std::clamp requires, and must
// fit T, or the cast back would change the result.
template <typename T>
void clampValue(T& v, long long lo, long long hi)
{
    // Widened first, so that 16-bit and 32-bit fields are compared with the bounds in one common
    // type.
    long long x = v;
    v = static_cast<T>(std::clamp(x, lo, hi));
}

// Limits the density byte of a colour | density << 24 value.
void clampTopByte(std::uint32_t& colour, std::uint32_t maxDensity)
{
    // The colour bits are kept and only the density is lowered: with a maximum of 128, 0xFF00FF00
    // becomes 0x8000FF00.
    std::uint32_t density = colour >> 24;
    if (density > maxDensity) colour = (colour & 0x00FFFFFFu) | (maxDensity << 24);
}

}  // namespace

void clampSettingsToRanges(AppSettings& s)
{
    clampValue(s.DefScale, 10, 1000);
    // An unknown value falls back to none instead of the nearest bound, since the valid numbers
    // are separate choices and a neighbour would be a key nobody picked.
    if (!isAltSubstitute(s.AltSubstitute)) s.AltSubstitute = altSubstituteNone;
    clampValue(s.FillRefer, 0, 1);
    clampValue(s.FillGap, 0, kMaxFillGap);
    clampValue(s.SymMode, int(SymmetryMode::off), int(SymmetryMode::radial));
    // The lower bound is the unplaced marker itself, -1, so it survives loading, and anything
    // below it also counts as unplaced.
    clampValue(s.SymX, kSymAxisUnplaced, kMaxSymAxis);
    clampValue(s.SymY, kSymAxisUnplaced, kMaxSymAxis);
    clampValue(s.SymCount, kMinRadialCopies, kMaxRadialCopies);
    // kPerspUnplaced is -189001, one below the smallest real coordinate, -189000. Using it as the
    // lower bound keeps the marker distinct from every position.
    for (std::int32_t* c : {&s.PerspX1, &s.PerspY1, &s.PerspX2, &s.PerspY2, &s.PerspX3, &s.PerspY3})
        clampValue(*c, kPerspUnplaced, kMaxPerspCoord);
    clampValue(s.PerspThird, 0, 1);
    clampValue(s.ScaleDownAdd, 5, 50);
    clampValue(s.ScaleUpAdd, 5, 400);
    clampValue(s.DefHosei, 0, 25);
    clampValue(s.GridW, 5, 9000);
    clampValue(s.GridH, 5, 9000);
    clampValue(s.UndoCnt, 2, 400);
    // The range starts at 0 and not at kMinUndoMB, because 0 is the setting that derives the
    // budget from the machine's memory.
    clampValue(s.UndoMB, 0, kMaxUndoMB);
    clampValue(s.PNGComp, 0, 9);
    clampValue(s.JPEGQua, 1, 100);
    clampValue(s.AutoSaveMin, 1, 60);
    clampValue(s.RBttFunc, 0, 2);
    clampValue(s.WheelFunc, 0, 1);
    clampValue(s.SideType1, 0, 5);
    clampValue(s.SideType2, 0, 5);
    clampValue(s.ShiftAdd, 1, 500);
    // Only the density is limited, to 128; the defaults 0x80000000 (density 128) and 0x40FF0000
    // (density 64) pass unchanged.
    for (std::uint32_t& c : s.AnimEditCol) clampTopByte(c, 128);
    for (std::int32_t* len : {&s.LineInLen, &s.LineOutLen, &s.LineInLen2, &s.LineOutLen2, &s.BezInLen,
                              &s.BezOutLen, &s.BezInLen2, &s.BezOutLen2})
        clampValue(*len, 0, 100);
    clampValue(s.PrevScale, 1, 999);
    clampValue(s.ImgVScale, 25, 400);
    clampValue(s.LastImgW, 10, 9000);
    clampValue(s.LastImgH, 10, 9000);
    // Parsing the text and turning the choice back into text leaves one of the spellings
    // languageChoiceText produces, whatever the file held.
    s.Language = languageChoiceText(parseLanguageChoice(s.Language));

    clampValue(s.fps, 1, 60);
    clampValue(s.scale, 0, 1);
    clampValue(s.AreaType, 0, 3);
    clampValue(s.AreaCnt, 5, 100);

    clampValue(s.GIF_fps, 1, 60);
    clampValue(s.GIF_scale, 1, 100);
    clampValue(s.GIF_shift, 0, 7);
    clampValue(s.Succ_TopNo, 0, 10000000);
    clampValue(s.Succ_Dig, 0, 8);
    clampValue(s.Succ_Format, 0, 2);
    clampValue(s.Succ_Type, 0, 3);
    clampValue(s.Succ_Scale, 1, 100);
    clampValue(s.Anim_Format, 0, 3);
    clampValue(s.Anim_Alpha, 0, 1);
    clampValue(s.Anim_Lossless, 0, 1);
    clampValue(s.Anim_Quality, 0, 100);
    clampValue(s.Anim_CRF264, 0, 51);
    clampValue(s.Anim_CRFVP9, 0, 63);
    clampValue(s.Anim_Loop, 0, 1);
    // The sequence's file name prefix must not lead out of its folder.
    if (!checkFileName(s.Succ_FileName)) s.Succ_FileName.clear();

    // Brush numbers index the 32 entries of the brush list, hence 0..31.
    clampValue(s.PenBrushNo, 0, 31);
    clampValue(s.EraseBrushNo, 0, 31);
    clampValue(s.DrawType, 0, 10);  // free line .. lasso fill

    clampValue(s.FontSize, 0, 1000);
    clampValue(s.CharSpace, -500, 1000);
    clampValue(s.LineSpace, -500, 1000);
}

bool loadSettings(const std::string& path, AppSettings& s, WindowPlacementRecord& w)
{
    IniFile ini;
    bool loaded = ini.load(path);
    // Fresh objects supply the fallback for each key, so nothing the caller's structures held
    // before shows through where the file lacks a key. This also covers a failed load, when every
    // lookup gives its default.
    const AppSettings d;
    const WindowPlacementRecord dw;

// X(I16, PNGComp) expands to s.PNGComp = readI16(ini, "PNGComp", d.PNGComp);
#define LINETTA_READ(type, key) s.key = read##type(ini, #key, d.key);
#define LINETTA_READ_WINDOW(type, key) w.key = read##type(ini, #key, dw.key);

    // Lookups see only the selected section, so each selection must come before the reads of its
    // keys. Sections are found by name, and the order here need not match the order in the file.
    ini.selectSection("Window");
    LINETTA_WINDOW_KEYS(LINETTA_READ_WINDOW)

    ini.selectSection("Env");
    LINETTA_ENV_KEYS_BEFORE_ANIM(LINETTA_READ)
    for (int i = 0; i < kAnimEditColourCount; ++i) {
        char key[32];  // room for any int, so the compiler sees no truncation
        // Array indexes start at 0 but the keys at 1: element 0 is AnimEditCol1.
        std::snprintf(key, sizeof key, "AnimEditCol%d", i + 1);
        s.AnimEditCol[i] = readU32(ini, key, d.AnimEditCol[i]);
    }
    LINETTA_ENV_KEYS_AFTER_ANIM(LINETTA_READ)
    s.ViewFlag &= kViewFlagLoadMask;

    ini.selectSection("Anim");
    LINETTA_ANIM_KEYS(LINETTA_READ)

    ini.selectSection("ExOut");
    LINETTA_EXOUT_KEYS(LINETTA_READ)

    ini.selectSection("Draw");
    LINETTA_DRAW_KEYS(LINETTA_READ)

    ini.selectSection("Text");
    // FontName is a char array, not a std::string, so it needs the call that cuts the text to the
    // field and terminates it.
    ini.getTextField("FontName", s.FontName, sizeof s.FontName, d.FontName);
    LINETTA_TEXT_KEYS_AFTER_FONT(LINETTA_READ)

    ini.selectSection("NewSizeRecent");
    // Each entry packs two sizes in one number: 400 by 400 is 0x01900190, in the file 26214800.
    // These are not range-checked on loading.
    for (int i = 0; i < kNewSizeRecentCount; ++i) s.NewSizeRecent[i] = ini.getNumbered(i, d.NewSizeRecent[i]);

    // A file without this section selects nothing, and the line-art fields then get their
    // defaults.
    ini.selectSection("LineArt");
    LINETTA_LINEART_KEYS(LINETTA_READ)

    ini.selectSection("Input");
    LINETTA_INPUT_KEYS(LINETTA_READ)

    ini.selectSection("Palette");
    for (int i = 0; i < kPaletteCount; ++i)
        s.Palette[i] =
            static_cast<std::uint32_t>(ini.getNumbered(i, static_cast<std::int32_t>(d.Palette[i])));

#undef LINETTA_READ
#undef LINETTA_READ_WINDOW

    loadKeyTable(s.keyTable, ini);
    // Must follow all the reads, since it limits whatever they stored; a value set after it would
    // go unchecked.
    clampSettingsToRanges(s);
    return loaded;
}

bool loadSettings(AppSettings& settings, WindowPlacementRecord& placement)
{
    std::string path = programFolderPath("config.ini");
    if (path.empty()) {
        // Without a path there is nothing to look up, so both structures are reset here to keep
        // the promise that they are filled in any case.
        settings = AppSettings();
        placement = WindowPlacementRecord();
        return false;
    }
    return loadSettings(path, settings, placement);
}

namespace {

// Appends every section in a fixed order to out. It returns nothing: a failure is kept in the
// writer, where the callers find it.
void writeSettings(IniWriter& out, const AppSettings& s, const WindowPlacementRecord& w)
{
// X(U32, GridCol) expands to writeU32(out, "GridCol", s.GridCol);
#define LINETTA_WRITE(type, key) write##type(out, #key, s.key);
#define LINETTA_WRITE_WINDOW(type, key) write##type(out, #key, w.key);

    // loadSettings does not select this section, so the version has no effect on how a file is
    // read.
    out.section("Linetta");
    out.text("Version", "0");

    out.section("Window");
    LINETTA_WINDOW_KEYS(LINETTA_WRITE_WINDOW)

    out.section("Env");
    LINETTA_ENV_KEYS_BEFORE_ANIM(LINETTA_WRITE)
    for (int i = 0; i < kAnimEditColourCount; ++i) {
        char key[32];  // room for any int, so the compiler sees no truncation
        // The key must be built exactly as in loadSettings, counting from 1, or the colours would
        // return as defaults.
        std::snprintf(key, sizeof key, "AnimEditCol%d", i + 1);
        writeU32(out, key, s.AnimEditCol[i]);
    }
    LINETTA_ENV_KEYS_AFTER_ANIM(LINETTA_WRITE)

    out.section("Anim");
    LINETTA_ANIM_KEYS(LINETTA_WRITE)

    out.section("ExOut");
    LINETTA_EXOUT_KEYS(LINETTA_WRITE)

    out.section("Draw");
    LINETTA_DRAW_KEYS(LINETTA_WRITE)

    out.section("Text");
    // The field is always terminated in memory, but guard a caller that
    // filled all 32 bytes.
    std::size_t fontLen = 0;
    while (fontLen < sizeof s.FontName && s.FontName[fontLen]) ++fontLen;
    // The explicit length keeps the view inside the array even without a terminator: 32 filled
    // bytes give 31, the most the field can hold when read back.
    out.text("FontName", std::string_view(s.FontName, std::min<std::size_t>(fontLen, kFontNameSize - 1)));
    LINETTA_TEXT_KEYS_AFTER_FONT(LINETTA_WRITE)

    out.section("NewSizeRecent");
    // Keys "0" to "4", the same ones getNumbered looks up on loading.
    for (int i = 0; i < kNewSizeRecentCount; ++i) out.number(numberKey(i), s.NewSizeRecent[i]);

    out.section("Palette");
    for (int i = 0; i < kPaletteCount; ++i) out.number(numberKey(i), static_cast<std::int32_t>(s.Palette[i]));

    writeKeyTable(s.keyTable, out);

    // Beyond the sections of old files: they load without it, and old readers skip it.
    out.section("LineArt");
    LINETTA_LINEART_KEYS(LINETTA_WRITE)
    out.section("Input");
    LINETTA_INPUT_KEYS(LINETTA_WRITE)

#undef LINETTA_WRITE
#undef LINETTA_WRITE_WINDOW
}

}  // namespace

// An empty string means failure; a successful result has at least the section headers and so is
// never empty.
std::string settingsFileText(const AppSettings& settings, const WindowPlacementRecord& placement)
{
    IniWriter out;
    writeSettings(out, settings, placement);
    if (out.failed()) return std::string();
    try {
        // Returning the text copies it, which can throw when memory runs out.
        return out.data();
    } catch (...) {
        return std::string();  // out of memory
    }
}

bool saveSettings(const std::string& path, const AppSettings& settings,
                  const WindowPlacementRecord& placement)
{
    // The whole text is built in memory before the file at path is touched.
    IniWriter out;
    writeSettings(out, settings, placement);
    return out.writeTo(path);
}

bool saveSettings(const AppSettings& settings, const WindowPlacementRecord& placement)
{
    std::string path = programFolderPath("config.ini");
    // With no path nothing is written, and the caller learns it from the result.
    if (path.empty()) return false;
    return saveSettings(path, settings, placement);
}
