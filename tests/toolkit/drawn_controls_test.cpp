// Value bar, level bar and image box through real mouse events and grabbed pixels.

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls.h"
#include "platform/system.h"
#include "platform/surface.h"
#include "toolkit/drawn_controls.h"

namespace {

// The dialog-unit positions matter little, because SetUp moves each control to an exact pixel
// size. The ids are what the tests look up: 2000 hosts the value bar, 2001 the level bar and 2002
// the image box.
const DialogControl kBarControls[] = {
    {"STATIC", "", 2000, 2, 2, 60, 10, SS_LEFT, 0, false},
    {"STATIC", "", 2001, 2, 20, 60, 10, SS_LEFT, 0, false},
    {"STATIC", "", 2002, 2, 40, 60, 50, SS_GRAYRECT, 0, false},
};
// The closing 3 is the number of entries in kBarControls and has to change together with that
// table.
const DialogTemplate kBarTemplate{9100, "bars",       0, 0, 160, 100, WS_POPUP | WS_CAPTION, 0, nullptr,
                                  9,    kBarControls, 3};

struct Note {
    int id, code;
};

// Records the id and code of each command in order of arrival. The controls report through their
// parent dialog, so the tests read notifications here and call clear() on the list when they want
// those of a single action.
struct Host : DialogObject {
    std::vector<Note> notes;
    int onCommand(int id, int code, WindowHandle) override
    {
        notes.push_back({id, code});
        return 1;
    }
};

// Gives each test a fresh dialog with three plain static controls. A control object declared in a
// test body is destroyed before TearDown runs, so its destructor still finds the window in place.
class DrawnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformInitialise());
        registerDialogTemplate(&kBarTemplate);
        ASSERT_TRUE(createModelessDialog(&host, 9100, nullptr));
        showWindow(host.hwnd, SW_SHOW);
        // Exact pixel sizes: the value bar's W − 9 and the level bar's W − 3 are 100.
        moveWindow(getDlgItem(host.hwnd, 2000), 4, 4, 109, 20, true);
        moveWindow(getDlgItem(host.hwnd, 2001), 4, 40, 103, 12, true);
        // The image box test relies on this size: it expects a 100 × 80 image behind the control.
        moveWindow(getDlgItem(host.hwnd, 2002), 4, 60, 100, 80, true);
        // Handles what showing and moving the windows has queued, so that a test starts with the
        // final sizes in effect.
        processPendingMessages();
    }
    void TearDown() override
    {
        // Ends a drag that a failed assertion left open, before the window holding the capture is
        // destroyed.
        releaseCapture();
        destroyWindow(host.hwnd);
        processPendingMessages();
    }
    WindowHandle bar() { return getDlgItem(host.hwnd, 2000); }
    WindowHandle level() { return getDlgItem(host.hwnd, 2001); }
    // Sends a press and a release at one point. The release drops the button bits from the keys
    // but keeps Shift or Ctrl, as a real button-up message does.
    void click(WindowHandle w, unsigned down, unsigned up, int x, int y, unsigned keys)
    {
        simulateMouse(w, down, x, y, keys);
        simulateMouse(w, up, x, y, keys & ~(MK_LBUTTON | MK_RBUTTON));
    }
    // Takes a new grab of the whole client area on each call, so it sees a repaint that an earlier
    // grab does not have.
    uint32_t pixel(WindowHandle w, int x, int y)
    {
        std::vector<uint32_t> px;
        int width = 0, height = 0;
        EXPECT_TRUE(grabClientPixels(w, &px, &width, &height));
        // Should width and height still be 0 after a grab, each coordinate counts as outside and
        // the empty vector is not indexed. The marker has its top byte set, so it differs from the
        // 24-bit colours the tests compare with.
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xDEADBEEF;
        return px[static_cast<size_t>(y * width + x)];
    }
    Host host;
};

