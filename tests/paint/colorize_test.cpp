// Colour from hints on a page of line art with deliberate gaps: which region takes which colour,
// where the flats stop against the lines, and that the flats are what the ink fill makes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/document.h"
#include "paint/builtin_brushes.h"
#include "paint/colorize.h"
#include "paint/fill.h"
#include "paint/ink_closing.h"
#include "paint/segment.h"
#include "paint/stroke_params.h"
#include "paint/tip_generators.h"
#include "paint_test_util.h"

namespace {

constexpr int kW = 220, kH = 160;
constexpr uint8_t kCore = 255, kRamp = 100;

struct Box {
    int x0, y0, x1, y1;  // inclusive
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// A line four pixels thick centred between pixels c - 1 and c: a ramp, two core pixels, a ramp.
uint8_t lineProfile(int offset)
{
    return (offset == -2 || offset == 1) ? kRamp : (offset == -1 || offset == 0) ? kCore : 0;
}

void unite(DensityPlane& p, int x, int y, uint8_t v)
{
    if (p.contains(x, y) && v > p.at(x, y)) p.row(y)[x] = v;
}

void verticalLine(DensityPlane& p, int c, int y0, int y1)
{
    for (int y = y0 - 2; y <= y1 + 1; ++y)
        for (int o = -2; o <= 1; ++o) unite(p, c + o, y, lineProfile(o));
}

void horizontalLine(DensityPlane& p, int c, int x0, int x1)
{
    for (int x = x0 - 2; x <= x1 + 1; ++x)
        for (int o = -2; o <= 1; ++o) unite(p, x, c + o, lineProfile(o));
}

void clear(DensityPlane& p, const Box& b)
{
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) p.row(y)[x] = 0;
}

// Cells between the lines at x = 20, 80, 140, 200 and y = 20, 80, 140; the top right cell is split
// by a line at x = 170. Every cell leaks through a gap of 3 to 6 pixels to a neighbour or to the open
// page around the frame.
void drawPage(DensityPlane& p)
{
    p.clear();
    for (int x : {20, 80, 140, 200}) verticalLine(p, x, 20, 140);
    for (int y : {20, 80, 140}) horizontalLine(p, y, 20, 200);
    verticalLine(p, 170, 20, 80);
    clear(p, {105, 78, 110, 81});    // 6 px between the top middle and bottom middle cells
    clear(p, {78, 105, 81, 108});    // 4 px between the bottom left and bottom middle cells
    clear(p, {198, 110, 201, 112});  // 3 px from the bottom right cell to the open page
    clear(p, {168, 45, 171, 49});    // 5 px in the line that splits the top right cell
    clear(p, {40, 18, 45, 21});      // 6 px from the top left cell to the open page
    clear(p, {78, 40, 81, 43});      // 4 px between the top left and top middle cells
}

// The empty inside of the region between lines at left/right and top/bottom.
Box inside(int left, int top, int right, int bottom)
{
    return {left + 2, top + 2, right - 3, bottom - 3};
}
// The same region out to the far edges of its lines.
Box reach(int left, int top, int right, int bottom)
{
    return {left - 2, top - 2, right + 1, bottom + 1};
}

struct Region {
    const char* name;
    int hint;  // 1..6, 0: none
    int left, top, right, bottom;
};

// The six hinted regions and the one without a hint.
const Region kRegions[] = {
    {"top left, touching the next hint on the line", 1, 20, 20, 80, 80},
    {"top middle", 2, 80, 20, 140, 80},
    {"top right, left of the split", 3, 140, 20, 170, 80},
    {"top right, right of the split", 4, 170, 20, 200, 80},
    {"bottom left, hinted on its line only", 5, 20, 80, 80, 140},
    {"bottom middle, without a hint", 0, 80, 80, 140, 140},
    {"bottom right", 6, 140, 80, 200, 140},
};

void stroke(DensityPlane& p, const Box& b)
{
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) p.row(y)[x] = 180;
}

