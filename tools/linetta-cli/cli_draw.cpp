// draw: replays recorded pointer input through the stroke engine, the fill tool and the shape tools.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/document.h"
#include "formats/format_registry.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/builtin_brushes.h"
#include "paint/fill.h"
#include "paint/fill_options.h"
#include "paint/stroke.h"
#include "paint/tip_generators.h"
#include "settings/app_settings.h"
#include "paint/segment.h"
#include "tools/linetta-cli/cli_common.h"
#include "tools/linetta-cli/cli_draw_shapes.h"
#include "tools/linetta-cli/cli_draw_area.h"
#include "tools/linetta-cli/cli_streams.h"
#include "tools/linetta-cli/cli_draw_colour.h"

namespace {

// Printed first by runDraw; the help of the shape, area and colour lines follows, and kHelpTail
// closes the list.
const char kHelp[] =
    "Usage: linetta-cli draw IN OUT --strokes FILE [--layer I] [--format EXT]\n"
    "\n"
    "Opens IN, replays the recorded input of FILE on layer I (counted from the top, default the\n"
    "current layer) through Linetta's strokes, fill, shapes, area and text tools, and saves OUT by\n"
    "its extension (or --format; IN and OUT may be '-' for standard input and output). The whole of\n"
    "FILE is checked before anything is drawn.\n"
    "\n"
    "FILE is text, one command a line; '#' starts a comment (except in a text line's TEXT):\n"
    "  pen [N]          draw with the pen, optionally with brush list entry N (0..31)\n"
    "  eraser [N]       draw with the eraser, optionally with brush list entry N\n"
    "  x y pressure ms  one sample: image coordinates, pressure 0..1, time in milliseconds;\n"
    "                   consecutive sample lines are one stroke (first = press, last = release)\n"
    "  fill X Y [gap N] [refer visible]\n"
    "                   a fill click with the pen (the brush's density); gap N (1..20) counts gaps\n"
    "                   in the lines up to N pixels as closed; refer visible takes the lines from\n"
    "                   every visible layer while filling the current one\n"
    "  erasefill X Y [refer visible]\n"
    "                   a fill click with the eraser; refer visible stops it at the lines of the\n"
    "                   other visible layers\n"
    "  dot              the next stroke uses the one-pixel dot line\n";
const char kHelpTail[] =
    "A blank line or another command ends a stroke. The brush list is the built-in one: entry 0 is\n"
    "the pen, entry 1 the eraser.\n";

// One line of pointer input. The time is kept beside the point because the stroke session takes
// the two as separate arguments.
struct Sample {
    StrokePoint point;
    uint32_t ms;
};

// Holds what carries over from line to line: the chosen brush, the ruler and symmetry state, a
// waiting dot and the samples of the unfinished stroke. Commands that draw or change the brush end
// that stroke first, so it is played with the settings it was recorded under.
class Replayer {
public:
    // execute false: every line is checked as it would be played, and nothing is drawn.
    Replayer(Document& doc, int defHosei, bool execute) : execute_(execute)
    {
        // The brush list has to be installed before initBrushSlots, which picks the starting pen
        // and eraser from it.
        installBuiltinBrushList(list_);
        installBuiltinTipSet(tips_);
        AppSettings defaults;
        initBrushSlots(slots_, list_, defaults.PenBrushNo, defaults.EraseBrushNo);
        doc_ = &doc;
        defHosei_ = defHosei;
    }

