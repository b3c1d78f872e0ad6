// Arrow button and swatch drawing, and the list and combo box wrappers.

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "toolkit/control_wrappers.h"
#include "toolkit/drawn_controls.h"

namespace {

// Attaches the wrapper objects to the controls of small dialogs and checks the pixels they draw
// and the items they manage. The fixture creates and shows a new dialog for each of its tests, so
// changes to a control do not carry over. A wrapper is bound by the dialog's handle and a control
// id, and being local to the test it is gone before TearDown destroys the window. The keyboard and
// mouse test at the end builds a dialog of its own.
const DialogControl kWrapControls[] = {
    {"BUTTON", "", 3000, 2, 2, 20, 14, BS_OWNERDRAW, 0, false},
    {"STATIC", "", 3001, 30, 2, 20, 14, SS_LEFT, 0, false},
    {"LISTBOX", "", 3002, 2, 20, 60, 60, LBS_NOTIFY, 0, false},
    {"COMBOBOX", "", 3003, 70, 20, 60, 80, CBS_DROPDOWNLIST | WS_VSCROLL, 0, false},
};
const DialogTemplate kWrapTemplate{9400,
                                   "wrap",
                                   0,
                                   0,
                                   160,
                                   100,
                                   WS_POPUP | WS_CAPTION,
                                   0,
                                   nullptr,
                                   9,
                                   kWrapControls,
                                   static_cast<int>(std::size(kWrapControls))};

class WrapTest : public ::testing::Test {
protected:
    // The order is fixed: the template must be registered before a dialog can be made from its id.
    // Showing the dialog and processing the pending messages lets the controls settle before a
    // test draws on them or reads their pixels.
    void SetUp() override
    {
        ASSERT_TRUE(platformInitialise());
        registerDialogTemplate(&kWrapTemplate);
        ASSERT_TRUE(createModelessDialog(&host, 9400, nullptr));
        showWindow(host.hwnd, SW_SHOW);
        processPendingMessages();
    }
    void TearDown() override
    {
        destroyWindow(host.hwnd);
        // Drains what the destruction left in the queue, so that it is not delivered during the
        // next test.
        processPendingMessages();
    }
    DialogObject host;
};

TEST_F(WrapTest, ArrowButtonDrawsThreeShrinkingRows)
{
    ArrowButton ab;
    ASSERT_TRUE(ab.attachArrowButton(host.hwnd, 3000));
    const uint32_t text = getSysColour(COLOR_BTNTEXT);
    const uint32_t grey = getSysColour(COLOR_GRAYTEXT);
    for (int pressed = 0; pressed < 2; ++pressed) {
        for (int disabled = 0; disabled < 2; ++disabled) {
            // Each of the four state combinations gets a new surface, so pixels left by an earlier
            // state cannot satisfy a check.
            SurfaceHandle s = createMemorySurface(21, 20);
            ASSERT_TRUE(s);
            DrawItemStruct item;
            item.item = ab.hwnd;
            item.surface = s;
            item.rcItem = {0, 0, 21, 20};
            item.itemState = (pressed ? ODS_SELECTED : 0) | (disabled ? ODS_DISABLED : 0);
            ASSERT_TRUE(ab.drawArrowButton(&item));
            int w, h, stride;
            uint32_t* px = memorySurfacePixels(s, &w, &h, &stride);
            // The stride counts pixels, since px points to 32-bit values. The mask drops the top
            // byte, leaving only the colour for comparison.
            auto at = [&](int x, int y) { return px[y * stride + x] & 0xffffff; };
            const uint32_t c = disabled ? grey : text;
            // First row at x = (21 − 5) div 2 + p = 8 + p, y = 20 − 9 + p = 11 + p.
            const int x0 = 8 + pressed, y0 = 11 + pressed;
            // Each row loses one pixel at both ends. Unpressed, row 0 covers x 8 to 12 at y 11,
            // row 1 covers 9 to 11 at y 12, and row 2 only x 10 at y 13. Pressed, everything moves
            // by one pixel right and down. The pixels just outside each row must not have the
            // arrow's colour.
            for (int k = 0; k < 3; ++k) {
                for (int x = x0 + k; x < x0 + 5 - k; ++x)
                    EXPECT_EQ(at(x, y0 + k), c) << pressed << disabled << k << " " << x;
                EXPECT_NE(at(x0 + k - 1, y0 + k), c) << pressed << disabled << k;
                EXPECT_NE(at(x0 + 5 - k, y0 + k), c) << pressed << disabled << k;
            }
            EXPECT_NE(at(x0 + 2, y0 + 3), c);
            EXPECT_NE(at(x0 + 2, y0 - 1), c);
            deleteMemorySurface(s);
        }
    }
    DrawItemStruct other;
    other.item = getDlgItem(host.hwnd, 3001);
    // The draw request names another control's window, so the button declines it and the false
    // result leaves it to others.
    EXPECT_FALSE(ab.drawArrowButton(&other));
}

TEST_F(WrapTest, SwatchFillsItsClientWithTheColour)
{
    ColourSwatch sw;
    ASSERT_TRUE(sw.attachSwatch(host.hwnd, 3001, 0xffffff));
    WindowHandle h = getDlgItem(host.hwnd, 3001);
    sw.setColour(0x20A0C0);
    std::vector<uint32_t> px;
    int w = 0, hh = 0;
    ASSERT_TRUE(grabClientPixels(h, &px, &w, &hh));
    ASSERT_GT(w * hh, 0);
    // The first and last pixels are opposite corners of the client area, so the fill must reach
    // both. The colour set after attaching must have replaced the white given at the start.
    EXPECT_EQ(px.front() & 0xffffff, 0x20A0C0u);
    EXPECT_EQ(px.back() & 0xffffff, 0x20A0C0u);
}

TEST_F(WrapTest, ListBoxMovesAndRenamesItemsKeepingDataAndSelection)
{
    ListBox lb;
    ASSERT_TRUE(attachToControl(&lb, host.hwnd, 3002));
    for (int i = 0; i < 3; ++i) {
        const char* names[] = {"a", "b", "c"};
        ASSERT_EQ(lb.add(names[i]), i);
        lb.setItemData(i, 100 + i);
    }
    // Moving "b" up turns a, b, c into b, a, c. Its data 101 goes along, and the selection follows
    // the item from index 1 to 0. Moving it down again restores the order and brings the selection
    // back to 1.
    lb.select(1);
    ASSERT_TRUE(lb.moveItem(1, -1));
    EXPECT_EQ(lb.text(0), "b");
    EXPECT_EQ(lb.itemData(0), 101);
    EXPECT_EQ(lb.text(1), "a");
    EXPECT_EQ(lb.itemData(1), 100);
    EXPECT_EQ(lb.selection(), 0);
    // A move past either end is refused with false, and the list stays as it was: the next move
    // still finds "b" at index 0.
    EXPECT_FALSE(lb.moveItem(0, -1));
    EXPECT_FALSE(lb.moveItem(2, +1));
    ASSERT_TRUE(lb.moveItem(0, +1));
    EXPECT_EQ(lb.selection(), 1);
    // Only the text changes: the item keeps its index, its data 101 and the selection.
    ASSERT_TRUE(lb.replaceText(1, "β"));
    EXPECT_EQ(lb.text(1), "β");
    EXPECT_EQ(lb.itemData(1), 101);
    EXPECT_EQ(lb.selection(), 1);
    EXPECT_EQ(lb.findExact("c"), 2);
    EXPECT_EQ(lb.count(), 3);
    EXPECT_TRUE(lb.remove(0));
    EXPECT_EQ(lb.count(), 2);
}

TEST_F(WrapTest, ComboBoxItemsCarryData)
{
    ComboBox cb;
    ASSERT_TRUE(attachToControl(&cb, host.hwnd, 3003));
    // The combo box has no sorting style, so items keep the order of adding and the returned
    // indexes are 0 and 1.
    EXPECT_EQ(cb.addWithData("一", 11), 0);
    EXPECT_EQ(cb.addWithData("二", 22), 1);
    EXPECT_EQ(cb.itemData(1), 22);
    EXPECT_EQ(cb.findExact("二"), 1);
    EXPECT_EQ(cb.findExact("三"), CB_ERR);
    cb.select(1);
    EXPECT_EQ(cb.selection(), 1);
    cb.clear();
    EXPECT_EQ(cb.count(), 0);
}

}  // namespace