TEST_F(DrawnTest, ValueBarLeftPressSetsFromPointerAndNotifiesWithCodeOne)
{
    ValueBar vb;
    ASSERT_TRUE(vb.attachValueBar(host.hwnd, 2000, 10, 1000, 100, false));
    // The pointer sets an absolute value: x = 1 is offset 0 and gives the minimum 10, whatever the
    // value was before (here 100).
    simulateMouse(bar(), WM_LBUTTONDOWN, 1, 5, MK_LBUTTON);
    EXPECT_EQ(vb.value, 10);
    EXPECT_EQ(vb.dragState, 1);
    EXPECT_EQ(getCapture(), bar());
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0].id, 2000);
    EXPECT_EQ(host.notes[0].code, 1);
    // Dragging to the far end: 1000 only once (x − 1) × 990 div 100 reaches 990.
    simulateMouse(bar(), WM_MOUSEMOVE, 100, 5, MK_LBUTTON);
    // x = 100 gives 10 + 99 × 990 div 100 = 10 + 980 = 990; one pixel further the quotient is 990
    // and the sum reaches 1000.
    EXPECT_EQ(vb.value, 990);
    simulateMouse(bar(), WM_MOUSEMOVE, 101, 5, MK_LBUTTON);
    EXPECT_EQ(vb.value, 1000);
    simulateMouse(bar(), WM_MOUSEMOVE, 400, 5, MK_LBUTTON);  // outside, still captured
    EXPECT_EQ(vb.value, 1000);
    // Left of the bar the offset is negative and the value is held at the minimum. The message
    // still arrives because the bar has the mouse capture.
    simulateMouse(bar(), WM_MOUSEMOVE, -50, 5, MK_LBUTTON);
    EXPECT_EQ(vb.value, 10);
    simulateMouse(bar(), WM_LBUTTONUP, -50, 5, 0);
    EXPECT_EQ(vb.dragState, 0);
    EXPECT_EQ(getCapture(), nullptr);
    EXPECT_EQ(host.notes.back().code, 0);
    // A press that does not change the value still notifies with code 1.
    host.notes.clear();
    vb.setValue(10, true);
    click(bar(), WM_LBUTTONDOWN, WM_LBUTTONUP, 1, 5, MK_LBUTTON);
    ASSERT_GE(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0].code, 1);
}

