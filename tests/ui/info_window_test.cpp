// The information window through real Qt events: the size text, the zoom and rotation bars following
// the view and driving it, the reset buttons, and the ruler list.
#include <gtest/gtest.h>

#include <string>

#include "canvas/canvas_view.h"
#include "core/document.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/system.h"
#include "platform/window.h"
#include "toolkit/dialog_helpers.h"
#include "ui/info_window.h"

namespace {

struct QuietViewHost : CanvasViewHost {
    int renders = 0;
    SamplerKind last = SamplerKind::nearestScaled;
    void clientSize(int32_t& w, int32_t& h) override
    {
        w = 300;
        h = 200;
    }
    void renderAll(SamplerKind s) override
    {
        ++renders;
        last = s;
    }
    void renderImageRect(const Rect&, const Rect*, SamplerKind) override {}
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

const StringEntry kRulerStrings[] = {{20061, "OFF/平行線/集中線/正円/楕円/格子線/"}};

class InfoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformInitialise());
        registerStrings(kRulerStrings, 1);
        ASSERT_TRUE(doc.create(640, 480, true));
        view.host = &host;
        view.initialise(100, 2000, 2000, false);
        view.setImageSize(640, 480);
        InfoWindowLinks links{&doc, &view, &ruler, [this] { ++closes; }, {}};
        ASSERT_TRUE(window.create(nullptr, links));
        // The view reports its changes to the window as the application wires it.
        showWindow(window.hwnd, SW_SHOW);
        processPendingMessages();
    }
    void TearDown() override
    {
        releaseCapture();
        destroyWindow(window.hwnd);
        processPendingMessages();
    }
    std::string text(int id)
    {
        char buf[64] = {};
        getDlgItemText(window.hwnd, id, buf, sizeof buf);
        return buf;
    }
    WindowHandle item(int id) { return getDlgItem(window.hwnd, id); }

    Document doc;
    QuietViewHost host;
    CanvasView view;
    int32_t ruler = 3;
    int closes = 0;
    InfoWindow window;
};

}  // namespace

TEST_F(InfoWindowTest, ShowsTheSizeAndFollowsTheView)
{
    EXPECT_EQ(text(infoSizeText), " 640 x 480");
    EXPECT_EQ(window.zoomBar().value, 100);
    EXPECT_EQ(window.angleBar().value, 0);
    EXPECT_EQ(ruler, 0);  // a new run starts with the ruler off

    view.setZoom(250);
    view.setAngle(-200, true);  // wraps to 160
    window.showZoom();
    window.showAngle();
    EXPECT_EQ(window.zoomBar().value, 250);
    EXPECT_EQ(window.angleBar().value, 160);

    ASSERT_TRUE(doc.create(1234, 99, true));
    window.refreshInfo();
    EXPECT_EQ(text(infoSizeText), " 1234 x 99");
}

TEST_F(InfoWindowTest, BarsDriveTheViewAndButtonsResetIt)
{
    WinRect r;
    ASSERT_TRUE(getClientRect(item(infoZoomBar), &r));
    // A press at the far left of the zoom bar sets its minimum; the view follows.
    simulateMouse(item(infoZoomBar), WM_LBUTTONDOWN, 1, r.height() / 2, MK_LBUTTON);
    simulateMouse(item(infoZoomBar), WM_LBUTTONUP, 1, r.height() / 2, 0);
    EXPECT_EQ(view.zoomPercent(), kMinZoomPercent);
    EXPECT_EQ(window.zoomBar().value, view.zoomPercent());

    // Dragging the rotation bar redraws fast during the drag and at full quality on release.
    ASSERT_TRUE(getClientRect(item(infoAngleBar), &r));
    simulateMouse(item(infoAngleBar), WM_LBUTTONDOWN, r.width() / 2, r.height() / 2, MK_LBUTTON);
    simulateMouse(item(infoAngleBar), WM_MOUSEMOVE, r.width() * 3 / 4, r.height() / 2, MK_LBUTTON);
    const int renders = host.renders;
    const int32_t during = view.angleDegrees();
    EXPECT_GT(during, 0);
    EXPECT_EQ(host.last, chooseSampler(view.zoomPercent(), during, false));
    simulateMouse(item(infoAngleBar), WM_LBUTTONUP, r.width() * 3 / 4, r.height() / 2, 0);
    EXPECT_GT(host.renders, renders);
    EXPECT_EQ(host.last, chooseSampler(view.zoomPercent(), during, true));
    EXPECT_EQ(view.angleDegrees(), during);

    // Space on a focused reset button does nothing; a click resets.
    setFocus(item(infoZoomReset));
    simulateKey(item(infoZoomReset), 0x20, true, false, false, false, " ");
    simulateKey(item(infoZoomReset), 0x20, false, false, false, false, nullptr);
    processPendingMessages();
    EXPECT_EQ(view.zoomPercent(), kMinZoomPercent);
    simulateClick(item(infoZoomReset));
    simulateClick(item(infoAngleReset));
    processPendingMessages();
    EXPECT_EQ(view.zoomPercent(), 100);
    EXPECT_EQ(view.angleDegrees(), 0);
}

TEST_F(InfoWindowTest, RulerListChoosesTheRulerAndCloseAsksTheOwner)
{
    WindowHandle list = item(infoRulerList);
    ASSERT_EQ(sendMessage(list, CB_GETCOUNT, 0, 0), 6);
    setFocus(list);
    for (int i = 0; i < 4; ++i) {
        simulateKey(list, 0x28, true, false, false, false, nullptr);  // down arrow
        simulateKey(list, 0x28, false, false, false, false, nullptr);
    }
    processPendingMessages();
    EXPECT_EQ(ruler, 4);  // "楕円"
    char name[32] = {};
    sendMessage(list, CB_GETLBTEXT, 4, reinterpret_cast<LParam>(name));
    EXPECT_EQ(std::string(name), "楕円");
    // A ruler chosen elsewhere (the perspective ruler of the line-art menu) leaves no entry
    // selected; one of the list's own is shown as chosen.
    for (int32_t other : {7, 2}) {
        ruler = other;
        window.refreshInfo();
        EXPECT_EQ(sendMessage(list, CB_GETCURSEL, 0, 0), other == 7 ? -1 : other);
        EXPECT_EQ(ruler, other);
    }

    sendMessage(window.hwnd, WM_CLOSE, 0, 0);
    processPendingMessages();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(isWindow(window.hwnd));  // the window stays; its owner hides it
}