namespace {

// The image box shows pictures upright: the top rows of a scaled picture are at the top of the box.
TEST_F(WrapTest, ImageBoxShowsScaledPicturesUpright)
{
    // Forces a square box of 40 by 40 pixels, because the coordinates checked below depend on that
    // exact size.
    moveWindow(getDlgItem(host.hwnd, 3001), 30, 2, 40, 40, true);
    processPendingMessages();
    ImageBox box;
    ASSERT_TRUE(box.attachImageBox(host.hwnd, 3001));
    Image32 pic;
    // The height limits the scale: 40 / 160 is 0.25, so the width becomes 80 × 0.25 = 20 and the
    // left margin (40 − 20) / 2 = 10.
    ASSERT_TRUE(pic.create(80, 160));  // scaled to 20 × 40 at (10, 0)
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 80; ++x) pic.row(y)[x] = y < 80 ? 0x00ff0000 : 0x000000ff;
    ASSERT_TRUE(box.showPicture(pic));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(grabClientPixels(getDlgItem(host.hwnd, 3001), &px, &w, &h));
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 40);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)] & 0xffffff; };
    // Rows 2 and 37 lie well away from the seam between red and blue at row 20, where scaling may
    // pick either colour.
    EXPECT_EQ(at(20, 2), 0xff0000u);
    EXPECT_EQ(at(20, 37), 0x0000ffu);
    // Column 9 is the last of the left margin and column 10 the first of the picture. Column 30 is
    // the first of the right margin, since the picture ends at 29.
    EXPECT_EQ(at(9, 20), 0x808080u);
    EXPECT_EQ(at(10, 20) == 0xff0000u || at(10, 20) == 0x0000ffu, true);
    EXPECT_EQ(at(30, 20), 0x808080u);
}

}  // namespace