TEST_F(DrawnTest, ValueBarRightDragSnapsToTens)
{
    ValueBar vb;
    ASSERT_TRUE(vb.attachValueBar(host.hwnd, 2000, -180, 180, 0, false));
    // x = 47 gives −180 + 360 × 46 div 100 = −180 + 165 = −15. Snapping turns this into −10, and
    // the −22 below into −20, so both move towards zero.
    simulateMouse(bar(), WM_RBUTTONDOWN, 47, 5, MK_RBUTTON);  // −15 before snapping
    EXPECT_EQ(vb.value, -10);
    // State 2 marks a drag with the right button, state 1 one with the left.
    EXPECT_EQ(vb.dragState, 2);
    EXPECT_EQ(host.notes.back().code, 1);
    simulateMouse(bar(), WM_MOUSEMOVE, 45, 5, MK_RBUTTON);  // −180 + 360 × 44 / 100 = −22 → −20
    EXPECT_EQ(vb.value, -20);
    simulateMouse(bar(), WM_MOUSEMOVE, 76, 5, MK_RBUTTON);  // 90
    EXPECT_EQ(vb.value, 90);
    simulateMouse(bar(), WM_RBUTTONUP, 76, 5, 0);
    EXPECT_EQ(vb.dragState, 0);
    // A left drag snaps only with Ctrl.
    simulateMouse(bar(), WM_LBUTTONDOWN, 47, 5, MK_LBUTTON);
    EXPECT_EQ(vb.value, -15);
    // The pointer has not moved, yet the value goes from −15 to −10: the Ctrl state is taken from
    // each move message and not remembered from the press.
    simulateMouse(bar(), WM_MOUSEMOVE, 47, 5, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(vb.value, -10);
    simulateMouse(bar(), WM_LBUTTONUP, 47, 5, 0);
}

TEST_F(DrawnTest, ValueBarShiftClicksAndSpinStripStepByOne)
{
    ValueBar vb;
    ASSERT_TRUE(vb.attachValueBar(host.hwnd, 2000, 0, 10, 5, false));
    struct Case {
        unsigned down, up;
        int x, y;
        unsigned keys;
        int expect;
        bool notified;
    };
    // The rows share one bar and build on each other: 5 → 6 → 5 → 6 → 5 → 5 → 4. Moving or
    // dropping a row changes what the rows below it must expect. The strip lies right of x = 102
    // and is split at y = 10.
    const Case cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 30, 5, MK_LBUTTON | MK_SHIFT, 6, true},    // Shift + left anywhere: +1
        {WM_RBUTTONDOWN, WM_RBUTTONUP, 30, 5, MK_RBUTTON | MK_SHIFT, 5, true},    // Shift + right: −1
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 104, 3, MK_LBUTTON, 6, true},              // upper half of the strip
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 104, 15, MK_LBUTTON, 5, true},             // lower half
        {WM_RBUTTONDBLCLK, WM_RBUTTONUP, 30, 5, MK_RBUTTON, 5, false},            // right double click alone
        {WM_RBUTTONDBLCLK, WM_RBUTTONUP, 30, 5, MK_RBUTTON | MK_SHIFT, 4, true},  // with Shift as a press
    };
    for (const Case& c : cases) {
        host.notes.clear();
        click(bar(), c.down, c.up, c.x, c.y, c.keys);
        EXPECT_EQ(vb.value, c.expect) << c.down << " " << c.x;
        EXPECT_EQ(!host.notes.empty(), c.notified) << c.down << " " << c.x;
        if (!host.notes.empty()) {
            // A step reports code 0 and leaves no drag open, whereas a press that starts a drag
            // reports code 1.
            EXPECT_EQ(host.notes[0].code, 0);
        }
        EXPECT_EQ(vb.dragState, 0);
    }
    // At the maximum Shift + left does nothing and sends nothing.
    vb.setValue(10, true);
    // Cleared after setValue, so that the check below concerns the click alone.
    host.notes.clear();
    click(bar(), WM_LBUTTONDOWN, WM_LBUTTONUP, 30, 5, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(vb.value, 10);
    EXPECT_TRUE(host.notes.empty());
    vb.setValue(0, true);
    click(bar(), WM_RBUTTONDOWN, WM_RBUTTONUP, 30, 5, MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(vb.value, 0);
    // The list was not cleared between setValue(0, true) and the click, so this also shows that
    // setValue itself sends nothing.
    EXPECT_TRUE(host.notes.empty());
}

// A left double click is a left press: in the strip it steps, in the bar it starts a drag with code 1.
TEST_F(DrawnTest, ValueBarLeftDoubleClickActsAsAPress)
{
    ValueBar vb;
    ASSERT_TRUE(vb.attachValueBar(host.hwnd, 2000, 0, 100, 50, false));
    click(bar(), WM_LBUTTONDOWN, WM_LBUTTONUP, 104, 3, MK_LBUTTON);
    EXPECT_EQ(vb.value, 51);
    host.notes.clear();
    click(bar(), WM_LBUTTONDBLCLK, WM_LBUTTONUP, 104, 3, MK_LBUTTON);
    EXPECT_EQ(vb.value, 52);
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0].code, 0);
    host.notes.clear();
    // x = 21 is offset 20 of 100, and on the range 0 to 100 that is the value 20.
    simulateMouse(bar(), WM_LBUTTONDBLCLK, 21, 5, MK_LBUTTON);
    EXPECT_EQ(vb.value, 20);
    EXPECT_EQ(vb.dragState, 1);
    EXPECT_EQ(getCapture(), bar());
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0].code, 1);
    simulateMouse(bar(), WM_LBUTTONUP, 21, 5, 0);
    EXPECT_EQ(vb.dragState, 0);
    EXPECT_EQ(getCapture(), nullptr);
}