struct Page {
    DensityPlane lines;
    std::array<DensityPlane, 6> hints;
    Page()
    {
        EXPECT_TRUE(lines.create(kW, kH));
        drawPage(lines);
        for (DensityPlane& h : hints) EXPECT_TRUE(h.create(kW, kH));
        stroke(hints[0], {30, 50, 79, 52});   // onto the core of the line at x = 80 ...
        stroke(hints[1], {80, 50, 120, 52});  // ... where the next hint starts
        stroke(hints[2], {150, 30, 160, 32});
        stroke(hints[3], {180, 30, 190, 32});
        stroke(hints[4], {30, 138, 60, 140});  // the inner ramp and the core of the bottom line
        stroke(hints[5], {150, 100, 190, 102});
    }
    std::vector<const DensityPlane*> hintPlanes() const
    {
        std::vector<const DensityPlane*> out;
        for (const DensityPlane& h : hints) out.push_back(&h);
        return out;
    }
};

std::vector<DensityPlane> colorize(const Page& page, const ColorizeOptions& options)
{
    std::vector<DensityPlane> flats;
    EXPECT_EQ(colorizePlanes(page.lines, page.hintPlanes(), options, flats), ColorizeStatus::Done);
    EXPECT_EQ(flats.size(), page.hints.size());
    return flats;
}

// The hint whose flat covers (x, y), 0 for none; -1 when two flats do.
int flatAt(const std::vector<DensityPlane>& flats, int x, int y)
{
    int found = 0;
    for (size_t k = 0; k < flats.size(); ++k) {
        const uint8_t v = flats[k].at(x, y);
        if (v == 0) continue;
        if (v != 255 || found) return -1;
        found = int(k) + 1;
    }
    return found;
}

TEST(Colorize, EachRegionTakesExactlyItsHintsColour)
{
    const Page page;
    const std::vector<DensityPlane> flats = colorize(page, ColorizeOptions{});
    for (const Region& r : kRegions) {
        SCOPED_TRACE(r.name);
        const Box in = inside(r.left, r.top, r.right, r.bottom);
        int wrong = 0;
        for (int y = in.y0; y <= in.y1; ++y)
            for (int x = in.x0; x <= in.x1; ++x) wrong += flatAt(flats, x, y) != r.hint;
        EXPECT_EQ(wrong, 0);
    }
    // The open page around the frame has no hint: it stays empty although two cells open onto it.
    for (int x = 0; x < kW; ++x) {
        EXPECT_EQ(flatAt(flats, x, 5), 0) << x;
        EXPECT_EQ(flatAt(flats, x, kH - 5), 0) << x;
    }
}

TEST(Colorize, FlatsClimbTheNearEdgeAndNeverPassTheFarEdge)
{
    const Page page;
    const std::vector<DensityPlane> flats = colorize(page, ColorizeOptions{});
    for (const Region& r : kRegions) {
        SCOPED_TRACE(r.name);
        if (r.hint == 0) continue;
        const Box far = reach(r.left, r.top, r.right, r.bottom);
        const DensityPlane& f = flats[size_t(r.hint - 1)];
        int outside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) outside += f.at(x, y) != 0 && !far.contains(x, y);
        EXPECT_EQ(outside, 0);
        // The ramp next to the inside is covered in the middle of every side: no pale seam.
        const int midX = (r.left + r.right) / 2 + 3, midY = (r.top + r.bottom) / 2 + 3;
        EXPECT_EQ(f.at(r.left + 1, midY), 255);
        EXPECT_EQ(f.at(r.right - 2, midY), 255);
        EXPECT_EQ(f.at(midX, r.top + 1), 255);
        EXPECT_EQ(f.at(midX, r.bottom - 2), 255);
        // The cores of the lines stay the line's.
        EXPECT_EQ(f.at(r.left, midY), 0);
        EXPECT_EQ(f.at(midX, r.bottom - 1), 0);
    }
}