    // A negative entry keeps the tool's last choice: after "pen 3" and "eraser", a bare "pen" is
    // back on entry 3. The waiting stroke is ended first, or it would be drawn with the new brush.
    void choose(bool eraser, int entry)
    {
        endStroke();
        if (entry >= 0) (eraser ? slots_.eraserIndex : slots_.penIndex) = entry;
        slots_.mode = eraser ? BrushModeEraser : BrushModePen;
        slots_.workingIndex = eraser ? slots_.eraserIndex : slots_.penIndex;
        slots_.working = list_.entries[slots_.workingIndex];
    }
    // The waiting stroke is ended first so that it does not become the dot line itself.
    void dot()
    {
        endStroke();
        dot_ = true;
    }
    // Samples are only collected, because which one is the release is not known until a blank
    // line, another command or the end of the file.
    void sample(const Sample& s) { pending_.push_back(s); }
    // Plays the pending samples as one stroke.
    bool endStroke()
    {
        // With nothing waiting this does nothing, so every command may call it freely. dot_ stays
        // set, so "dot", "pen 2" and then samples still gives a dot line.
        if (pending_.empty()) return true;
        // The check run drops the samples and clears dot_ as the real run would, but draws
        // nothing.
        if (!execute_) {
            pending_.clear();
            dot_ = false;
            return true;
        }
        StrokeSession session;
        const bool eraser = slots_.mode == BrushModeEraser;
        StrokeContext ctx;
        ctx.doc = doc_;
        ctx.params = paramsForStroke(entryForStroke(slots_, list_, eraser), tips_, defHosei_);
        ctx.copies = symmetryCopies(shapes_.symmetry);
        const bool ok = dot_ ? session.beginPixelLine(ctx, pending_[0].point, pending_[0].ms)
                             : session.beginStroke(ctx, pending_[0].point, eraser, pending_[0].ms);
        if (ok) {
            RulerStroke ruler;
            ruler.prepare(shapes_.rulerType, shapes_.ruler, {pending_[0].point.x, pending_[0].point.y});
            // The ruler is set up from the press point, which itself stays where it is. The later
            // samples are bent in recorded order before any of them is drawn.
            for (size_t i = 1; i < pending_.size(); ++i) {
                const RulerSample bent = ruler.constrain({pending_[i].point.x, pending_[i].point.y});
                pending_[i].point.x = bent.x;
                pending_[i].point.y = bent.y;
            }
            // The first sample went to the begin call and the last is kept for endStroke: of four
            // samples, 1 and 2 are continued and 3 is the release. A single sample is both press
            // and release.
            for (size_t i = 1; i + 1 < pending_.size(); ++i)
                session.continueStroke(pending_[i].point, pending_[i].ms);
            const Sample& last = pending_.back();
            commitUndo(*doc_, session.endStroke(last.point, last.ms));
        }
        // Cleared even when the stroke could not begin, so its samples cannot leak into the next
        // one.
        pending_.clear();
        dot_ = false;
        ++strokes_;
        return ok;
    }
    // The density comes from the pen's entry even for erasefill, and is raised to at least 1.
    void fill(double x, double y, bool eraser, const FillOptions& options)
    {
        endStroke();
        if (!execute_) return;
        const BrushEntry& entry = entryForStroke(slots_, list_, false);
        fillToolWith(*doc_, x, y, eraser, entry.density < 1 ? 1 : entry.density, options, nullptr);
        ++fills_;
    }
    // A colouring line: enclose takes the pen's density, lasso the brush's.
    bool colourLine(const std::vector<std::string>& w, std::string& why)
    {
        // Unlike the shape and area lines, this passes on no execute flag, so in the check run it
        // works on the scratch document that Replayer was given.
        endStroke();
        // Only lasso follows the eraser mode; any other colouring line uses the pen's entry even
        // while the eraser is chosen.
        const bool eraser = slots_.mode == BrushModeEraser && w[0] == "lasso";
        const BrushEntry& entry = entryForStroke(slots_, list_, eraser);
        return runColourLine(*doc_, w, entry.density < 1 ? 1 : entry.density, eraser, why);
    }
    // A shape, curve, taper or ruler line.
    ShapeLineResult shapeLine(const std::vector<std::string>& w, std::string& error)
    {
        // This test must come before endStroke: replay offers every non-empty line here first,
        // sample lines included, and ending the stroke for those would cut it into single points.
        if (!isShapeLine(w[0])) return ShapeLineResult::notShapeLine;
        endStroke();
        const bool eraser = slots_.mode == BrushModeEraser;
        const ShapeBrush brush{paramsForShape(entryForStroke(slots_, list_, eraser), tips_), eraser};
        return runShapeLine(w, *doc_, brush, shapes_, error, execute_);
    }
    // text is null when the line had no "--", which keeps that case apart from an empty text.
    bool areaLine(const std::vector<std::string>& w, const std::string* text, std::string& why)
    {
        endStroke();
        return runAreaLine(*doc_, w, text, why, execute_);
    }
    Document& document() { return *doc_; }
    int strokes() const { return strokes_; }
    int fills() const { return fills_; }

private:
    BrushList list_{};
    TipSet tips_{};
    BrushSlots slots_;
    // Borrowed, not owned: the document must outlive the Replayer.
    Document* doc_ = nullptr;
    int defHosei_ = 0;
    std::vector<Sample> pending_;
    // Ruler and symmetry set by one line stay in force here for the strokes that follow.
    ShapeLineState shapes_;
    // Holds for one stroke only; endStroke clears it once samples were played or checked.
    bool dot_ = false;
    bool execute_ = true;
    int strokes_ = 0, fills_ = 0;
};

// The whole text must be a number, and the finite test refuses "inf", "nan" and overflows such as
// "1e999". out may be changed even when the result is false.
bool parseDouble(const std::string& t, double& out)
{
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && std::isfinite(out);
}

// Any run of white space separates words, and a carriage return counts as such, so lines with CRLF
// ends split the same way.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// The words after a fill's coordinates: "gap N" (ink fill only) and "refer visible", each at most once.
bool parseFillOptions(const std::vector<std::string>& w, size_t from, bool ink, FillOptions& out)
{
    // Options are read in pairs, so a lone trailing word fails. For "fill 10 20 gap 5 refer
    // visible" the pairs start at indexes 3 and 5.
    for (size_t i = from; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) return false;
        long long n = 0;
        // A gap of 0 means none was given yet, which works because the smallest accepted value is
        // 1; a second "gap" is thereby refused.
        if (w[i] == "gap" && ink && out.gap == 0 && parseInt(w[i + 1], 1, kMaxFillGap, n)) {
            out.gap = int(n);
        } else if (w[i] == "refer" && w[i + 1] == "visible" && !out.referVisible) {
            out.referVisible = true;
        } else {
            return false;
        }
    }
    return true;
}