TEST_F(DrawnTest, ValueBarPaintingGeometry)
{
    ValueBar vb;
    ASSERT_TRUE(vb.attachValueBar(host.hwnd, 2000, 10, 1000, 100, false));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(grabClientPixels(bar(), &px, &w, &h));
    ASSERT_EQ(w, 109);
    ASSERT_EQ(h, 20);
    // Reads from the single grab above, so it shows the bar as first painted. The check after
    // setValue at the end uses pixel() to get a new grab.
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
    // Frame.
    EXPECT_EQ(at(0, 0), 0x000000u);
    EXPECT_EQ(at(108, 19), 0x000000u);
    EXPECT_EQ(at(50, 0), 0x000000u);
    // R = (1, 1, 108, 19): the spin strip, its separator, its middle line and the arrowheads.
    EXPECT_EQ(at(107, 5), 0xC0C0C0u);
    EXPECT_EQ(at(103, 14), 0xC0C0C0u);
    EXPECT_EQ(at(102, 5), 0x000000u);
    EXPECT_EQ(at(104, 10), 0x000000u);
    // The upper arrowhead has a tip one pixel wide at (105, 2) and is three pixels wide on row 3,
    // with grey on either side. The lower one is its mirror image, with the tip at (105, 17).
    EXPECT_EQ(at(105, 2), 0x000000u);
    EXPECT_EQ(at(104, 2), 0xC0C0C0u);
    EXPECT_EQ(at(104, 3), 0x000000u);
    EXPECT_EQ(at(106, 3), 0x000000u);
    EXPECT_EQ(at(107, 3), 0xC0C0C0u);
    EXPECT_EQ(at(105, 17), 0x000000u);
    EXPECT_EQ(at(104, 16), 0x000000u);
    // Filled part: F = 1 + 1 + 90 × 101 div 990 = 11.
    EXPECT_EQ(at(1, 18), 0xADAEF9u);
    // F is exclusive: the quotient 9 gives F = 11, so column 10 is the last filled one and column
    // 11 already shows the background.
    EXPECT_EQ(at(10, 18), 0xADAEF9u);
    EXPECT_EQ(at(11, 18), 0xEAEDFFu);
    EXPECT_EQ(at(40, 18), 0xEAEDFFu);
    // The number is drawn at the right, in black somewhere between x = 60 and 100.
    bool ink = false;
    for (int y = 2; y < 19; ++y)
        for (int x = 60; x < 100; ++x) ink |= at(x, y) == 0x000000u;
    EXPECT_TRUE(ink);
    // At the minimum nothing is filled.
    vb.setValue(10, true);
    // The minimum is a case of its own. The formula would give F = 1 + 1 + 0 = 2 and still fill
    // column 1, but the bar must be empty here.
    EXPECT_EQ(pixel(bar(), 1, 18), 0xEAEDFFu);
}

