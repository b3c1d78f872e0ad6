/*
 * Runs the colouring lines of the draw command on the Document. runColourLine sends colorize to a
 * parser of its own, which reads layer lists and options, calls colorizeDocument and turns its
 * status into a message. The two fill commands share parsePath and differ only in the fill
 * function that receives the points. Every line is parsed to its end before any colouring starts,
 * so a malformed one leaves the picture alone; there is no check-only mode.
 */
#include "tools/linetta-cli/cli_draw_colour.h"

#include <cmath>
#include <cstdlib>

#include "core/document.h"
#include "paint/colorize.h"
#include "paint/lasso_fill.h"
#include "tools/linetta-cli/cli_common.h"

const char kColourLinesHelp[] =
    "  colorize [lines=I,J,...] [hints=K,L,...] [gap N] [border open]\n"
    "                   colour from hints: the union of the line layers is the line art, and each\n"
    "                   hint layer is replaced by the flats of its colour (layers counted from the\n"
    "                   top; default: hints are the visible layers inked on fewer than 2 % of their\n"
    "                   pixels, lines the other visible inked layers); gap N (0..20, default 8)\n"
    "                   closes gaps in the lines; border open lets regions at the picture's edge\n"
    "                   without a hint take a colour\n"
    "  enclose X Y X Y X Y ...\n"
    "                   enclose and fill: every closed region of the visible line art wholly inside\n"
    "                   the path is filled on the current layer with the pen's density\n"
    "  lasso X Y X Y X Y ...\n"
    "                   lasso fill: the inside of the path, its edge antialiased, with the brush\n"
    "                   (the eraser erases)\n";

namespace {

constexpr double kCoordinateLimit = 100000;

// "K,L,..." of layer indices 0..count - 1.
bool parseIndexList(const std::string& text, int count, std::vector<int>& out)
{
    // Clearing first makes a given list replace the default layers instead of adding to them, and
    // lets a later list override an earlier one.
    out.clear();
    size_t from = 0;
    // The <= gives text that is empty or ends in a comma one more round with an empty item, so
    // "1," passes "1" and then "" to parseInt and the trailing comma does not go unnoticed.
    while (from <= text.size()) {
        const size_t comma = text.find(',', from);
        const std::string item =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        long long i = 0;
        if (!parseInt(item, 0, count - 1, i)) return false;
        out.push_back(int(i));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return !out.empty();
}

bool parsePath(const std::vector<std::string>& w, std::vector<LassoPoint>& path)
{
    // Three points are six numbers, which with the command word make seven words; the second test
    // refuses an x without its y.
    if (w.size() < 7 || (w.size() - 1) % 2 != 0) return false;
    for (size_t i = 1; i + 1 < w.size(); i += 2) {
        char* end = nullptr;
        const double x = std::strtod(w[i].c_str(), &end);
        // strtod stops at the first character it can't use, so comparing end with the word's end
        // rejects input such as "12px".
        if (end != w[i].c_str() + w[i].size()) return false;
        const double y = std::strtod(w[i + 1].c_str(), &end);
        if (end != w[i + 1].c_str() + w[i + 1].size()) return false;
        // strtod also accepts "nan" and "inf". A NaN would pass the limit comparisons, which are
        // false for it, so finiteness is tested separately.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kCoordinateLimit ||
            std::fabs(y) > kCoordinateLimit)
            return false;
        path.push_back({x, y});
    }
    return true;
}

bool colorizeLine(Document& doc, const std::vector<std::string>& w, std::string& why)
{
    // The defaults are worked out first and the words then replace them one list at a time. Giving
    // only lines= keeps the default hints, so the two lists can come to share a layer, which the
    // BadInput message below covers.
    ColorizeLayers layers = defaultColorizeLayers(doc);
    ColorizeOptions options;
    const std::string usage = "'colorize' takes [lines=I,J] [hints=K,L] [gap 0..20] [border open]";
    bool gapSeen = false, borderSeen = false;
    for (size_t i = 1; i < w.size(); ++i) {
        const std::string& a = w[i];
        long long n = 0;
        // rfind with position 0 is a prefix test, and 6 is the length of both "lines=" and
        // "hints=". A list that doesn't parse matches no branch and falls through to the usage
        // error.
        if (a.rfind("lines=", 0) == 0 && parseIndexList(a.substr(6), doc.layerCount(), layers.lines))
            continue;
        if (a.rfind("hints=", 0) == 0 && parseIndexList(a.substr(6), doc.layerCount(), layers.hints))
            continue;
        // The seen flag makes a second gap fall through to the error as well, and the ++i below
        // steps over the value so that it isn't read as an option.
        if (a == "gap" && !gapSeen && i + 1 < w.size() && parseInt(w[i + 1], 0, kMaxColorizeGap, n)) {
            options.gap = int(n);
            gapSeen = true;
            ++i;
            continue;
        }
        if (a == "border" && !borderSeen && i + 1 < w.size() && w[i + 1] == "open") {
            options.borderIsNone = false;
            borderSeen = true;
            ++i;
            continue;
        }
        // The message includes the valid layer range, so a document of three layers reports 0..2.
        why = usage + " (layers 0.." + std::to_string(doc.layerCount() - 1) + ")";
        return false;
    }
    switch (colorizeDocument(doc, layers, options)) {
        case ColorizeStatus::Done:
            return true;
        case ColorizeStatus::BadInput:
            why = "'colorize' needs at least one line layer and one hint layer, none in both lists";
            return false;
        default:
            why = "not enough memory to colour the picture";
            return false;
    }
}

}  // namespace

bool isColourCommand(const std::string& word)
{
    return word == "colorize" || word == "enclose" || word == "lasso";
}

// Expects a line accepted by isColourCommand: w[0] is read unchecked, and any word other than
// colorize and enclose is treated as lasso. Colorize uses neither density nor eraser.
bool runColourLine(Document& doc, const std::vector<std::string>& w, int density, bool eraser,
                   std::string& why)
{
    if (w[0] == "colorize") return colorizeLine(doc, w, why);
    std::vector<LassoPoint> path;
    if (!parsePath(w, path)) {
        why = "'" + w[0] + "' takes three or more points X Y";
        return false;
    }
    // A path that encloses nothing changes nothing, as on the canvas.
    if (w[0] == "enclose")
        encloseFill(doc, path, density);
    else
        lassoFill(doc, path, eraser, density);
    return true;
}