// Plays the lines; false with a message naming the line on a bad line.
bool replay(const std::vector<std::string>& lines, Replayer& r, const std::string& file)
{
    int number = 0;
    // Takes number by reference, so the message names the line being played at the time of the
    // call, counted from 1.
    auto bad = [&](const std::string& why) {
        reportError(file + ":" + std::to_string(number) + ": " + why);
        return false;
    };
    // Each line is copied because the comment is cut off in place, and the same lines are played a
    // second time.
    for (std::string line : lines) {
        ++number;
        // The text after a text line's "--" is taken whole, '#' included.
        std::vector<std::string> w;
        std::string text;
        bool hasDashes = false;
        splitAtDashes(line, w, text, hasDashes);
        // Any line but a text line loses its comment and is split anew. hasDashes is reset so that
        // a "--" found there carries no text along.
        if (w.empty() || w[0] != "text") {
            size_t hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
            w = words(line);
            hasDashes = false;
        }
        // A line holding only a comment is empty by now, so it ends a stroke just as a blank line
        // does.
        if (w.empty()) {
            r.endStroke();
            continue;
        }
        const std::string& c = w[0];
        std::string why;
        // Shape lines are tried first; a result of neither bad nor done means the line belongs to
        // one of the commands below or is a sample.
        const ShapeLineResult shape = r.shapeLine(w, why);
        if (shape == ShapeLineResult::bad) return bad(why);
        if (shape == ShapeLineResult::done) continue;
        if (isAreaCommand(c)) {
            std::string why;
            if (!r.areaLine(w, hasDashes ? &text : nullptr, why)) return bad(why);
            continue;
        }
        if (isColourCommand(c)) {
            std::string why;
            if (!r.colourLine(w, why)) return bad(why);
            continue;
        }
        if (c == "pen" || c == "eraser") {
            // -1 survives when no entry is given, which choose takes as keeping the tool's last
            // entry.
            long long n = -1;
            if (w.size() > 2 || (w.size() == 2 && !parseInt(w[1], 0, kBrushCount - 1, n)))
                return bad("'" + c + "' takes an optional brush list entry 0..31");
            r.choose(c == "eraser", int(n));
        } else if (c == "dot") {
            if (w.size() != 1) return bad("'dot' takes no arguments");
            r.dot();
        } else if (c == "fill" || c == "erasefill") {
            const bool ink = c == "fill";
            double x, y;
            FillOptions options;
            if (w.size() < 3 || !parseDouble(w[1], x) || !parseDouble(w[2], y) ||
                !parseFillOptions(w, 3, ink, options))
                return bad(ink ? "'fill' takes X Y [gap 1..20] [refer visible]"
                               : "'erasefill' takes X Y [refer visible]");
            r.fill(x, y, !ink, options);
        } else {
            // Whatever matched no command must be a sample, so a misspelt command ends here too
            // and gets the message listing what is accepted.
            double x, y, p, ms;
            if (w.size() != 4 || !parseDouble(w[0], x) || !parseDouble(w[1], y) || !parseDouble(w[2], p) ||
                !parseDouble(w[3], ms))
                return bad(
                    "expected a command (pen, eraser, dot, fill, erasefill, a shape, taper, ruler, symmetry) "
                    "or a "
                    "sample 'x y pressure ms'");
            if (p < 0 || p > 1) return bad("pressure must be within 0..1");
            // The limit is the largest uint32_t. It is tested before the cast, since converting a
            // double beyond it is undefined; a fraction is cut, so 12.7 becomes 12.
            if (ms < 0 || ms > 4294967295.0) return bad("time must be within 0..4294967295 ms");
            r.sample({StrokePoint{x, y, float(p)}, uint32_t(ms)});
        }
    }
    // A stroke that runs up to the last line has no later line to end it.
    r.endStroke();
    return true;
}

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
    // The loop normally ends at the end of the file, which sets the stream's fail state, so only
    // bad() tells a real read error. An empty file succeeds with no lines.
    return !in.bad();
}