// The number is the dialog's font in black, right-aligned in (B.left, B.top + 1) to (B.right − 2, B.bottom):
// its fully inked pixels are exactly those of the same text drawn there on a plain surface.
TEST_F(DrawnTest, ValueBarWritesItsNumberRightAlignedInTheBarArea)
{
    struct Case {
        int32_t min, max, value;
        bool tenths;
        const char* text;
    };
    const Case cases[] = {{0, 1000, 125, false, "125"},
                          {0, 1000, 125, true, "12.5"},
                          {-100, 100, -15, true, "-1.5"},
                          {0, 100, 100, false, "100"}};
    for (const Case& c : cases) {
        ValueBar vb;
        ASSERT_TRUE(vb.attachValueBar(host.hwnd, 2000, c.min, c.max, c.value, c.tenths));
        vb.setValue(c.value, true);
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(grabClientPixels(bar(), &px, &w, &h));
        ASSERT_EQ(w, 109);
        SurfaceHandle s = createMemorySurface(w, h);
        ASSERT_TRUE(s);
        surfaceFillRect(s, {0, 0, w, h}, 0xFFFFFF);
        // Uses the font the dialog reports, so that both drawings have the same glyphs and can be
        // compared pixel by pixel.
        surfaceSelectFont(s, reinterpret_cast<FontHandle>(sendMessage(host.hwnd, WM_GETFONT, 0, 0)));
        surfaceSetTextColour(s, 0x000000);
        surfaceSetTransparentText(s, true);
        WinRect t{1, 2, 100, 19};  // B = (1, 1, 102, 19)
        surfaceDrawText(s, c.text, &t, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        int mw, mh, stride;
        // The stride counts pixels, not bytes, since it is used to index an array of 32-bit
        // values.
        uint32_t* m = memorySurfacePixels(s, &mw, &mh, &stride);
        int inked = 0, differ = 0;
        for (int y = 1; y < 19; ++y)
            for (int x = 1; x < 102; ++x) {
                // Ink: the glyphs' dark pixels (antialiased faces have few of pure black).
                bool expected = (m[y * stride + x] & 0xff) < 0x80;
                // Only the low byte is compared. Both bar colours have a high one (F9 in 0xADAEF9,
                // FF in 0xEAEDFF), so neither is taken for ink although the reference surface is
                // white. The loops stop before the black frame and the separator at x = 102.
                bool got = (px[static_cast<size_t>(y * w + x)] & 0xff) < 0x80;
                inked += expected;
                differ += expected != got;
            }
        // Without this check two blank drawings would count as equal.
        EXPECT_GT(inked, 0) << c.text;
        EXPECT_EQ(differ, 0) << c.text;
        deleteMemorySurface(s);
    }
}

TEST_F(DrawnTest, LevelBarDragsAndPaints)
{
    LevelBar lb;
    ASSERT_TRUE(lb.attachLevelBar(host.hwnd, 2001, 0, 100, 50));
    // F = 1 + 1 + 100 × 50 div 100 = 52.
    EXPECT_EQ(pixel(level(), 51, 6), 0x9E9FF9u);
    EXPECT_EQ(pixel(level(), 52, 6), 0xEAEDFFu);
    EXPECT_EQ(pixel(level(), 0, 6), 0x000000u);
    // x = 31 is offset 30 of 100, so the value becomes 30.
    simulateMouse(level(), WM_LBUTTONDOWN, 31, 5, MK_LBUTTON);
    EXPECT_EQ(lb.value, 30);
    EXPECT_TRUE(lb.dragging);
    ASSERT_EQ(host.notes.size(), 1u);
    // The level bar reports its press with code 0, where the value bar uses 1.
    EXPECT_EQ(host.notes[0].code, 0);
    simulateMouse(level(), WM_MOUSEMOVE, 500, 5, MK_LBUTTON);
    EXPECT_EQ(lb.value, 100);
    simulateMouse(level(), WM_MOUSEMOVE, 500, 5, MK_LBUTTON);  // no change, no notification
    EXPECT_EQ(host.notes.size(), 2u);
    simulateMouse(level(), WM_LBUTTONUP, 500, 5, 0);
    EXPECT_FALSE(lb.dragging);
    // The release notifies even though the value stayed at 100: one note for the press, one for
    // the move that changed the value and one for the release.
    EXPECT_EQ(host.notes.size(), 3u);
    EXPECT_EQ(pixel(level(), 101, 6), 0x9E9FF9u);  // full: up to R.right
}

// A picture that fits keeps its size and is centred: (100 − 40) / 2 = 30 and (80 − 30) / 2 = 25. A
// larger one shrinks by the tighter side: 400 × 100 becomes 100 × 25, with top = 55 / 2 = 27
// rounded down.
TEST(FitPicture, KeepsSmallPicturesAndFitsLargeOnes)
{
    FitResult a = fitPicture(40, 30, 100, 80);
    EXPECT_EQ(a.left, 30);
    EXPECT_EQ(a.top, 25);
    EXPECT_EQ(a.width, 40);
    EXPECT_EQ(a.height, 30);
    FitResult b = fitPicture(400, 100, 100, 80);
    EXPECT_EQ(b.width, 100);
    EXPECT_EQ(b.height, 25);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 27);
    FitResult c = fitPicture(100, 400, 100, 80);  // height limits
    EXPECT_EQ(c.width, 20);
    EXPECT_EQ(c.height, 80);
    EXPECT_EQ(c.left, 40);
    EXPECT_EQ(c.top, 0);
}

