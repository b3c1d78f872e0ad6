// Whole strokes compared with stored planes, so that any change in the output bytes is noticed.
// Set LINETTA_UPDATE_GOLDEN=1 to rewrite the stored planes after an intended change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "paint/builtin_brushes.h"
#include "paint/fill.h"
#include "paint/segment.h"
#include "paint/brush_slots.h"
#include "paint/stroke.h"
#include "paint/tip_generators.h"
#include "paint_test_util.h"

namespace {

// Shared setup for strokes compared with stored planes. A test first adjusts the brush settings,
// then wave() runs a whole stroke through the session and compare() checks the plane. The settings
// are read when wave() builds its context at the first sample, so later changes would not affect
// that stroke.
struct GoldenFixture : ::testing::Test {
    Document doc;
    BrushList list;
    BrushSlots slots;
    TipSet tips;
    StrokeSession engine;

    void SetUp() override
    {
        ASSERT_TRUE(doc.create(96, 64, true));
        installBuiltinBrushList(list);
        installBuiltinTipSet(tips);
        initBrushSlots(slots, list, 0, 1);
    }
    StrokeContext ctx(bool eraser)
    {
        StrokeContext c;
        c.doc = &doc;
        // Pen strokes take their settings from slots.working and eraser strokes from the list,
        // which is why the eraser test edits list.entries[1] instead.
        c.params = paramsForStroke(entryForStroke(slots, list, eraser), tips, 2);
        return c;
    }
    // A wavy stroke of 40 samples with rising then falling pressure, 3 ms apart.
    void wave(bool eraser, double phase = 0)
    {
        uint32_t t = 100;
        const int n = 40;
        for (int i = 0; i < n; ++i) {
            // u runs from 0 to 1, so x goes from 8 to 88 and y stays within 32 +/- 18, inside the
            // 96 by 64 page. Pressure is 0 at both ends and about 1 in the middle.
            const double u = double(i) / (n - 1);
            StrokePoint p{8 + 80 * u, 32 + 18 * std::sin(u * 6.28 + phase), float(std::sin(u * 3.14159))};
            if (i == 0)
                ASSERT_TRUE(engine.beginStroke(ctx(eraser), p, eraser, t));
            else if (i == n - 1)
                commitUndo(doc, engine.endStroke(p, t));
            else
                engine.continueStroke(p, t);
            // The gap cycles through 3, 4 and 5. The times are fixed, so smoothing that depends on
            // speed gives the same bytes on every run.
            t += 3 + (i % 3);
        }
    }
    void compare(const DensityPlane& plane, const char* name)
    {
        const std::string path = std::string(LINETTA_TEST_DATA) + "/" + name;
        // Update mode does not return early: the file just written is read back and compared, so a
        // failed write or an unreadable file still fails the test.
        if (const char* u = std::getenv("LINETTA_UPDATE_GOLDEN"); u && *u == '1') {
            ASSERT_TRUE(writePgm(path, plane));
        }
        DensityPlane golden;
        ASSERT_TRUE(readPgm(path, golden)) << path;
        ASSERT_TRUE(planesEqual(golden, plane)) << name << " differs from the stored plane";
    }
};

}  // namespace

TEST_F(GoldenFixture, PenStrokeSoftTipLinearSmoothing)
{
    slots.working.size = 60;
    slots.working.minSize = 20;
    slots.working.minDensity = 30;
    slots.working.smoothing = 4;  // level 3
    slots.working.smoothingType = 0;
    wave(false);
    compare(doc.current->plane, "pen_soft_linear.pgm");
}

TEST_F(GoldenFixture, EraserHardTipOverInk)
{
    doc.current->plane.clear();
    // A ramp from 0 at the left edge to 255 at the right, so the eraser passes over every level of
    // ink.
    for (int y = 16; y < 48; ++y)
        for (int x = 0; x < 96; ++x) doc.current->plane.row(y)[x] = uint8_t(x * 255 / 95);
    list.entries[1].size = 75;
    list.entries[1].density = 200;
    list.entries[1].minSize = 50;
    list.entries[1].pressure = 70;
    wave(true);
    compare(doc.current->plane, "eraser_hard.pgm");
}

TEST_F(GoldenFixture, CurveModeFastSmoothingOverpaint)
{
    slots.working.size = 45;
    slots.working.tip = 2;
    slots.working.flags = kBrushAntialias | kBrushOverpaint | kBrushCurve;
    slots.working.smoothing = 6;
    slots.working.smoothingType = 1;
    slots.working.pressure = 20;
    slots.working.interval = 25;
    wave(false, 1.0);
    compare(doc.current->plane, "curve_overpaint_speed.pgm");
}

TEST_F(GoldenFixture, TinyBrushWeakSmoothingNoAntialias)
{
    slots.working.size = 12;
    // No flags at all: neither antialiasing, overpaint nor curve mode, with a brush of 1.2 pixels.
    slots.working.flags = 0;
    slots.working.smoothing = 11;
    slots.working.smoothingType = 2;
    wave(false, 2.0);
    compare(doc.current->plane, "tiny_weak_binary.pgm");
}

TEST_F(GoldenFixture, ShapesTaperAndEllipse)
{
    DensityPlane& plane = doc.strokePlane;
    plane.clear();
    BrushEntry e = builtinBrushEntry(0);
    e.size = 50;
    StrokeParams p = paramsForShape(e, tips);
    drawTaperedSegment(plane, 5, 58, 90, 6, p, 40, 25);
    drawEllipse(plane, 48, 32, 30, 14, std::cos(0.4), std::sin(0.4), true, p);
    compare(plane, "shapes_taper_ellipse.pgm");
}

TEST_F(GoldenFixture, FillsAroundSoftShapes)
{
    // Soft ellipses and a tapered line; an erase fill of the line, then an ink fill outside the
    // ellipses at density 200 and one inside an ellipse at full density.
    DensityPlane& L = doc.current->plane;
    L.clear();
    BrushEntry e = builtinBrushEntry(0);
    e.size = 35;
    e.tip = 1;
    StrokeParams p = paramsForShape(e, tips);
    drawEllipse(L, 26, 28, 16, 12, 1, 0, false, p);
    drawEllipse(L, 70, 28, 12, 17, std::cos(0.7), std::sin(0.7), false, p);
    drawTaperedSegment(L, 4, 60, 92, 56, p, 30, 30);
    drawTaperedSegment(L, 10, 3, 90, 5, p, 30, 30);
    // (48, 58) is the midpoint of the lower line from (4, 60) to (92, 56), so the seed is on its
    // ink.
    ASSERT_TRUE(fillErase(L, 48, 58));
    doc.strokePlane.copyFrom(L);
    ASSERT_TRUE(fillInk(L, 1, 1, 200, doc.backupPlane, doc.strokePlane));
    // The copy has to be renewed, since the first ink fill changed the layer.
    doc.strokePlane.copyFrom(L);
    ASSERT_TRUE(fillInk(L, 26, 28, 255, doc.backupPlane, doc.strokePlane));
    compare(L, "fills_soft_shapes.pgm");
}