// A one-pixel document with as many layers as doc, current where doc's is: what the check of a
// strokes file may touch instead of the document itself.
bool scratchLike(const Document& doc, Document& scratch)
{
    if (!scratch.create(1, 1, true)) return false;
    // Layers are added until the counts agree, so a line that names a layer is checked against the
    // same number of layers as in the real document.
    while (scratch.layerCount() < doc.layerCount())
        if (!scratch.appendLayer(false)) return false;
    scratch.select(doc.currentIndex);
    return true;
}

}  // namespace

// Reads the strokes, prepares the output, opens the input, checks all lines, draws and saves, in
// that order. Saving comes last, so an earlier failure leaves no drawn result behind.
int runDraw(int argc, char** argv)
{
    Args args;
    std::string error;
    if (!args.parse("draw", argc, argv, {}, {"--strokes", "--layer", "--format"}, error))
        return usageError("draw", error);
    if (args.help()) {
        std::fputs(kHelp, stdout);
        std::fputs(kShapeLinesHelp, stdout);
        std::fputs(kAreaLinesHelp, stdout);
        std::fputs(kColourLinesHelp, stdout);
        std::fputs(kHelpTail, stdout);
        return kExitOk;
    }
    if (args.positional().size() != 2) return usageError("draw", "expected IN and OUT");
    if (!args.has("--strokes")) return usageError("draw", "--strokes FILE is required");
    const std::string strokesPath = args.value("--strokes");
    std::vector<std::string> lines;
    if (!readLines(strokesPath, lines)) {
        reportError("cannot read the strokes file " + strokesPath);
        return kExitFailure;
    }
    OutputTarget out;
    if (!out.prepare(args.positional()[1], args.value("--format"), error)) return usageError("draw", error);
    Document doc;
    bool damaged = false;
    if (!openDocumentOrReport(args.positional()[0], doc, damaged)) return kExitFailure;
    // This can be checked only after opening, as the limit depends on the document: with three
    // layers, 0 to 2 are valid. The choice must come before scratchLike, which copies the current
    // layer.
    if (args.has("--layer")) {
        long long i;
        if (!parseInt(args.value("--layer"), 0, doc.layerCount() - 1, i))
            return usageError("draw", "--layer takes 0.." + std::to_string(doc.layerCount() - 1) +
                                          " (counted from the top)");
        doc.select(int(i));
    }
    AppSettings defaults;
    // The whole file is checked before anything is drawn, on a stand-in with the same layers, so a
    // mistake on a late line is reported at once.
    Document scratch;
    if (!scratchLike(doc, scratch)) {
        reportError("not enough memory");
        return kExitFailure;
    }
    // The check has a Replayer of its own, so the brush, ruler and symmetry it ends with do not
    // carry into the real run, which starts from the same defaults.
    Replayer check(scratch, defaults.DefHosei, false);
    if (!replay(lines, check, strokesPath)) return kExitFailure;
    Replayer replayer(doc, defaults.DefHosei, true);
    if (!replay(lines, replayer, strokesPath)) return kExitFailure;
    return saveDocumentOrReport(out, doc, defaultSaveSettings()) ? doneStatus(damaged) : kExitFailure;
}