TEST_F(DrawnTest, ImageBoxShowsPictureCentredOnGrey)
{
    ImageBox box;
    ASSERT_TRUE(box.attachImageBox(host.hwnd, 2002));
    ASSERT_EQ(box.image.width, 100);
    ASSERT_EQ(box.image.height, 80);
    EXPECT_EQ(box.image.pixelAt(0, 0), 0x808080u);
    Image32 pic;
    ASSERT_TRUE(pic.create(40, 30));
    pic.fill(0x00ff0000);
    // A 40 × 30 picture centred in 100 × 80 covers x 30 to 69 and y 25 to 54. The checks below
    // read the pixels on both sides of those edges.
    ASSERT_TRUE(box.showPicture(pic));
    EXPECT_EQ(box.image.pixelAt(29, 25), 0x808080u);
    EXPECT_EQ(box.image.pixelAt(30, 25), 0x00ff0000u);
    EXPECT_EQ(box.image.pixelAt(69, 54), 0x00ff0000u);
    EXPECT_EQ(box.image.pixelAt(70, 54), 0x808080u);
    // And on the screen.
    EXPECT_EQ(pixel(getDlgItem(host.hwnd, 2002), 30, 25), 0xff0000u);
    EXPECT_EQ(pixel(getDlgItem(host.hwnd, 2002), 10, 10), 0x808080u);
    // A file that cannot be loaded clears the box.
    EXPECT_FALSE(box.showPictureFile("/nonexistent/picture.png"));
    // After the failed load the previous picture is gone and its place is grey again.
    EXPECT_EQ(box.image.pixelAt(30, 25), 0x808080u);
}

TEST_F(DrawnTest, ColourButtonSwapsAndDrawsItsOwnRecordOnly)
{
    EXPECT_EQ(swapRedBlue(0x123456), 0x563412u);
    ColourButton cb;
    cb.hwnd = getDlgItem(host.hwnd, 2000);  // any window stands in for the button here
    cb.setColour(0xA0B0C0);
    // The button stores the colour with red and blue exchanged, and colour() exchanges them back,
    // so callers see only the order they passed in.
    EXPECT_EQ(cb.platformColour, 0xC0B0A0u);
    EXPECT_EQ(cb.colour(), 0xA0B0C0u);
    DrawItemStruct other;
    other.item = getDlgItem(host.hwnd, 2001);
    // A draw request for another window must be turned down, so that the dialog can offer the same
    // record to its other controls.
    EXPECT_FALSE(cb.drawColourButton(&other));
    SurfaceHandle s = createMemorySurface(30, 20);
    ASSERT_TRUE(s);
    DrawItemStruct mine;
    mine.item = cb.hwnd;
    mine.surface = s;
    mine.rcItem = {0, 0, 30, 20};
    ASSERT_TRUE(cb.drawColourButton(&mine));
    int w, h, stride;
    uint32_t* p = memorySurfacePixels(s, &w, &h, &stride);
    EXPECT_EQ(p[5 * stride + 5] & 0xffffff, 0x000000u);    // frame at the rectangle shrunk by 5
    EXPECT_EQ(p[6 * stride + 6] & 0xffffff, 0xA0B0C0u);    // colour inside
    EXPECT_EQ(p[14 * stride + 24] & 0xffffff, 0x000000u);  // right/bottom frame (exclusive 25 × 15)
    deleteMemorySurface(s);
    // The window belongs to the dialog, so the button object lets go of it before it is destroyed.
    cb.hwnd = nullptr;
}

}  // namespace