namespace {

const DialogControl kResetControls[] = {
    {"BUTTON", "リセット", 3100, 2, 2, 40, 14, BS_PUSHBUTTON | WS_TABSTOP, 0, false},
    {"LISTBOX", "", 3101, 2, 20, 60, 60, LBS_NOTIFY | WS_TABSTOP, 0, false},
};
const DialogTemplate kResetTemplate{9401,
                                    "reset",
                                    0,
                                    0,
                                    100,
                                    90,
                                    WS_POPUP | WS_CAPTION,
                                    0,
                                    nullptr,
                                    9,
                                    kResetControls,
                                    static_cast<int>(std::size(kResetControls))};

// Counts only real clicks of button 3100. Other notifications, such as those from the list, also
// arrive as commands and must not raise the count.
struct ClickCounter : DialogObject {
    int clicks = 0;
    int onCommand(int id, int code, WindowHandle) override
    {
        if (id == 3100 && code == BN_CLICKED) ++clicks;
        return 1;
    }
};

// Intercepts characters only. Key presses still pass to the list, which is why the arrow keys go
// on working.
struct TypeAheadEater : SubclassedControl {
    int onChar(unsigned, LParam) override { return swallowCharacters(); }
};

// A button that refuses the keyboard is operated with the mouse only; a list that swallows characters
// does no type-ahead selection but still moves with the arrow keys. Real key and mouse events.
TEST(Subclassing, RefusedKeysAndSwallowedCharactersNeverReachTheControl)
{
    ASSERT_TRUE(platformInitialise());
    registerDialogTemplate(&kResetTemplate);
    ClickCounter d;
    ASSERT_TRUE(createModelessDialog(&d, 9401, nullptr));
    showWindow(d.hwnd, SW_SHOW);
    processPendingMessages();
    WindowHandle button = getDlgItem(d.hwnd, 3100);
    WindowHandle list = getDlgItem(d.hwnd, 3101);

    // The first pass leaves the button alone as a baseline; the second attaches the refusing
    // object and repeats the same events.
    for (int refusing = 0; refusing < 2; ++refusing) {
        KeyboardRefusingControl c;
        if (refusing) {
            ASSERT_TRUE(attachToControl(&c, d.hwnd, 3100));
        }
        setFocus(button);
        processPendingMessages();
        d.clicks = 0;
        simulateKey(button, VK_SPACE, true, false, false, false, " ");
        simulateKey(button, VK_SPACE, false, false, false, false, " ");
        processPendingMessages();
        // Space gives 1 click in the baseline and 0 when refused. The mouse click then adds one in
        // both passes, giving 2 and 1.
        EXPECT_EQ(d.clicks, refusing ? 0 : 1) << refusing;
        simulateClick(button);
        processPendingMessages();
        EXPECT_EQ(d.clicks, refusing ? 1 : 2) << refusing;
    }

    for (const char* s : {"apple", "banana", "cherry"})
        sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(s));
    for (int swallowing = 0; swallowing < 2; ++swallowing) {
        TypeAheadEater e;
        if (swallowing) {
            ASSERT_TRUE(attachToControl(&e, d.hwnd, 3101));
        }
        sendMessage(list, LB_SETCURSEL, 0, 0);
        setFocus(list);
        processPendingMessages();
        simulateKey(list, 'C', true, false, false, false, "c");
        simulateKey(list, 'C', false, false, false, false, "c");
        processPendingMessages();
        // Typing "c" jumps to "cherry" at index 2 in the baseline; with the characters swallowed
        // the selection stays at 0.
        EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), swallowing ? 0 : 2) << swallowing;
        // The baseline pass has just moved the selection to 2, so it is put back to 0 to make the
        // down arrow lead to index 1 in both passes.
        sendMessage(list, LB_SETCURSEL, 0, 0);
        simulateKey(list, VK_DOWN, true, false, false, false, nullptr);
        simulateKey(list, VK_DOWN, false, false, false, false, nullptr);
        processPendingMessages();
        EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 1) << swallowing;
    }
    destroyWindow(d.hwnd);
}

}  // namespace
