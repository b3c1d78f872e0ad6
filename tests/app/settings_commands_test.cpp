/*
 * Menu commands run against the shared program state with no real windows: a modal hook answers
 * each dialog from a script, and canvas input comes from the fixture's pointer and clock. A
 * typical test fills the script, runs a command, then draws, clicks or turns the wheel to see
 * whether the new setting really reaches the input, history, tools or brushes. The script has to
 * be filled before the command runs, because the dialog opens and closes inside that call. A
 * counter in place of the control window shows which commands ask for a refresh.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_core.h"
#include "app/app_state.h"
#include "app/command_ids.h"
#include "app/colorize_dialog.h"
#include "app/line_art_menu.h"
#include "app/menu_resources.h"
#include "app/resources.h"
#include "app/settings_commands.h"
#include "core/document.h"
#include "canvas/canvas_input.h"
#include "dialog_script.h"
#include "program_fixture.h"
#include "paint/brush_entry.h"
#include "paint/brush_slots.h"
#include "paint/ruler.h"
#include "settings/app_settings.h"

namespace {

// The running program with the settings menu's dialogs scripted.
struct RunningProgram : ProgramFixture {
    // The modal hook holds the address of this member, so a test may assign a new script to it
    // without installing the hook again.
    DialogScript script;
    // Raised by the controlWindow hook, so a test can tell a confirmed change (one more) from a
    // cancelled one (unchanged).
    int controlRefreshes = 0;

    void SetUp() override
    {
        platformInitialise();
        registerAppResources();
        ProgramFixture::SetUp();
        // Installed after the base set-up, so whatever loading the data does is not counted and
        // each test starts from zero.
        shellHooks().controlWindow = [this] { ++controlRefreshes; };
        setModalHook(runDialogScript, &script);
    }
    // Both hooks point into this fixture, which is destroyed after the test. They are removed
    // before the base class clears up, the reverse of the order in SetUp.
    void TearDown() override
    {
        setModalHook(nullptr, nullptr);
        shellHooks() = ShellHooks{};
        ProgramFixture::TearDown();
    }
    // Draws one horizontal stroke of 20 pixels with the primary button. The pointer stays where
    // the stroke ended: the first call runs from (150, 110) to (170, 110), the second from (170,
    // 120) to (190, 120), so several calls still fit in the 300 x 200 view.
    void stroke()
    {
        CanvasInput& in = appInput();
        // Stepping down first keeps a stroke off the row of the one before.
        cursor.y += 10;
        in.pointerDown(pointerPrimary, sample());
        // The clock advances 5 with each move, so no two move samples carry the same time.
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
    // The callback runs while the dialog is open. Page 0 holds all three fields, and nothing typed
    // here counts until the script presses its button.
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
    // Four strokes against a depth of 2: the two oldest steps have been dropped.
    EXPECT_EQ(doc.history.undoCount(), 2);

    // Press and release without a move, which has to run the chosen function instead of drawing:
    // one step passes from undo to redo, 2 and 0 becoming 1 and 1.
    appInput().pointerDown(pointerRight, sample());
    appInput().pointerUp(pointerRight, sample());
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_EQ(doc.history.redoCount(), 1);

    // The wheel needs a second layer to go to. The new one is current, and its index is the
    // starting point for both turns.
    ASSERT_TRUE(doc.newLayer(false, false));
    const int top = doc.indexOf(doc.current);
    // One notch is 120. A negative turn goes to the next higher index, and the positive one after
    // it comes back.
    appInput().wheel(-120);
    EXPECT_EQ(doc.indexOf(doc.current), top + 1);
    appInput().wheel(120);
    EXPECT_EQ(doc.indexOf(doc.current), top);
}

// Types the same depth as the test above but leaves through Cancel, so the limit stays at 30 and
// no refresh is asked for.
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
        // Row 0 is a group heading, so the first command, which edits entry 0 of the table, stands
        // in row 1.
        WindowHandle list = getDlgItem(d, 1300);
        selectListViewRow(list, 1);  // "ﾍﾟﾝ"
        pressKey(list, VK_OEM_4);
    };
    runKeySettingsCommand(appState(), nullptr);
    // A reference to the live settings, so it shows what the command stored and is also what gets
    // saved below.
    const KeyTable& table = appState().settings.keyTable;
    // An entry keeps its command in the high byte and its key in the low byte. The command of
    // entry 0 is 0, so the whole entry equals the key code.
    EXPECT_EQ(table.entries[0], VK_OEM_4);
    const std::string path = (dir / "config.ini").string();
    const WindowPlacementRecord placement;
    ASSERT_TRUE(saveSettings(path, appState().settings, placement));
    AppSettings loaded;
    WindowPlacementRecord loadedPlacement;
    ASSERT_TRUE(loadSettings(path, loaded, loadedPlacement));
    // Compares the whole array, so an entry that was damaged while saving or loading shows up even
    // if the edited one survived.
    EXPECT_EQ(std::memcmp(loaded.keyTable.entries, table.entries, sizeof table.entries), 0);
}

TEST_F(RunningProgram, BrushListStoresTheWorkingBrushFirstAndReloadsItAfterwards)
{
    BrushSlots& slots = appState().brushes.slots;
    slots.working.size = 77;  // edited in the control window, not yet in the list
    std::string sizeShown;
    // The field is read before it is overwritten. Seeing the edited size there proves that the
    // working brush went into the list before the dialog opened.
    script.fill = [&](WindowHandle d) {
        sizeShown = itemText(d, 1001);
        setDlgItemText(d, 1001, "3.3");
    };
    runBrushListCommand(appState(), nullptr, -1);
    // Sizes are kept in tenths: 77 is shown as 7.7, and the typed 3.3 comes back as 33.
    EXPECT_EQ(sizeShown, "7.7");
    // OK writes to the list entry, and the working brush is then loaded from it, so both must hold
    // 33.
    EXPECT_EQ(appState().brushes.list.entries[slots.workingIndex].size, 33);
    EXPECT_EQ(slots.working.size, 33);
    EXPECT_EQ(controlRefreshes, 1);

    // A fresh script drops the callback above, whose captured field must not be touched again. Two
    // cancelled dialogs leave the counter at 1, and the confirmed one below brings it to 2.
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

TEST_F(RunningProgram, LineArtSubmenuSetsTheOptionsTheToolsUse)
{
    // Found by position: the fourth menu of the bar, and the last item in it. The text check below
    // catches a menu that has been rearranged.
    const MenuNode& settingsMenu = mainMenuTree().at(3);
    const MenuNode& lineArt = settingsMenu.children.back();
    EXPECT_STREQ(lineArt.text, "線画補助(&A)");
    // Items found by their texts (and those of their submenus), wherever they stand.
    auto find = [](const std::vector<MenuNode>& nodes, const char* text) -> const MenuNode* {
        // The text may be null, so that is tested before strcmp. A miss is reported as a failure
        // and gives null, which the callers have to handle.
        for (const MenuNode& n : nodes)
            if (n.text && std::strcmp(n.text, text) == 0) return &n;
        ADD_FAILURE() << text;
        return nullptr;
    };
    // Looks up an item by its submenu and its own text. A missing one gives 0, so the test goes on
    // and reports instead of reading through null.
    auto idOf = [&](const char* submenu, const char* text) -> int {
        const MenuNode* sub = find(lineArt.children, submenu);
        const MenuNode* n = sub ? find(sub->children, text) : nullptr;
        return n ? n->id : 0;
    };
    const char* const kGaps = "塗り潰しの隙間閉じ(&G)";
    const char* const kModes = "対称描画(&S)";
    const char* const kCounts = "放射対称の数(&N)";
    AppState& app = appState();
    AppSettings& s = app.settings;
    ASSERT_TRUE(app.tools.fillOptions().plain());
    EXPECT_TRUE(runLineArtCommand(app, lineArt.children[0].id));
    EXPECT_TRUE(runLineArtCommand(app, idOf(kGaps, "8ﾋﾟｸｾﾙ(&8)")));
    EXPECT_TRUE(app.tools.fillOptions().referVisible);
    EXPECT_EQ(app.tools.fillOptions().gap, 8);
    // The count is chosen while radial symmetry is still off and has to be kept until the mode is
    // switched on.
    EXPECT_TRUE(runLineArtCommand(app, idOf(kCounts, "5(&5)")));
    EXPECT_TRUE(runLineArtCommand(app, idOf(kModes, "放射対称(&R)")));
    const Symmetry radial = app.tools.symmetry();
    EXPECT_EQ(radial.mode, SymmetryMode::radial);
    EXPECT_EQ(radial.count, 5);
    EXPECT_DOUBLE_EQ(radial.x, app.document.width / 2.0);  // unplaced: the image's centre
    app.tools.placeSymmetryCentre(3, 4);
    // Placing the centre on pixel (3, 4) puts the axis through the middle of that pixel, hence
    // 4.5.
    EXPECT_DOUBLE_EQ(app.tools.symmetry().y, 4.5);
    auto topId = [&](const char* text) -> int {
        for (const MenuNode& n : lineArt.children)
            if (n.text && std::strcmp(n.text, text) == 0) return n.id;
        ADD_FAILURE() << text;
        return 0;
    };
    EXPECT_TRUE(runLineArtCommand(app, topId("対称軸を画像の中央へ(&C)")));  // back to the centre
    EXPECT_EQ(s.SymY, kSymAxisUnplaced);
    // A command from outside this menu is turned down with false, so a caller can tell that it was
    // not handled.
    EXPECT_FALSE(runLineArtCommand(app, cmdVersion));

    // A stroke in the left half is drawn in the right half too, as one undo step.
    EXPECT_TRUE(runLineArtCommand(app, idOf(kModes, "左右対称(&V)")));
    const int undos = app.document.history.undoCount();
    stroke();
    EXPECT_EQ(app.document.history.undoCount(), undos + 1);
    const DensityPlane& p = app.document.current->plane;
    // Inked pixels are counted per half: the conditional picks the counter, and the comparison
    // adds 0 or 1 to it.
    int left = 0, right = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) (x < p.width / 2 ? left : right) += p.at(x, y) != 0;
    // More than 10 rules out two empty halves, which would pass the comparison below. That one
    // allows a fifth of difference: 100 pixels on the left accept 80 to 120 on the right.
    EXPECT_GT(left, 10);
    EXPECT_NEAR(left, right, left / 5);

    // The check marks follow the settings.
    MenuHandle bar = createPopupMenu();
    MenuHandle modes = createPopupMenu();
    appendMenu(bar, MF_STRING, lineArt.children[0].id, lineArt.children[0].text);
    const MenuNode* modeMenu = find(lineArt.children, kModes);
    ASSERT_NE(modeMenu, nullptr);
    for (const MenuNode& n : modeMenu->children) appendMenu(modes, MF_STRING, n.id, n.text);
    // With MF_POPUP the id argument carries the submenu's handle. Lookups by command also search
    // submenus, so the bar alone is enough for the queries below.
    appendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(modes), modeMenu->text);
    checkLineArtMenu(bar, s, rulerOff);
    EXPECT_TRUE(getMenuState(bar, idOf(kModes, "左右対称(&V)"), MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(getMenuState(bar, idOf(kModes, "なし(&N)"), MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(getMenuState(bar, lineArt.children[0].id, MF_BYCOMMAND) & MF_CHECKED);
    destroyMenu(bar);
    s.FillRefer = s.FillGap = s.SymMode = 0;

    // The perspective ruler: two or three points; the item in use turns it off again.
    MenuHandle items = createPopupMenu();
    const int two = topId("2点透視定規(&2)"), three = topId("3点透視定規(&3)");
    appendMenu(items, MF_STRING, two, "2");
    appendMenu(items, MF_STRING, three, "3");
    // The command to run, then the ruler and the third-point setting expected after it.
    struct Step {
        int id;
        int32_t ruler;
        bool third;
    };
    // The order matters: two points on, a change to three with the ruler still on, the same item
    // again to switch it off, then two points from the off state. Switching off leaves the
    // third-point setting as it was.
    for (const Step& step : {Step{two, rulerPerspective, false}, Step{three, rulerPerspective, true},
                             Step{three, rulerOff, true}, Step{two, rulerPerspective, false}}) {
        EXPECT_TRUE(runLineArtCommand(app, step.id));
        EXPECT_EQ(app.tools.selectedRuler, step.ruler);
        EXPECT_EQ(s.PerspThird != 0, step.third);
        EXPECT_EQ(app.tools.perspectivePoints().size(), step.third ? 3u : 2u);
        checkPerspectiveMenu(items, app.tools.selectedRuler, s);
        // A mark needs the ruler to be on as well. After the third step the third point is still
        // set, yet neither item is checked.
        const bool on = step.ruler == rulerPerspective;
        EXPECT_EQ((getMenuState(items, two, MF_BYCOMMAND) & MF_CHECKED) != 0, on && !step.third);
        EXPECT_EQ((getMenuState(items, three, MF_BYCOMMAND) & MF_CHECKED) != 0, on && step.third);
    }
    destroyMenu(items);
    app.tools.selectedRuler = rulerOff;
}

namespace {

// From the top: a frame 12 pixels thick (inked on more than 2 % of the pixels) with a gap of 4
// pixels in its top side, a hint inside it, the layer the document started with (empty).
void drawFramedHintPage()
{
    Document& doc = appDocument();
    // ASSERT macros need a function returning void, and a failure here ends only this helper, not
    // the test that called it.
    ASSERT_GE(doc.width, 150);
    ASSERT_GE(doc.height, 150);
    ASSERT_NE(doc.appendLayer(true), nullptr);
    ASSERT_NE(doc.appendLayer(true), nullptr);
    DensityPlane& lines = doc.layerAt(0)->plane;
    const int right = doc.width - 20, bottom = doc.height - 20;
    for (int y = 20; y <= bottom; ++y)
        for (int x = 20; x <= right; ++x) {
            // Each side is 12 pixels: x from 20 to 31 on the left, from right - 11 to right on the
            // right, and likewise for the rows.
            const bool edge = x < 32 || x > right - 12 || y < 32 || y > bottom - 12;
            // Columns 60 to 63 stay empty through all 12 rows of the top side, which makes the
            // gap.
            if (edge && !(y < 32 && x >= 60 && x <= 63)) lines.row(y)[x] = 255;
        }
    doc.layerAt(1)->plane.row(50)[70] = 200;
}

}  // namespace

TEST_F(RunningProgram, ColourFromHintsRunsWithTheDefaultLayersAsOneUndoStep)
{
    drawFramedHintPage();
    Document& doc = appDocument();
    const int undos = doc.history.undoCount();
    EXPECT_TRUE(runLineArtCommand(appState(), cmdColorize));
    EXPECT_EQ(script.runs, 2);  // the options, then the progress
    EXPECT_EQ(script.messageBoxes, 0);
    // The hint is a single pixel at (70, 50) with value 200. Full ink at (40, 40) shows that the
    // colour spread through the frame's inside.
    EXPECT_EQ(doc.layerAt(1)->plane.at(40, 40), 255);
    EXPECT_EQ(doc.layerAt(1)->plane.at(5, 5), 0);  // the gap held
    EXPECT_EQ(doc.history.undoCount(), undos + 1);

    // Cancelled in the options dialog: nothing runs.
    script.button = IDCANCEL;
    // Takes the first result back, so that an empty pixel at (40, 40) proves the second command
    // painted nothing.
    commandUndo(false);
    EXPECT_TRUE(runLineArtCommand(appState(), cmdColorize));
    // The run counter carries on from 2: only the options dialog opened, without a progress dialog
    // after it.
    EXPECT_EQ(script.runs, 3);
    EXPECT_EQ(doc.layerAt(1)->plane.at(40, 40), 0);
}

TEST_F(RunningProgram, EncloseAndLassoAreDrawTypesTheMenuChecks)
{
    for (int id : {cmdDrawEnclose, cmdDrawLasso}) {
        const int refreshes = controlRefreshes;
        EXPECT_TRUE(runLineArtCommand(appState(), id));
        const int32_t want = id == cmdDrawEnclose ? drawEnclose : drawLasso;
        // The draw type is held twice, in the canvas input and in the settings, and the command
        // must set both.
        EXPECT_EQ(appInput().drawType, want);
        EXPECT_EQ(appState().settings.DrawType, want);
        EXPECT_EQ(controlRefreshes, refreshes + 1);
        // A new menu for each pass, so no mark is left over from the other draw type.
        MenuHandle menu = createPopupMenu();
        appendMenu(menu, MF_STRING, cmdDrawEnclose, "e");
        appendMenu(menu, MF_STRING, cmdDrawLasso, "l");
        checkLineArtMenu(menu, appState().settings, rulerOff);
        EXPECT_EQ((getMenuState(menu, cmdDrawEnclose, MF_BYCOMMAND) & MF_CHECKED) != 0, id == cmdDrawEnclose);
        EXPECT_EQ((getMenuState(menu, cmdDrawLasso, MF_BYCOMMAND) & MF_CHECKED) != 0, id == cmdDrawLasso);
        destroyMenu(menu);
    }
}

TEST(ColourChoice, ProblemsAreNamed)
{
    struct Case {
        // The first list holds the line layers and the second the hint layers. Layer 1 in both is
        // refused, and so is either list without a layer.
        ColorizeLayers layers;
        const char* problem;
    };
    const Case cases[] = {
        {{{0}, {1, 2}}, ""},
        {{{}, {1}}, "線画ﾚｲﾔを選んでください"},
        {{{0}, {}}, "ﾋﾝﾄﾚｲﾔを選んでください"},
        {{{0, 1}, {1}}, "同じﾚｲﾔを線画とﾋﾝﾄの両方には選べません"},
    };
    for (const Case& c : cases) EXPECT_EQ(colorizeChoiceProblem(c.layers), c.problem);
}
