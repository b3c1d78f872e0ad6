/*
 * Parses the area and text lines of the draw command and applies them to the Document. runAreaLine
 * handles the rectangle commands itself and hands everything else to textLine, which builds font
 * settings from the words before it stamps the text. A text line has to go through splitAtDashes
 * first, because its part after "--" must keep its own spacing. Checking and running share one
 * path: execute is tested just before the drawing work starts, so a check applies the same syntax
 * rules as a run.
 */
#include "tools/linetta-cli/cli_draw_area.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "core/document.h"
#include "core/text_codec.h"
#include "paint/area_ops.h"
#include "paint/text_placement.h"
#include "platform/freetype_glyph_source.h"
#include "settings/app_settings.h"
#include "settings/text_settings.h"
#include "tools/linetta-cli/cli_common.h"

const char kAreaLinesHelp[] =
    "  erase-rect X0 Y0 X1 Y1\n"
    "                   clear the rectangle with corners (X0, Y0) and (X1, Y1), both included\n"
    "  trim X0 Y0 X1 Y1 crop the document to that rectangle (all layers)\n"
    "  move-rect X0 Y0 X1 Y1 DX DY [copy]\n"
    "                   move the rectangle's pixels by (DX, DY), united with the ink beneath;\n"
    "                   with copy the source keeps its pixels\n"
    "  text X Y SIZE [vertical] [bold] [italic] [antialias] [font NAME] -- TEXT\n"
    "                   draw TEXT (UTF-8; \\n is a line break, \\\\ a backslash) with its first\n"
    "                   character cell's top-left at (X, Y), SIZE 0..1000 points; NAME is every\n"
    "                   word up to the '--' (Windows names map to the installed fonts), default\n"
    "                   the program's default font\n"
    "Rectangles may reach outside the image; the part inside is used. Each line is one undo step\n"
    "of the program.\n";

namespace {

// Bounding every coordinate keeps the arithmetic in cornersRect within int32_t: the widest
// rectangle, from -100000 to 100000, is 200001 pixels wide.
constexpr long long kCoordinateLimit = 100000;

// Reads w[first] onwards without a bounds check, so the caller must test the word count
// beforehand. On failure the entries of out before the bad word may already be set.
bool parseCoordinates(const std::vector<std::string>& w, size_t first, size_t count, long long* out)
{
    for (size_t i = 0; i < count; ++i)
        if (!parseInt(w[first + i], -kCoordinateLimit, kCoordinateLimit, out[i])) return false;
    return true;
}

// The rectangle of two inclusive corners given in any order.
Rect cornersRect(const long long* c)
{
    // Both corners belong to the rectangle, hence the + 1 in the size: x values 10 and 3 give a
    // left edge of 3 and a width of 8, and two equal corners give a single pixel.
    const long long x0 = std::min(c[0], c[2]), x1 = std::max(c[0], c[2]);
    const long long y0 = std::min(c[1], c[3]), y1 = std::max(c[1], c[3]);
    return Rect{int32_t(x0), int32_t(y0), int32_t(x1 - x0 + 1), int32_t(y1 - y0 + 1)};
}

// "\n" to the CR LF the text box gives, "\\" to a backslash, then to Shift-JIS.
std::string programText(const std::string& utf8)
{
    std::string unescaped;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // A backslash before any other character, or at the very end, is kept as typed. The ++i
        // below consumes the second character of a pair, so an escaped backslash followed by n
        // stays a backslash and an n and does not become a line break.
        if (utf8[i] == '\\' && i + 1 < utf8.size() && (utf8[i + 1] == 'n' || utf8[i + 1] == '\\')) {
            unescaped += utf8[++i] == 'n' ? "\r\n" : "\\";
            continue;
        }
        unescaped += utf8[i];
    }
    // The conversion comes last because the second byte of a Shift-JIS character can equal a
    // backslash, which the loop above would take for an escape.
    return utf8ToCp932(unescaped);
}

