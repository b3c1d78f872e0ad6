/*
 * Pins down the arithmetic between window pixels and image pixels in a zoomed, scrolled, mirrored
 * or rotated view, and the angle tracking of a rotation drag. The view tests start from makeView,
 * change fields directly, call recompute after setting the zoom percentage by hand, and compare
 * the conversions with numbers that can be worked out on paper. Several of them read the image
 * point under the window centre before a change and require the same point after it. The drag is
 * tested on its own with plain coordinates.
 */
#include <gtest/gtest.h>

#include "canvas/rotation_drag.h"
#include "canvas/view_geometry.h"

namespace {

// The sizes have to be filled in before recompute, and resetToImageCentre then puts the image
// centre under the window centre. With the defaults, window point (100, 50) shows image point
// (200, 150).
ViewGeometry makeView(int iw = 400, int ih = 300, int vw = 200, int vh = 100)
{
    ViewGeometry g;
    g.imageWidth = iw;
    g.imageHeight = ih;
    g.viewWidth = vw;
    g.viewHeight = vh;
    g.recompute();
    g.resetToImageCentre();
    return g;
}

// Below 100 % the step is down, above it the step is up, and at exactly 100 the direction chooses.
// A step that would cross 100 stops there: 150 out by 100 would give 50, but gives 100. The result
// is held within 10..1000, so 950 in by 400 ends at 1000.
TEST(ViewGeometry, ZoomStepsPassThroughHundred)
{
    struct Case {
        int from;
        bool in;
        int down;
        int up;
        int expected;
    } cases[] = {
        {90, true, 20, 50, 100},    {100, true, 20, 50, 150},  {150, false, 20, 100, 100},
        {20, false, 20, 50, 10},    {10, false, 20, 50, 10},   {100, false, 20, 50, 80},
        {950, true, 20, 400, 1000}, {300, false, 20, 50, 250},
    };
    for (const Case& c : cases) {
        ViewGeometry g = makeView();
        g.zoomPercent = c.from;
        g.recompute();
        g.setZoomKeepingCentre(g.zoomStepTarget(c.in, c.down, c.up));
        EXPECT_EQ(g.zoomPercent, c.expected) << c.from << (c.in ? " in" : " out");
    }
}

TEST(ViewGeometry, SetZoomClampsAndKeepsCentre)
{
    ViewGeometry g = makeView();
    g.scrollX = 17;
    g.scrollY = -9;
    const ViewPoint before = g.windowToImageInt(g.halfW(), g.halfH());
    g.setZoomKeepingCentre(5);
    EXPECT_EQ(g.zoomPercent, 10);
    // The scroll offset is folded into the origin by the zoom, so it reads 0 although the centre
    // still shows the same image point.
    EXPECT_EQ(g.scrollX, 0);
    EXPECT_EQ(g.windowToImageInt(g.halfW(), g.halfH()), before);
    g.setZoomKeepingCentre(2000);
    EXPECT_EQ(g.zoomPercent, 1000);
    EXPECT_DOUBLE_EQ(g.scale, 10.0);
    EXPECT_DOUBLE_EQ(g.invScale, 0.1);
}

TEST(ViewGeometry, AngleWrapsOnce)
{
    EXPECT_EQ(wrapAngleOnce(190), -170);
    EXPECT_EQ(wrapAngleOnce(-200), 160);
    // 540 is the largest input that a single turn of 360 brings back into range. Both ends of
    // -180..180 are left alone, so 180 and -180 can both occur as results.
    EXPECT_EQ(wrapAngleOnce(540), 180);
    EXPECT_EQ(wrapAngleOnce(180), 180);
    EXPECT_EQ(wrapAngleOnce(-180), -180);
}

TEST(ViewGeometry, WindowToImageAtHundredPercent)
{
    ViewGeometry g = makeView(400, 300, 200, 100);
    // Centre of the window is the image centre.
    ViewPointF c = g.windowToImage(100, 50);
    EXPECT_DOUBLE_EQ(c.x, 200.0);
    EXPECT_DOUBLE_EQ(c.y, 150.0);
    // Left of the image: negative coordinates truncate toward zero.
    g.originX = 0;
    g.originY = 0;
    ViewPointF left = g.windowToImage(99.5, 50.0);
    EXPECT_DOUBLE_EQ(left.x, -0.5);
    EXPECT_EQ(g.windowToImageInt(99, 50).x, -1);
    g.scrollX = 0;
    // The copy keeps g at 100 %. At 200 % a window pixel is half an image pixel, so x is (99 -
    // 100) * 0.5 = -0.5. The sign of the integer result therefore cannot tell this point from
    // image column 0.
    ViewGeometry half = g;
    half.zoomPercent = 200;
    half.recompute();
    EXPECT_DOUBLE_EQ(half.windowToImage(99, 50).x, -0.5);
    EXPECT_EQ(half.windowToImageInt(99, 50).x, 0);  // -0.5 truncates to 0, not -1
}

TEST(ViewGeometry, MirrorMapsRightOfCentreToLeftOfOrigin)
{
    ViewGeometry g = makeView();
    g.mirror = true;
    ViewPointF c = g.windowToImage(g.halfW(), g.halfH());
    EXPECT_DOUBLE_EQ(c.x, g.originX);
    EXPECT_LT(g.windowToImage(g.halfW() + 10, g.halfH()).x, g.originX);
    // imageToWindow is the inverse for integer points at 100 %.
    ViewPoint w = g.imageToWindow(g.originX - 10, g.originY + 3);
    EXPECT_EQ(w.x, g.halfW() + 10);
    EXPECT_EQ(w.y, g.halfH() + 3);
}

TEST(ViewGeometry, ToggleMirrorKeepsCentrePoint)
{
    ViewGeometry g = makeView();
    g.scrollX = 33;
    g.scrollY = 12;
    g.zoomPercent = 150;
    g.recompute();
    const ViewPoint before = g.windowToImageInt(g.halfW(), g.halfH());
    g.toggleMirrorKeepingCentre();
    EXPECT_TRUE(g.mirror);
    EXPECT_EQ(g.scrollX, 0);
    EXPECT_EQ(g.windowToImageInt(g.halfW(), g.halfH()), before);
}

TEST(ViewGeometry, RotationRoundTrip)
{
    ViewGeometry g = makeView(1000, 1000, 400, 400);
    g.setAngleValue(30);
    g.zoomPercent = 100;
    g.recompute();
    // Some of these points fall outside the 400 x 400 window, and the conversion must work there
    // too. Window points are whole pixels, so an error of just under one pixel per axis can come
    // back as up to cos 30 + sin 30, about 1.37, which 1.5 allows.
    for (int ix : {100, 450, 800}) {
        for (int iy : {120, 500, 900}) {
            ViewPoint w = g.imageToWindow(ix, iy);
            ViewPointF back = g.windowToImage(w.x, w.y);
            EXPECT_NEAR(back.x, ix, 1.5);
            EXPECT_NEAR(back.y, iy, 1.5);
        }
    }
}

TEST(ViewGeometry, WindowDeltaToImage)
{
    ViewGeometry g = makeView();
    g.zoomPercent = 200;
    g.recompute();
    // 7 * 0.5 is 3.5, cut toward zero on both sides: 3 and -3, where rounding down would give -4.
    // Mirroring then flips the sign of x alone.
    EXPECT_EQ(g.windowDeltaToImage(7, -7), (ViewPoint{3, -3}));
    g.mirror = true;
    EXPECT_EQ(g.windowDeltaToImage(7, -7), (ViewPoint{-3, -3}));
    g.mirror = false;
    g.setAngleValue(90);
    // A displacement to the right on screen is an upward displacement in the image.
    ViewPoint d = g.windowDeltaToImage(10, 0);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, -5);
}

