#include <gtest/gtest.h>

#include <cstring>

#include "app/app_core.h"
#include "app/app_state.h"
#include "app/resources.h"
#include "app/settings_commands.h"
#include "core/document.h"
#include "dialog_script.h"
#include "program_fixture.h"
#include "paint/brush_entry.h"
#include "paint/brush_slots.h"
#include "settings/app_settings.h"

namespace {

// The running program with the settings menu's dialogs scripted.
struct RunningProgram : ProgramFixture {
    DialogScript script;
    int controlRefreshes = 0;

    void SetUp() override
    {
        platformInitialise();
        registerAppResources();
        ProgramFixture::SetUp();
        shellHooks().controlWindow = [this] { ++controlRefreshes; };
        setModalHook(runDialogScript, &script);
    }
    void TearDown() override
    {
        setModalHook(nullptr, nullptr);
        shellHooks() = ShellHooks{};
        ProgramFixture::TearDown();
    }
    void stroke()
    {
        CanvasInput& in = appInput();
        cursor.y += 10;
        in.pointerDown(pointerPrimary, sample());
        for (int i = 0; i < 4; ++i) {
            cursor.x += 5;
            now += 5;
            in.pointerMove(sample());
        }
        in.pointerUp(pointerPrimary, sample());
    }
};

TEST_F(RunningProgram, UndoDepthAndButtonFunctionsTakeEffectOnOk)
{
    script.fill = [](WindowHandle d) {
        const std::vector<WindowHandle> p = childDialogs(d);
        setDlgItemText(p[0], 1002, "2");
        sendDlgItemMessage(p[0], 1201, CB_SETCURSEL, 2, 0);  // right button: undo
        sendDlgItemMessage(p[0], 1202, CB_SETCURSEL, 1, 0);  // wheel: current layer up and down
    };
    runEnvironmentCommand(appState(), nullptr);
    EXPECT_EQ(controlRefreshes, 1);
    Document& doc = appDocument();
    for (int i = 0; i < 4; ++i) stroke();
    EXPECT_EQ(doc.history.undoCount(), 2);

    appInput().pointerDown(pointerRight, sample());
    appInput().pointerUp(pointerRight, sample());
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_EQ(doc.history.redoCount(), 1);

    ASSERT_TRUE(doc.newLayer(false, false));
    const int top = doc.indexOf(doc.current);
    appInput().wheel(-120);
    EXPECT_EQ(doc.indexOf(doc.current), top + 1);
    appInput().wheel(120);
    EXPECT_EQ(doc.indexOf(doc.current), top);
}

TEST_F(RunningProgram, CancelledEnvironmentLeavesTheProgramAsItWas)
{
    script.fill = [](WindowHandle d) { setDlgItemText(childDialogs(d)[0], 1002, "2"); };
    script.button = IDCANCEL;
    runEnvironmentCommand(appState(), nullptr);
    EXPECT_EQ(appDocument().history.limit(), 30);
    EXPECT_EQ(controlRefreshes, 0);
}

TEST_F(RunningProgram, KeyTableRoundTripsThroughTheSettingsFile)
{
    script.fill = [](WindowHandle d) {
        WindowHandle list = getDlgItem(d, 1300);
        selectListViewRow(list, 1);  // "ﾍﾟﾝ"
        pressKey(list, VK_OEM_4);
    };
    runKeySettingsCommand(appState(), nullptr);
    const KeyTable& table = appSettings().keyTable;
    EXPECT_EQ(table.entries[0], VK_OEM_4);
    const std::string path = (dir / "config.ini").string();
    const WindowPlacementRecord placement;
    ASSERT_TRUE(saveSettings(path, appSettings(), placement));
    AppSettings loaded;
    WindowPlacementRecord loadedPlacement;
    ASSERT_TRUE(loadSettings(path, loaded, loadedPlacement));
    EXPECT_EQ(std::memcmp(loaded.keyTable.entries, table.entries, sizeof table.entries), 0);
}

TEST_F(RunningProgram, BrushListStoresTheWorkingBrushFirstAndReloadsItAfterwards)
{
    BrushSlots& slots = appState().brushes.slots;
    slots.working.size = 77;  // edited in the control window, not yet in the list
    std::string sizeShown;
    script.fill = [&](WindowHandle d) {
        sizeShown = itemText(d, 1001);
        setDlgItemText(d, 1001, "3.3");
    };
    runBrushListCommand(appState(), nullptr, -1);
    EXPECT_EQ(sizeShown, "7.7");
    EXPECT_EQ(appState().brushes.list.entries[slots.workingIndex].size, 33);
    EXPECT_EQ(slots.working.size, 33);
    EXPECT_EQ(controlRefreshes, 1);

    script = DialogScript{};
    script.button = IDCANCEL;
    runBrushListCommand(appState(), nullptr, 5);
    runBrushShapesCommand(appState(), nullptr);
    EXPECT_EQ(controlRefreshes, 1);
    script.button = IDOK;
    runBrushShapesCommand(appState(), nullptr);
    EXPECT_EQ(controlRefreshes, 2);
}

}  // namespace
