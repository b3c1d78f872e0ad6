/*
 * Runs whole-program commands against a live document: simulated pointer strokes put ink on the
 * canvas, commands change it, and the checks read pixels, undo counts, the composite and saved
 * files. Input goes through appInput(), where a test changes cursor or now first and then passes
 * sample() to the pointer calls. The tools, the document and its undo history are reached through
 * global accessors, so steps within a test build on each other and their order matters. The last
 * test skips the fixture and starts the program itself, because its config file must exist before
 * loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_core.h"
#include "app/program_run.h"
#include "app/main_window.h"
#include "canvas/area_tools.h"
#include "program_fixture.h"
#include "core/document.h"
#include "settings/app_settings.h"

namespace fs = std::filesystem;

namespace {

using CoreFixture = ProgramFixture;

TEST_F(CoreFixture, StrokeUndoRedoAndWholeImageCommands)
{
    CanvasInput& in = appInput();
    in.pointerDown(pointerPrimary, sample());
    // The stroke moves 8 * 4 = 32 to the right while the clock advances 8 * 5 = 40.
    for (int i = 0; i < 8; ++i) {
        cursor.x += 4;
        now += 5;
        in.pointerMove(sample());
    }
    in.pointerUp(pointerPrimary, sample());
    // The exact amount is kept so that redo can be compared with it; the check above zero stops an
    // empty stroke from passing as 0 equal to 0.
    const int drawn = ink();
    EXPECT_GT(drawn, 0);
    EXPECT_TRUE(documentModified());
    EXPECT_GT(invalidations, 0);
    commandUndo(false);
    EXPECT_EQ(ink(), 0);
    commandUndo(true);
    EXPECT_EQ(ink(), drawn);

    commandTurnAll(true);
    EXPECT_EQ(documentWidth(), 400);
    commandResizeCanvas(300, 200, 1, 1);
    EXPECT_EQ(documentWidth(), 300);
    EXPECT_EQ(documentHeight(), 200);
    // Only the resize is undone, so the size returns to 400 by 400: an undo step has to restore
    // dimensions as well as pixels.
    commandUndo(false);
    EXPECT_EQ(documentWidth(), 400);
    EXPECT_EQ(documentHeight(), 400);
    commandScaleAll(200, 200);
    EXPECT_EQ(documentWidth(), 200);
    commandClearLayer();
    EXPECT_EQ(ink(), 0);
    commandUndo(false);
    EXPECT_GT(ink(), 0);
}

TEST_F(CoreFixture, FloatingSelectionIsPutDownBeforeCommandsAndToolChanges)
{
    Document& d = appDocument();
    // The block covers x 180 to 219 and y 180 to 199. Moved 40 down it covers y 220 to 239, with
    // no overlap, so (200, 190) and (200, 230) tell the old place from the new one.
    for (int y = 180; y < 200; ++y)
        for (int x = 180; x < 220; ++x) d.current->plane.setPixel(x, y, 200);
    const int inkBefore = ink();
    CanvasInput& in = appInput();
    in.selectTool(toolAreaMove, false);
    ASSERT_EQ(in.tool, toolAreaMove);
    // Test positions are in image pixels but the pointer works in window coordinates, so each end
    // is converted through the current view.
    auto dragImage = [&](int x0, int y0, int x1, int y1) {
        cursor = appView().g.imageToWindow(x0, y0);
        in.pointerDown(pointerPrimary, sample());
        cursor = appView().g.imageToWindow(x1, y1);
        in.pointerMove(sample());
        in.pointerUp(pointerPrimary, sample());
    };
    // Expects the move tool and no selection. The first drag only frames an area; the second
    // starts at (190, 190), inside that frame, and so lifts and moves it.
    auto floatSelection = [&] {
        dragImage(175, 175, 225, 205);  // choose
        EXPECT_TRUE(appAreaTools().selectionExists());
        EXPECT_FALSE(appAreaTools().selectionFloating());
        dragImage(190, 190, 190, 230);  // drag 40 pixels down
        EXPECT_TRUE(appAreaTools().selectionFloating());
        EXPECT_EQ(d.current->plane.at(200, 190), 0);
        EXPECT_EQ(d.current->plane.at(200, 230), 200);
    };

    // Esc in the main window puts the layer back without an undo step.
    floatSelection();
    // Counted while the area is still floating, so an equal count after Esc shows that cancelling
    // records nothing.
    const int records = d.history.undoCount();
    mainWindow().handleKey(kVkEscape);
    EXPECT_FALSE(appAreaTools().selectionExists());
    EXPECT_EQ(d.current->plane.at(200, 190), 200);
    EXPECT_EQ(d.current->plane.at(200, 230), 0);
    EXPECT_EQ(d.history.undoCount(), records);

    floatSelection();
    // Undo first puts the area down (one step), then undoes that step.
    commandUndo(false);
    EXPECT_FALSE(appAreaTools().selectionExists());
    EXPECT_EQ(d.current->plane.at(200, 190), 200);
    EXPECT_EQ(d.current->plane.at(200, 230), 0);
    EXPECT_EQ(ink(), inkBefore);

    floatSelection();
    commandFlipLayer(true);  // the moved area is recorded before the flip
    EXPECT_FALSE(appAreaTools().selectionExists());
    // Takes back the flip alone, leaving the block at its moved place; the second undo takes back
    // the move.
    commandUndo(false);
    EXPECT_EQ(d.current->plane.at(200, 230), 200);
    commandUndo(false);
    EXPECT_EQ(d.current->plane.at(200, 190), 200);

    floatSelection();
    in.selectTool(toolPen, false);  // changing the tool commits
    EXPECT_FALSE(appAreaTools().selectionExists());
    EXPECT_EQ(d.current->plane.at(200, 230), 200);

    // A text being placed is taken away before a command.
    const int inked = ink();
    appAreaTools().setText("AB");
    in.selectTool(toolText, false);
    cursor = appView().g.imageToWindow(250, 250);
    in.pointerDown(pointerPrimary, sample());
    in.pointerUp(pointerPrimary, sample());
    EXPECT_TRUE(appAreaTools().placingText());
    EXPECT_GT(ink(), inked);
    const int beforeFlip = d.history.undoCount();
    commandFlipLayer(false);
    EXPECT_FALSE(appAreaTools().placingText());
    EXPECT_TRUE(in.idle());
    EXPECT_EQ(ink(), inked);
    EXPECT_EQ(d.history.undoCount(), beforeFlip + 1);  // the flip alone

    // A new document drops what the tools held for the old one.
    cursor = appView().g.imageToWindow(250, 250);
    // The text tool and its string are still set, so one click starts a new placement.
    in.pointerDown(pointerPrimary, sample());
    in.pointerUp(pointerPrimary, sample());
    ASSERT_TRUE(appAreaTools().placingText());
    // No document is replaced here; the notification alone must make the tools let go.
    appDocument().notify(RefreshPicture);
    EXPECT_FALSE(appAreaTools().placingText());
    EXPECT_TRUE(in.idle());
    in.selectTool(toolAreaMove, false);
    // The committed move left the block at y 220 to 239, and the left-right flip maps x 180 to 219
    // onto itself (399 - 180 = 219).
    floatSelection();
    appDocument().notify(RefreshPicture);
    EXPECT_FALSE(appAreaTools().selectionExists());
    EXPECT_FALSE(appState().renderer.selectionOutline);
    in.selectTool(toolPen, false);
}

TEST_F(CoreFixture, LayerCommandsRefreshTheCompositeThroughTheDocument)
{
    Document& d = appDocument();
    // Writing to the plane directly bypasses the commands, so the composite must be rebuilt by
    // hand once. Later steps make no such call, which shows that commands and undo refresh it
    // themselves.
    d.current->plane.setPixel(3, 4, 255);
    recomposeAndRedrawAll();
    // The mask drops the top byte. A plane value of 255 shows as black (0) and an empty pixel as
    // white (0xffffff).
    EXPECT_EQ(d.composite.pixelAt(3, 4) & 0xffffff, 0u);
    commandFlipLayer(false);  // horizontal: x 3 -> width - 4
    EXPECT_EQ(d.composite.pixelAt(3, 4) & 0xffffff, 0xffffffu);
    EXPECT_EQ(d.composite.pixelAt(d.width - 4, 4) & 0xffffff, 0u);
    commandInvertLayer();
    EXPECT_EQ(d.composite.pixelAt(3, 4) & 0xffffff, 0u);
    commandUndo(false);
    commandUndo(false);
    EXPECT_EQ(d.composite.pixelAt(3, 4) & 0xffffff, 0u);
    EXPECT_EQ(d.composite.pixelAt(d.width - 4, 4) & 0xffffff, 0xffffffu);
}

TEST_F(CoreFixture, AutoSaveIsWrittenAfterTheIntervalAtTheEndOfAnOperation)
{
    appState().settings.OptFlag = kOptAutoSave;
    appState().settings.AutoSaveMin = 1;
    appInput().resetAutoSaveClock(now);
    CanvasInput& in = appInput();
    // One minute is 60000 ms, so this is just past the interval. The file must still wait for
    // pointerUp, even though the stroke began after the time was up.
    now += 60001;
    in.pointerDown(pointerPrimary, sample());
    cursor.x += 5;
    in.pointerMove(sample());
    EXPECT_FALSE(fs::exists(dir / "AutoSave.lnt"));
    in.pointerUp(pointerPrimary, sample());
    EXPECT_TRUE(fs::exists(dir / "AutoSave.lnt"));
    EXPECT_TRUE(documentModified());  // the auto-save does not count as saving
}

TEST_F(CoreFixture, GridToggleChangesTheComposite)
{
    appState().settings.GridW = 10;
    appState().settings.GridH = 10;
    Document& d = appDocument();
    const uint32_t before = d.composite.pixelAt(10, 5);
    commandToggleGrid();
    EXPECT_NE(d.composite.pixelAt(10, 5), before);
    commandToggleGrid();
    EXPECT_EQ(d.composite.pixelAt(10, 5), before);
}

TEST(CoreDrawType, EverySavedDrawTypeIsKeptAtStartAndWrittenBack)
{
    const fs::path dir = fs::temp_directory_path() / ("linetta_draw_type_" + std::to_string(::getpid()));
    // Relies on the draw types being consecutive values from drawFree to drawFill.
    for (int type = drawFree; type <= drawFill; ++type) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "config.ini") << "[Draw]\r\nDrawType=" << type << "\r\n";
        beginProgramRun();
        ASSERT_TRUE(appLoadData(dir.string()));
        EXPECT_EQ(appInput().drawType, type);
        appSaveData();
        std::ifstream in(dir / "config.ini");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The line ending is part of the search, so that a value such as 1 cannot match the start
        // of 10.
        EXPECT_NE(text.find("DrawType=" + std::to_string(type) + "\r\n"), std::string::npos) << type;
    }
    fs::remove_all(dir);
}

}  // namespace
