/*
 * Runs the shape, taper, ruler and symmetry lines of a strokes file. Setting lines only change the
 * ShapeLineState, and later shape lines take their tapers and symmetry from it, so the order of
 * lines matters; the ruler is stored there too but bends no shape. A shape line is checked against
 * the kForms table, turned into points and paths, and drawn as one undo step. Setting lines ignore
 * execute, so a checking pass and a drawing pass each need a state that starts from the same
 * values.
 */
#include "tools/linetta-cli/cli_draw_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "paint/vanishing_points.h"
#include "paint/segment.h"
#include "tools/linetta-cli/cli_common.h"

const char kShapeLinesHelp[] =
    "Shapes and curves (image pixels, decimals allowed), drawn with the current pen or eraser as the\n"
    "canvas tools draw them, each one undo step:\n"
    "  line X0 Y0 X1 Y1               straight line, tapered by 'taper line'\n"
    "  rect X0 Y0 X1 Y1               rectangle frame with the two corners\n"
    "  ellipse CX CY X1 Y1            ellipse around CX CY reaching |X1-CX| and |Y1-CY|\n"
    "  polyline X0 Y0 X1 Y1 ...       joined straight segments (at least two points)\n"
    "  concentrated CX CY X0 Y0 ...   a tapered line from CX CY to each point, as the tool draws\n"
    "                                 them from its first click\n"
    "  bezier X0 Y0 C1X C1Y C2X C2Y X1 Y1   cubic curve, tapered by 'taper bezier'\n"
    "  spline X0 Y0 X1 Y1 ...         interpolating spline through up to 100 points\n"
    "  taper line|bezier IN OUT       taper-in and taper-out lengths in percent (0..100, default 0)\n"
    "Rulers bend the following free-hand strokes and dot lines (not shapes):\n"
    "  ruler parallel X0 Y0 X1 Y1     lines parallel to the given line\n"
    "  ruler grid X0 Y0 X1 Y1         lines along the given line or perpendicular to it\n"
    "  ruler focus CX CY              lines through the centre\n"
    "  ruler circle CX CY             circles around the centre\n"
    "  ruler ellipse CX CY W H [DEG]  ellipses similar to W x H around the centre, set on a view\n"
    "                                 turned by DEG degrees (default 0)\n"
    "  ruler perspective X1 Y1 X2 Y2 [X3 Y3]\n"
    "                                 lines through the vanishing point whose lines the stroke's\n"
    "                                 first pixels follow: two on the horizon, the third for the\n"
    "                                 verticals (without it, lines square to the horizon); a point\n"
    "                                 more than 20 image widths out is at infinity, its lines parallel\n"
    "  ruler off                      free strokes again\n"
    "Symmetry draws the following strokes, dot lines and shapes again as mirrored or turned copies\n"
    "(axes in image pixels, taken to the nearest 1/16 pixel):\n"
    "  symmetry vertical X            mirrored across the vertical line at X\n"
    "  symmetry horizontal Y          mirrored across the horizontal line at Y\n"
    "  symmetry both X Y              mirrored across both lines: four copies\n"
    "  symmetry radial CX CY N        N copies (2..12) turned around the centre\n"
    "  symmetry off                   single strokes again\n";

