#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/app_core.h"
#include "app/resources.h"
#include "app/settings_commands.h"
#include "core/document.h"
#include "dialog_script.h"
#include "paint/brush_entry.h"
#include "paint/brush_slots.h"
#include "settings/app_settings.h"

namespace fs = std::filesystem;

namespace {

// The running program's state with a canvas of 300 x 200 window pixels and a scripted pointer.
struct RunningProgram : ::testing::Test {
    fs::path dir;
    DialogScript script;
    ViewPoint pointer{150, 100};
    uint32_t clock = 1000;
    int controlRefreshes = 0;

    void SetUp() override
    {
        platformInitialise();
        registerAppResources();
        appSettings() = AppSettings();
        dir = fs::temp_directory_path() / ("linetta_settings_commands_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(appLoadData(dir.string()));
        appSettings().OptFlag = 0;
        CanvasWindowServices& s = canvasServices();
        s.keyHeld = [](int) { return false; };
        s.cursorScreen = [this] { return pointer; };
        s.clientOriginScreen = [] { return ViewPoint{0, 0}; };
        s.cursorOverCanvas = [] { return true; };
        s.tickCount = [this] { return clock; };
        s.invalidate = [](const ViewRect&) {};
        s.clientSize = [](int32_t& w, int32_t& h) { w = 300, h = 200; };
        ASSERT_TRUE(appCreateBackBuffer(640, 480));
        refreshAllViewsCore(nullptr);
        shellHooks().controlWindow = [this] { ++controlRefreshes; };
        setModalHook(runDialogScript, &script);
    }
    void TearDown() override
    {
        setModalHook(nullptr, nullptr);
        shellHooks() = ShellHooks{};
        canvasServices() = CanvasWindowServices{};
        fs::remove_all(dir);
    }
    void stroke()
    {
        CanvasInput& in = appInput();
        pointer.y += 10;
        in.pointerDown(pointerPrimary, false, true);
        for (int i = 0; i < 4; ++i) {
            pointer.x += 5;
            clock += 5;
            in.pointerMove(true);
        }
        in.pointerUp(pointerPrimary, true);
    }
};

std::vector<WindowHandle> environmentPages(WindowHandle dialog)
{
    std::vector<WindowHandle> pages;
    for (int i = 0; i < getChildCount(dialog); ++i)
        if (isDialog(getChildAt(dialog, i))) pages.push_back(getChildAt(dialog, i));
    return pages;
}

TEST_F(RunningProgram, UndoDepthAndButtonFunctionsTakeEffectOnOk)
{
    script.fill = [](WindowHandle d) {
        const std::vector<WindowHandle> p = environmentPages(d);
        setDlgItemText(p[0], 1002, "2");
        sendDlgItemMessage(p[0], 1201, CB_SETCURSEL, 2, 0);  // right button: undo
        sendDlgItemMessage(p[0], 1202, CB_SETCURSEL, 1, 0);  // wheel: current layer up and down
    };
    runEnvironmentCommand(nullptr);
    EXPECT_EQ(controlRefreshes, 1);
    Document& doc = appDocument();
    for (int i = 0; i < 4; ++i) stroke();
    EXPECT_EQ(doc.history.undoCount(), 2);

    appInput().pointerDown(pointerRight, false, true);
    appInput().pointerUp(pointerRight, true);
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
    script.fill = [](WindowHandle d) { setDlgItemText(environmentPages(d)[0], 1002, "2"); };
    script.button = IDCANCEL;
    runEnvironmentCommand(nullptr);
    EXPECT_EQ(appDocument().history.limit(), 30);
    EXPECT_EQ(controlRefreshes, 0);
}

TEST_F(RunningProgram, KeyTableRoundTripsThroughTheSettingsFile)
{
    script.fill = [](WindowHandle d) {
        WindowHandle list = getDlgItem(d, 1300);
        ListViewItem it;
        it.state = it.stateMask = LVIS_SELECTED;
        sendMessage(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LParam>(&it));  // "ﾍﾟﾝ"
        pressKey(list, VK_OEM_4);
    };
    runKeySettingsCommand(nullptr);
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
    BrushSlots& slots = brushSlots();
    slots.working.size = 77;  // edited in the control window, not yet in the list
    std::string sizeShown;
    script.fill = [&](WindowHandle d) {
        sizeShown = itemText(d, 1001);
        setDlgItemText(d, 1001, "3.3");
    };
    runBrushListCommand(nullptr, -1);
    EXPECT_EQ(sizeShown, "7.7");
    EXPECT_EQ(brushList().entries[slots.workingIndex].size, 33);
    EXPECT_EQ(slots.working.size, 33);
    EXPECT_EQ(controlRefreshes, 1);

    script = DialogScript{};
    script.button = IDCANCEL;
    runBrushListCommand(nullptr, 5);
    runBrushShapesCommand(nullptr);
    EXPECT_EQ(controlRefreshes, 1);
    script.button = IDOK;
    runBrushShapesCommand(nullptr);
    EXPECT_EQ(controlRefreshes, 2);
}

}  // namespace