bool textLine(Document& doc, const std::vector<std::string>& w, const std::string* text, std::string& why,
              bool execute)
{
    why = "'text' takes X Y SIZE [vertical] [bold] [italic] [antialias] [font NAME] -- TEXT";
    long long xy[2], size;
    // The word count is tested before w[1] to w[3] are read. A null text means the line had no
    // "--", while an empty text after "--" is accepted here.
    if (!text || w.size() < 4 || !parseCoordinates(w, 1, 2, xy) || !parseInt(w[3], 0, 1000, size))
        return false;
    // Settings not named on the line keep the AppSettings defaults, including the font name; Flag
    // is cleared so that the styles come from the line's words alone.
    AppSettings settings;
    settings.FontSize = int(size);
    settings.Flag = 0;
    size_t i = 4;
    // Style words may come in any order and may repeat, since each only sets a bit. They must
    // stand before "font", which ends this loop and claims all remaining words.
    for (; i < w.size() && w[i] != "font"; ++i) {
        if (w[i] == "vertical")
            settings.Flag |= kTextVertical;
        else if (w[i] == "bold")
            settings.Flag |= kTextBold;
        else if (w[i] == "italic")
            settings.Flag |= kTextItalic;
        else if (w[i] == "antialias")
            settings.Flag |= kTextAntialias;
        else
            return false;
    }
    if (i < w.size()) {
        std::string name;
        // The name is rebuilt from words with single spaces between them, so a run of several
        // spaces in a font name is reduced to one.
        for (++i; i < w.size(); ++i) name += (name.empty() ? "" : " ") + w[i];
        // The >= leaves room for the terminating zero, and clearing the field before the copy
        // supplies it and removes the tail of a longer default name.
        if (name.empty() || name.size() >= sizeof settings.FontName) {
            why = "'font' takes a name of 1..31 bytes";
            return false;
        }
        std::memset(settings.FontName, 0, sizeof settings.FontName);
        std::memcpy(settings.FontName, name.data(), name.size());
    }
    if (!execute) return true;
    const TextSettings t = textSettingsFrom(settings);
    // The font is looked up only when the line is executed, so a line that passed the check can
    // still fail here.
    const std::unique_ptr<GlyphFont> font = createFont(t, systemGlyphSource());
    if (!font) {
        why = "no font could be found for the text";
        return false;
    }
    stampText(doc, int32_t(xy[0]), int32_t(xy[1]), programText(*text), *font, t);
    return true;
}

}  // namespace

void splitAtDashes(const std::string& line, std::vector<std::string>& words, std::string& after,
                   bool& hasDashes)
{
    words.clear();
    after.clear();
    hasDashes = false;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        if (word == "--") {
            hasDashes = true;
            // Takes the rest of the line unsplit, so spaces inside the text survive: two spaces
            // after the dashes leave one leading space. Any later "--" is part of the text, and a
            // line ending in "--" gives an empty text with hasDashes true.
            std::getline(in, after);
            if (!after.empty() && after[0] == ' ') after.erase(0, 1);
            return;
        }
        words.push_back(word);
    }
}

bool isAreaCommand(const std::string& word)
{
    return word == "erase-rect" || word == "trim" || word == "move-rect" || word == "text";
}

bool runAreaLine(Document& doc, const std::vector<std::string>& w, const std::string* textAfterDashes,
                 std::string& why, bool execute)
{
    // Needs at least one word. Any first word that is not a rectangle command ends up in textLine,
    // so callers select the lines with isAreaCommand.
    const std::string& c = w[0];
    long long v[6];
    if (c == "erase-rect" || c == "trim") {
        why = "'" + c + "' takes X0 Y0 X1 Y1";
        if (w.size() != 5 || !parseCoordinates(w, 1, 4, v)) return false;
        if (!execute) return true;
        if (c == "trim")
            trimDocument(doc, cornersRect(v));
        else
            eraseArea(doc, cornersRect(v));
        return true;
    }
    if (c == "move-rect") {
        why = "'move-rect' takes X0 Y0 X1 Y1 DX DY [copy]";
        const bool copy = w.size() == 8 && w[7] == "copy";
        if ((w.size() != 7 && !copy) || !parseCoordinates(w, 1, 6, v)) return false;
        if (!execute) return true;
        AreaSelection selection;
        // When choose finds nothing to select, the lift, move and commit are skipped and the line
        // still succeeds. The order is fixed: pixels are lifted, then shifted, then committed to
        // the document.
        if (selection.choose(doc, cornersRect(v))) {
            selection.lift(doc, true, copy);
            selection.moveTo(doc, int32_t(v[4]), int32_t(v[5]));
            selection.commit(doc);
        }
        return true;
    }
    return textLine(doc, w, textAfterDashes, why, execute);
}