TEST(Colorize, NeighbouringFlatsMeetWithoutSeamInTheGapBetweenThem)
{
    const Page page;
    const std::vector<DensityPlane> flats = colorize(page, ColorizeOptions{});
    // The gap in the line that splits the top right cell: every pixel belongs to exactly one of the
    // two flats, the left one never right of the line's far edge and the other never left of it.
    for (int y = 45; y <= 49; ++y)
        for (int x = 168; x <= 171; ++x) {
            const int k = flatAt(flats, x, y);
            EXPECT_TRUE(k == 3 || k == 4) << x << "," << y << " " << k;
        }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int k = flatAt(flats, x, y);
            ASSERT_GE(k, 0) << "two flats at " << x << "," << y;
            if (k == 3) {
                EXPECT_LE(x, 171);
            }
            if (k == 4) {
                EXPECT_GE(x, 168);
            }
        }
}

TEST(Colorize, OptionsDecideTheOpenPageAndTheGaps)
{
    struct Case {
        const char* name;
        ColorizeOptions options;
        bool pageColoured;      // the open page around the frame takes a colour
        bool unhintedColoured;  // the bottom middle cell takes a colour
    };
    const Case cases[] = {
        {"defaults", {}, false, false},
        {"border not a colour of its own", {kDefaultColorizeGap, false}, true, false},
        {"gaps not closed: both leak", {0, true}, true, true},
    };
    const Page page;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DensityPlane> flats = colorize(page, c.options);
        EXPECT_EQ(flatAt(flats, 5, 5) != 0, c.pageColoured);
        EXPECT_EQ(flatAt(flats, 110, 110) != 0, c.unhintedColoured);
        EXPECT_EQ(flatAt(flats, 50, 60), 1);  // a hinted cell keeps its colour whatever the options
    }
}

TEST(Colorize, SameBytesEveryRun)
{
    const Page page;
    const std::vector<DensityPlane> a = colorize(page, ColorizeOptions{});
    const std::vector<DensityPlane> b = colorize(page, ColorizeOptions{});
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(planesEqual(a[k], b[k])) << k;
}

// A region bounded by brush-drawn antialiased curves: its flat is byte for byte what the ink fill
// makes from a click inside it.
TEST(Colorize, FlatIsTheInkFillOfItsRegion)
{
    constexpr int kSide = 300;
    DensityPlane lines, hint, layer, work, flat;
    ASSERT_TRUE(lines.create(kSide, kSide) && hint.create(kSide, kSide) && layer.create(kSide, kSide) &&
                work.create(kSide, kSide) && flat.create(kSide, kSide));
    TipSet tips;
    installBuiltinTipSet(tips);
    for (int size : {15, 30, 60}) {
        BrushEntry e = builtinBrushEntry(0);
        e.size = uint16_t(size);
        const StrokeParams p = paramsForShape(e, tips);
        double carry = 0;
        constexpr int kSteps = 48;
        const double r = 40.0 + size * 1.5;
        for (int i = 0; i < kSteps; ++i) {
            const double a0 = i * 2 * M_PI / kSteps, a1 = (i + 1) * 2 * M_PI / kSteps;
            carry = drawPlainSegment(lines, 150 + r * std::cos(a0), 150 + r * 0.8 * std::sin(a0),
                                     150 + r * std::cos(a1), 150 + r * 0.8 * std::sin(a1), carry, p);
        }
        drawPlainSegment(lines, 10, 20 + size * 3, 290, 40 + size * 3, 0, p);
    }
    for (int x = 140; x < 160; ++x) hint.row(150)[x] = 90;
    ColorizeOptions o;
    o.gap = 0;
    std::vector<DensityPlane> flats;
    ASSERT_EQ(colorizePlanes(lines, {&hint}, o, flats), ColorizeStatus::Done);
    ASSERT_TRUE(fillInk(layer, 150, 150, 255, work, lines).has_value());
    EXPECT_TRUE(planesEqual(flats[0], layer));
    EXPECT_GT(countNonZero(layer), 1000);
}

// The page as a document, from the top: the line art, then the first `hints` hints.
void makeDocument(const Page& page, size_t hints, Document& doc)
{
    ASSERT_TRUE(doc.create(kW, kH, false));
    for (size_t i = 0; i <= hints; ++i) ASSERT_NE(doc.appendLayer(true), nullptr);
    doc.layerAt(0)->plane.copyFrom(page.lines);
    for (size_t k = 0; k < hints; ++k) doc.layerAt(int(k) + 1)->plane.copyFrom(page.hints[k]);
}