namespace {
constexpr size_t kMaxSplinePoints = 100;

// Accepts a word only when strtod consumes all of it and the value is finite. The empty word needs
// its own test, because strtod would consume nothing and still leave end at the word's end.
bool number(const std::string& t, double& out)
{
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && std::isfinite(out);
}

// The words from index first on as numbers; false when any is not one.
bool numbers(const std::vector<std::string>& w, size_t first, std::vector<double>& out)
{
    out.clear();
    for (size_t i = first; i < w.size(); ++i) {
        double v;
        if (!number(w[i], v)) return false;
        out.push_back(v);
    }
    return true;
}

// Reads x and y alternately, so 1 2 3 4 becomes (1,2) and (3,4). A leftover single number would be
// dropped silently; runShapeLine rejects odd counts before it calls this.
std::vector<PointF> pairs(const std::vector<double>& v, size_t first)
{
    std::vector<PointF> p;
    for (size_t i = first; i + 1 < v.size(); i += 2) p.push_back({v[i], v[i + 1]});
    return p;
}

// Ruler centres go through truncCoord, whereas the lines of the parallel and grid rulers are
// handed on as parsed.
RulerPoint centre(double x, double y)
{
    return {truncCoord(x), truncCoord(y)};
}

// One shape and its undo step, as the canvas tool records it.
void drawOne(Document& doc, const ShapePath& path, const ShapeBrush& brush, const ShapeLineState& st)
{
    // The symmetry copies are drawn in the same drawShape call as the shape itself, so its undo
    // record covers them all.
    commitUndo(doc, drawShape(doc, path, brush, symmetryCopies(st.symmetry)).undo);
}

// Draws several paths under one undo step: begin opens the session, each add draws a path with its
// symmetry copies, and finish returns the record to commit. If begin refuses the document, nothing
// is drawn and the line still counts as done.
ShapeLineResult drawMultiClick(Document& doc, const ShapeBrush& brush, const std::vector<ShapePath>& paths,
                               const ShapeLineState& st)
{
    ShapeSession session;
    if (!session.begin(doc)) return ShapeLineResult::done;
    const std::vector<PathTransform> copies = symmetryCopies(st.symmetry);
    for (const ShapePath& p : paths) session.add(p, brush, copies);
    commitUndo(doc, session.finish());
    return ShapeLineResult::done;
}

// "symmetry off|vertical X|horizontal Y|both X Y|radial CX CY N".
ShapeLineResult symmetry(const std::vector<std::string>& w, ShapeLineState& st, std::string& error)
{
    struct Form {
        const char* name;
        SymmetryMode mode;
        size_t numbers;
    };
    static const Form kForms[] = {{"off", SymmetryMode::off, 0},
                                  {"vertical", SymmetryMode::vertical, 1},
                                  {"horizontal", SymmetryMode::horizontal, 1},
                                  {"both", SymmetryMode::both, 2},
                                  {"radial", SymmetryMode::radial, 3}};
    std::vector<double> v;
    const Form* form = nullptr;
    // The size test guards w[1] for a bare "symmetry" line; form then stays null and the usage
    // error follows.
    for (const Form& f : kForms)
        if (w.size() >= 2 && w[1] == f.name) form = &f;
    long long n = 0;
    // The order of the tests matters: form is checked before it is used, and w[4] is read only
    // once three numbers are known to follow the mode. N is parsed a second time as an integer,
    // because numbers alone would let a fraction through.
    if (!form || !numbers(w, 2, v) || v.size() != form->numbers ||
        (form->mode == SymmetryMode::radial && !parseInt(w[4], kMinRadialCopies, kMaxRadialCopies, n))) {
        error = "'symmetry' takes off, vertical X, horizontal Y, both X Y or radial CX CY N (N 2..12)";
        return ShapeLineResult::bad;
    }
    // Starting from a fresh Symmetry drops the axes and count of the previous mode.
    Symmetry s;
    s.mode = form->mode;
    // The single number of the horizontal mode is a Y, so it can't take the x-first path below,
    // where "both 10 20" gives x 10 and y 20. Snapping to sixteenths turns 10.04 into 10.0625.
    if (form->mode == SymmetryMode::horizontal) {
        s.y = snapToSixteenth(v[0]);
    } else if (!v.empty()) {
        s.x = snapToSixteenth(v[0]);
        if (v.size() > 1) s.y = snapToSixteenth(v[1]);
    }
    if (form->mode == SymmetryMode::radial) s.count = int(n);
    // The state is written only after every check has passed, so a bad line leaves the earlier
    // symmetry in force.
    st.symmetry = s;
    return ShapeLineResult::done;
}

// v holds the numbers after the type word. Type and count are tested together, so a known type
// with the wrong count also ends in the usage error. Each branch sets the geometry and then the
// type that selects it; "off" changes only the type and leaves the geometry in place.
ShapeLineResult ruler(const std::vector<std::string>& w, const std::vector<double>& v, const Document& doc,
                      ShapeLineState& st, std::string& error)
{
    const std::string type = w.size() > 1 ? w[1] : "";
    const size_t n = v.size();
    if (type == "off" && n == 0) {
        st.rulerType = rulerOff;
    } else if ((type == "parallel" || type == "grid") && n == 4) {
        if (type == "parallel") {
            st.ruler.setParallel(v[0], v[1], v[2], v[3]);
            st.rulerType = rulerParallel;
        } else {
            st.ruler.setGrid(v[0], v[1], v[2], v[3]);
            st.rulerType = rulerGrid;
        }
    } else if (type == "focus" && n == 2) {
        st.ruler.concentratedCentre = centre(v[0], v[1]);
        st.rulerType = rulerConcentrated;
    } else if (type == "circle" && n == 2) {
        st.ruler.circleCentre = centre(v[0], v[1]);
        st.rulerType = rulerCircle;
    } else if (type == "ellipse" && (n == 4 || n == 5)) {
        // DEG is converted to radians, and both the turn by -a and the turn by a are passed on,
        // each the inverse of the other: for 90 degrees the pairs are about (0, -1) and (0, 1).
        // Negative W or H count as their absolute values.
        const double a = (n == 5 ? v[4] : 0.0) * M_PI / 180;
        st.ruler.setEllipse(centre(v[0], v[1]), std::fabs(v[2]), std::fabs(v[3]), std::cos(-a), std::sin(-a),
                            std::cos(a), std::sin(a), false);
        st.rulerType = rulerEllipse;
    } else if (type == "perspective" && (n == 4 || n == 6)) {
        PerspectiveGuide& p = st.ruler.perspective;
        // Four numbers fill points 0 and 1, six also fill point 2. The image size goes along
        // because the limit beyond which a point counts as infinitely far is measured in image
        // widths.
        for (size_t i = 0; i < n / 2; ++i)
            p.points[i] = vanishingPointAt(v[2 * i], v[2 * i + 1], doc.width, doc.height);
        // Set in both cases, so that a third point left from an earlier perspective ruler is not
        // used again.
        p.useThird = n == 6;
        st.rulerType = rulerPerspective;
    } else {
        error =
            "'ruler' takes parallel X0 Y0 X1 Y1, grid X0 Y0 X1 Y1, focus CX CY, circle CX CY, "
            "ellipse CX CY W H [DEG], perspective X1 Y1 X2 Y2 [X3 Y3] or off";
        return ShapeLineResult::bad;
    }
    return ShapeLineResult::done;
}

struct Form {
    const char* name;
    const char* usage;
    size_t min, max;  // counts of numbers
    bool pairs;       // an even count
};
// One row per shape. The limits count numbers, not points: spline's 4 to 200 numbers are 2 to 100
// points, and SIZE_MAX means no upper limit. A new row also needs a branch in runShapeLine, where
// unmatched shapes are drawn as concentrated lines.
const Form kForms[] = {
    {"line", "X0 Y0 X1 Y1", 4, 4, true},
    {"rect", "X0 Y0 X1 Y1", 4, 4, true},
    {"ellipse", "CX CY X1 Y1", 4, 4, true},
    {"polyline", "X0 Y0 X1 Y1 ...", 4, SIZE_MAX, true},
    {"concentrated", "CX CY X0 Y0 ...", 4, SIZE_MAX, true},
    {"bezier", "X0 Y0 C1X C1Y C2X C2Y X1 Y1", 8, 8, true},
    {"spline", "X0 Y0 X1 Y1 ... (at most 100 points)", 4, 2 * kMaxSplinePoints, true},
};

const Form* formOf(const std::string& command)
{
    for (const Form& f : kForms)
        if (command == f.name) return &f;
    return nullptr;
}

// Sets one of two independent tapers: the line taper is used by line and concentrated, the bezier
// taper by bezier alone. Both percentages must parse before either is stored.
ShapeLineResult taper(const std::vector<std::string>& w, ShapeLineState& st, std::string& error)
{
    long long in = 0, out = 0;
    if (w.size() != 4 || (w[1] != "line" && w[1] != "bezier") || !parseInt(w[2], 0, 100, in) ||
        !parseInt(w[3], 0, 100, out)) {
        error = "'taper' takes line|bezier IN OUT with percentages 0..100";
        return ShapeLineResult::bad;
    }
    (w[1] == "line" ? st.line : st.bezier) = Taper{int(in), int(out)};
    return ShapeLineResult::done;
}
}  // namespace