TEST(ViewGeometry, ImageRectToWindowRect)
{
    ViewGeometry g = makeView(400, 300, 200, 100);
    Rect r;
    // Image (190,140)-(209,159) lies around the centre (window 90..109, 40..59) plus one pixel.
    ASSERT_TRUE(g.imageRectToWindowRect({190, 140, 20, 20}, r));
    // The result covers 88..111 by 38..61, two pixels beyond 90..109 and 40..59 on each side.
    EXPECT_EQ(r, (Rect{88, 38, 24, 24}));
    // Wholly left of the window.
    EXPECT_FALSE(g.imageRectToWindowRect({0, 140, 10, 10}, r));
    // Clipped at the window edge.
    ASSERT_TRUE(g.imageRectToWindowRect({50, 100, 400, 100}, r));
    // Unclipped, the rectangle would start at window x = 50 - 200 + 100 = -50 and run far past the
    // right edge.
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.x + r.w, 200);
    EXPECT_EQ(r.y + r.h, 100);
}

TEST(ViewGeometry, ClampToImage)
{
    ViewGeometry g = makeView(400, 300);
    ViewCorners out;
    // Corners are inclusive pixel positions, so the last column is 399 and the last row 299. When
    // both corners lie beyond the same edge nothing is left and the call returns false.
    EXPECT_FALSE(g.clampToImage({-5, 10, -1, 20}, out));
    EXPECT_FALSE(g.clampToImage({10, 300, 20, 301}, out));
    ASSERT_TRUE(g.clampToImage({-5, -7, 500, 299}, out));
    EXPECT_EQ(out, (ViewCorners{0, 0, 399, 299}));
    ASSERT_TRUE(g.clampToImage({450, 20, 10, 10}, out));  // corners in any order
    EXPECT_EQ(out, (ViewCorners{399, 20, 10, 10}));
}