TEST(Colorize, DocumentIsOneUndoStepAndRefusesBadChoices)
{
    const Page page;
    Document doc;
    makeDocument(page, page.hints.size(), doc);
    const ColorizeLayers chosen = defaultColorizeLayers(doc);
    EXPECT_EQ(chosen.lines, std::vector<int>({0}));
    EXPECT_EQ(chosen.hints, std::vector<int>({1, 2, 3, 4, 5, 6}));

    EXPECT_EQ(colorizeDocument(doc, {{0}, {0, 1}}, {}), ColorizeStatus::BadInput);
    EXPECT_EQ(colorizeDocument(doc, {{0}, {9}}, {}), ColorizeStatus::BadInput);
    EXPECT_EQ(colorizeDocument(doc, {{}, {1}}, {}), ColorizeStatus::BadInput);
    EXPECT_EQ(doc.history.undoCount(), 0);

    ASSERT_EQ(colorizeDocument(doc, chosen, {}), ColorizeStatus::Done);
    EXPECT_EQ(doc.layerAt(1)->plane.at(50, 60), 255);  // hint 1 is the top left cell now
    EXPECT_EQ(doc.layerAt(6)->plane.at(170, 120), 255);
    EXPECT_TRUE(planesEqual(doc.layerAt(0)->plane, page.lines));
    EXPECT_TRUE(doc.history.undo(doc).applied);
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(planesEqual(doc.layerAt(k + 1)->plane, page.hints[size_t(k)])) << k;
    EXPECT_FALSE(doc.history.undo(doc).applied);
}

TEST(Colorize, CancelLeavesTheDocumentAsItWas)
{
    const Page page;
    Document doc;
    makeDocument(page, 1, doc);
    int calls = 0;
    const ColorizeStatus s =
        colorizeDocument(doc, {{0}, {1}}, {}, [&](int permille) { return ++calls < 3 && permille < 1000; });
    EXPECT_EQ(s, ColorizeStatus::Cancelled);
    EXPECT_TRUE(planesEqual(doc.layerAt(1)->plane, page.hints[0]));
    EXPECT_EQ(doc.history.undoCount(), 0);
}

}  // namespace

namespace {

// Two ink pixels `width` empty pixels apart along a row, a column or a diagonal: the closing of gap
// g bridges the empty pixels between them exactly when width <= g, and adds nothing elsewhere.
TEST(InkClosing, BridgesGapsUpToItsWidthInEveryDirection)
{
    struct Case {
        int dx, dy;
        const char* name;
    };
    const Case directions[] = {{1, 0, "row"}, {0, 1, "column"}, {1, 1, "diagonal"}};
    constexpr int kSide = 40, kGap = 5;
    constexpr uint8_t kGapCost = 7;
    for (const Case& c : directions)
        for (int width = kGap - 1; width <= kGap + 1; ++width) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width));
            PaddedGrid lines, cost;
            ASSERT_TRUE(lines.create(kSide, kSide));
            const int x0 = 10, y0 = 10, x1 = x0 + c.dx * (width + 1), y1 = y0 + c.dy * (width + 1);
            lines.row(y0)[x0] = 255;
            lines.row(y1)[x1] = 90;
            ASSERT_TRUE(closeInkGaps(lines, kGap, kGapCost, cost));
            EXPECT_EQ(cost.at(x0, y0), 255);  // the ink keeps its density
            EXPECT_EQ(cost.at(x1, y1), 90);
            int bridged = 0, elsewhere = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    if (cost.at(x, y) != kGapCost) continue;
                    const int k = c.dx ? x - x0 : y - y0;
                    const bool between = k > 0 && k <= width && x == x0 + c.dx * k && y == y0 + c.dy * k;
                    (between ? bridged : elsewhere) += 1;
                }
            EXPECT_EQ(bridged, width <= kGap ? width : 0);
            EXPECT_EQ(elsewhere, 0);
        }
}

}  // namespace