bool isShapeLine(const std::string& command)
{
    return command == "taper" || command == "ruler" || command == "symmetry" || formOf(command) != nullptr;
}

// Needs at least one word. The setting commands come first because kForms has no rows for them,
// and a word found in neither place returns notShapeLine with error left untouched.
ShapeLineResult runShapeLine(const std::vector<std::string>& w, Document& doc, const ShapeBrush& brush,
                             ShapeLineState& st, std::string& error, bool execute)
{
    const std::string& c = w[0];
    std::vector<double> v;
    if (c == "taper") return taper(w, st, error);
    if (c == "symmetry") return symmetry(w, st, error);
    if (c == "ruler") {
        // Starts at the third word, after the command and the type. A bare "ruler" yields no
        // numbers and passes here, to be refused inside ruler.
        if (!numbers(w, 2, v)) {
            error = "'ruler' takes numbers after its type";
            return ShapeLineResult::bad;
        }
        return ruler(w, v, doc, st, error);
    }
    const Form* form = formOf(c);
    if (!form) return ShapeLineResult::notShapeLine;
    // These limits are what make the fixed indices below valid: at least two points for every
    // shape and exactly four for bezier. "polyline 0 0 5 5 9" has five numbers and is refused as
    // odd.
    if (!numbers(w, 1, v) || v.size() < form->min || v.size() > form->max || (form->pairs && v.size() % 2)) {
        error = "'" + c + "' takes " + form->usage;
        return ShapeLineResult::bad;
    }
    if (!execute) return ShapeLineResult::done;
    const std::vector<PointF> p = pairs(v, 0);
    if (c == "line") {
        drawOne(doc, straightLinePath(p[0], p[1], st.line), brush, st);
    } else if (c == "rect") {
        // Sorting the edges lets the two corners come in any order; the frame then always runs
        // from top left to top right, bottom right and bottom left.
        const double l = std::min(p[0].x, p[1].x), r = std::max(p[0].x, p[1].x);
        const double t = std::min(p[0].y, p[1].y), b = std::max(p[0].y, p[1].y);
        const PointF corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
        drawOne(doc, framePath(corners), brush, st);
    } else if (c == "ellipse") {
        // The second point gives the reach on each axis and need not lie on the curve: "ellipse 50
        // 50 80 40" has radii 30 and 10.
        const double rx = std::fabs(p[1].x - p[0].x), ry = std::fabs(p[1].y - p[0].y);
        drawOne(doc, ellipsePath(p[0], rx, ry, 1, 0, false), brush, st);
    } else if (c == "bezier") {
        drawOne(doc, bezierPath(p[0], p[1], p[2], p[3], st.bezier), brush, st);
    } else if (c == "spline") {
        drawOne(doc, splinePath(p), brush, st);
    } else {
        // Only polyline and concentrated get here, and both make one path fewer than there are
        // points. From A, B and C, polyline joins AB and BC, while concentrated draws AB and AC,
        // each with the line taper.
        std::vector<ShapePath> paths;
        for (size_t i = 1; i < p.size(); ++i) {
            paths.push_back(c == "polyline" ? plainSegmentPath(p[i - 1], p[i])
                                            : straightLinePath(p[0], p[i], st.line));
        }
        return drawMultiClick(doc, brush, paths, st);
    }
    return ShapeLineResult::done;
}
