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

const DialogControl kWrapControls[] = {
    {"BUTTON", "", 3000, 2, 2, 20, 14, BS_OWNERDRAW, 0, false},
    {"STATIC", "", 3001, 30, 2, 20, 14, SS_LEFT, 0, false},
    {"LISTBOX", "", 3002, 2, 20, 60, 60, LBS_NOTIFY, 0, false},
    {"COMBOBOX", "", 3003, 70, 20, 60, 80, CBS_DROPDOWNLIST | WS_VSCROLL, 0, false},
};
const DialogTemplate kWrapTemplate{9400, "wrap", 0, 0, 160, 100, WS_POPUP | WS_CAPTION, 0, nullptr, 9, kWrapControls,
                                   static_cast<int>(std::size(kWrapControls))};

class WrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platformInitialise());
        registerDialogTemplate(&kWrapTemplate);
        ASSERT_TRUE(createModelessDialog(&host, 9400, nullptr));
        showWindow(host.hwnd, SW_SHOW);
        processPendingMessages();
    }
    void TearDown() override {
        destroyWindow(host.hwnd);
        processPendingMessages();
    }
    DialogObject host;
};

TEST_F(WrapTest, ArrowButtonDrawsThreeShrinkingRows) {
    ArrowButton ab;
    ASSERT_TRUE(ab.attachArrowButton(host.hwnd, 3000));
    const uint32_t text = getSysColour(COLOR_BTNTEXT);
    const uint32_t grey = getSysColour(COLOR_GRAYTEXT);
    for (int pressed = 0; pressed < 2; ++pressed) {
        for (int disabled = 0; disabled < 2; ++disabled) {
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
            auto at = [&](int x, int y) { return px[y * stride + x] & 0xffffff; };
            const uint32_t c = disabled ? grey : text;
            // First row at x = (21 − 5) div 2 + p = 8 + p, y = 20 − 9 + p = 11 + p.
            const int x0 = 8 + pressed, y0 = 11 + pressed;
            for (int k = 0; k < 3; ++k) {
                for (int x = x0 + k; x < x0 + 5 - k; ++x) EXPECT_EQ(at(x, y0 + k), c) << pressed << disabled << k << " " << x;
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
    EXPECT_FALSE(ab.drawArrowButton(&other));
}

TEST_F(WrapTest, SwatchFillsItsClientWithTheColour) {
    ColourSwatch sw;
    ASSERT_TRUE(sw.attachSwatch(host.hwnd, 3001, 0xffffff));
    WindowHandle h = getDlgItem(host.hwnd, 3001);
    sw.setColour(0x20A0C0);
    std::vector<uint32_t> px;
    int w = 0, hh = 0;
    ASSERT_TRUE(grabClientPixels(h, &px, &w, &hh));
    ASSERT_GT(w * hh, 0);
    EXPECT_EQ(px.front() & 0xffffff, 0x20A0C0u);
    EXPECT_EQ(px.back() & 0xffffff, 0x20A0C0u);
}

TEST_F(WrapTest, ListBoxMovesAndRenamesItemsKeepingDataAndSelection) {
    ListBox lb;
    ASSERT_TRUE(attachToControl(&lb, host.hwnd, 3002));
    for (int i = 0; i < 3; ++i) {
        const char* names[] = {"a", "b", "c"};
        ASSERT_EQ(lb.add(names[i]), i);
        lb.setItemData(i, 100 + i);
    }
    lb.select(1);
    ASSERT_TRUE(lb.moveItem(1, -1));
    EXPECT_EQ(lb.text(0), "b");
    EXPECT_EQ(lb.itemData(0), 101);
    EXPECT_EQ(lb.text(1), "a");
    EXPECT_EQ(lb.itemData(1), 100);
    EXPECT_EQ(lb.selection(), 0);
    EXPECT_FALSE(lb.moveItem(0, -1));
    EXPECT_FALSE(lb.moveItem(2, +1));
    ASSERT_TRUE(lb.moveItem(0, +1));
    EXPECT_EQ(lb.selection(), 1);
    ASSERT_TRUE(lb.replaceText(1, "β"));
    EXPECT_EQ(lb.text(1), "β");
    EXPECT_EQ(lb.itemData(1), 101);
    EXPECT_EQ(lb.selection(), 1);
    EXPECT_EQ(lb.findExact("c"), 2);
    EXPECT_EQ(lb.count(), 3);
    EXPECT_TRUE(lb.remove(0));
    EXPECT_EQ(lb.count(), 2);
}

TEST_F(WrapTest, ComboBoxItemsCarryData) {
    ComboBox cb;
    ASSERT_TRUE(attachToControl(&cb, host.hwnd, 3003));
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