TEST(ViewGeometry, ScrollBarLayout)
{
    ViewGeometry g = makeView(400, 300, 200, 100);
    ScrollBarLayout s = g.scrollBarLayout();
    // Corners at (+-200, +-150) from the centre: distance 250.
    EXPECT_EQ(s.extentW, 200 + 500);
    EXPECT_EQ(s.extentH, 100 + 500);
    EXPECT_EQ(s.baseX, 250);
    EXPECT_EQ(s.baseY, 250);
    EXPECT_EQ(s.pageW, 200);
}

TEST(ViewGeometry, ResizeKeepsCentrePoint)
{
    ViewGeometry g = makeView(400, 300, 200, 100);
    g.scrollX = 20;
    const ViewPoint before = g.windowToImageInt(g.halfW(), g.halfH());
    // The half sizes become 150 and 120, so the same image point has to be found under a different
    // window position.
    g.resizeKeepingCentre(300, 240);
    EXPECT_EQ(g.viewWidth, 300);
    EXPECT_EQ(g.scrollX, 0);
    EXPECT_EQ(g.windowToImageInt(g.halfW(), g.halfH()), before);
}

TEST(RotationDrag, FollowsCursorAndSnapsWithoutLosingAngle)
{
    RotationDrag d;
    // Start to the right of the centre (0 degrees), move to below (90 degrees).
    d.begin(0, 200, 100, 100, 100);
    EXPECT_EQ(d.move(100, 200, 100, 100, false), 90);
    // A small turn with Shift shows the snapped angle only.
    int applied = d.move(100 - 50, 200, 100, 100, true);  // atan2(100,-50) = 116.56
    EXPECT_EQ(applied, 90);
    // angleStart keeps the unsnapped angle. If it stored the snapped 90, the next move, with the
    // cursor in the same place, could not return to 116.
    EXPECT_EQ(d.angleStart, 116);
    // Releasing Shift continues from the unsnapped accumulated angle.
    EXPECT_EQ(d.move(100 - 50, 200, 100, 100, false), 116);
    // Crossing 180 wraps once.
    d.begin(170, 200, 100, 100, 100);
    // The cursor turns by 90 degrees, and 170 + 90 = 260 wraps to -100.
    EXPECT_EQ(d.move(100, 200, 100, 100, false), -100);
    // Snapping rounds toward zero for negative angles.
    d.begin(0, 200, 100, 100, 100);
    EXPECT_EQ(d.move(200, 100 - 60, 100, 100, true), 0);  // -30 degrees -> 0
}

}  // namespace
