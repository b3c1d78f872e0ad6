// The symmetry axes are placed from the line-art menu; the information window's ruler list holds the
// six rulers only and lets go of its selection while the axes are being placed.
#include <gtest/gtest.h>

#include <string>

#include "app/app_core.h"
#include "app/app_state.h"
#include "app/command_ids.h"
#include "app/info_window_setup.h"
#include "app/main_window.h"
#include "paint/ruler.h"
#include "paint/symmetry.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "started_program.h"
#include "ui/info_window.h"

namespace {

struct SymmetryPlacing : StartedProgram {
    WindowHandle rulerList() { return getDlgItem(infoWindow().hwnd, infoRulerList); }
    int listSelection() { return static_cast<int>(sendMessage(rulerList(), CB_GETCURSEL, 0, 0)); }
    bool placingChecked()
    {
        MainWindow& main = mainWindow();
        main.onInitMenuPopup(getSubMenu(main.menuBar, 3), 3, false);
        return (getMenuState(main.menuBar, cmdSymmetryPlace, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    // A press and release with Alt at window point (x, y) of the canvas.
    void altClick(int x, int y)
    {
        PointerSample s;
        s.x = x;
        s.y = y;
        s.modifiers = modifierAlt;
        s.time = 5000;
        appInput().pointerDown(pointerPrimary, s);
        s.time += 10;
        appInput().pointerUp(pointerPrimary, s);
    }
};

TEST_F(SymmetryPlacing, MenuPlacesTheAxesAndTheRulerListKeepsSixItems)
{
    const char* const kRulers[] = {"OFF", "平行線", "集中線", "正円", "楕円", "格子線"};
    ASSERT_EQ(sendMessage(rulerList(), CB_GETCOUNT, 0, 0), 6);
    for (int i = 0; i < 6; ++i) {
        char name[32] = {};
        sendMessage(rulerList(), CB_GETLBTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(name));
        EXPECT_EQ(std::string(name), kRulers[i]);
    }
    EXPECT_EQ(listSelection(), 0);
    EXPECT_FALSE(placingChecked());

    AppState& app = appState();
    app.settings.SymMode = int32_t(SymmetryMode::vertical);
    ASSERT_TRUE(mainWindow().executeCommand(cmdSymmetryPlace));
    EXPECT_EQ(app.tools.selectedRuler, rulerSymmetryAxis);
    EXPECT_TRUE(placingChecked());
    EXPECT_EQ(listSelection(), -1);

    // The ruler gesture on the canvas now puts the axes through the pixel under the cursor.
    const ViewPoint c{appView().g.viewWidth / 2 + 13, appView().g.viewHeight / 2 - 7};
    altClick(c.x, c.y);
    const ViewPoint px = appView().g.windowToImageInt(c.x, c.y);
    EXPECT_DOUBLE_EQ(app.tools.symmetry().x, px.x + 0.5);
    EXPECT_EQ(app.tools.selectedRuler, rulerSymmetryAxis);  // it stays on for further placing

    // A ruler from the list takes over, and the menu item is cleared.
    sendMessage(rulerList(), CB_SETCURSEL, 1, 0);
    sendMessage(infoWindow().hwnd, WM_COMMAND, makeWParam(infoRulerList, CBN_SELCHANGE),
                reinterpret_cast<LParam>(rulerList()));
    EXPECT_EQ(app.tools.selectedRuler, rulerParallel);
    EXPECT_FALSE(placingChecked());

    // Choosing the item twice turns the placing off again.
    ASSERT_TRUE(mainWindow().executeCommand(cmdSymmetryPlace));
    ASSERT_TRUE(mainWindow().executeCommand(cmdSymmetryPlace));
    EXPECT_EQ(app.tools.selectedRuler, rulerOff);
    EXPECT_EQ(listSelection(), 0);
    app.settings.SymMode = 0;
}

}  // namespace
