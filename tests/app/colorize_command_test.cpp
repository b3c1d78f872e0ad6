// The colouring commands of the line-art menu in the running program: colour from hints through its
// dialogs, and the draw types of enclose and fill and lasso fill.
#include <gtest/gtest.h>

#include "app/app_core.h"
#include "app/colorize_dialog.h"
#include "app/command_ids.h"
#include "app/line_art_menu.h"
#include "app/resources.h"
#include "canvas/canvas_input.h"
#include "dialog_script.h"
#include "program_fixture.h"

namespace {

struct ColourCommands : ProgramFixture {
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
    // From the top: a frame 12 pixels thick (inked on more than 2 % of the pixels) with a gap of 4
    // pixels in its top side, a hint inside it, the layer the document started with (empty).
    void drawPage()
    {
        Document& doc = appDocument();
        ASSERT_GE(doc.width, 150);
        ASSERT_GE(doc.height, 150);
        ASSERT_NE(doc.appendLayer(true), nullptr);
        ASSERT_NE(doc.appendLayer(true), nullptr);
        DensityPlane& lines = doc.layerAt(0)->plane;
        const int right = doc.width - 20, bottom = doc.height - 20;
        for (int y = 20; y <= bottom; ++y)
            for (int x = 20; x <= right; ++x) {
                const bool edge = x < 32 || x > right - 12 || y < 32 || y > bottom - 12;
                if (edge && !(y < 32 && x >= 60 && x <= 63)) lines.row(y)[x] = 255;
            }
        doc.layerAt(1)->plane.row(50)[70] = 200;
    }
};

TEST_F(ColourCommands, ColourFromHintsRunsWithTheDefaultLayersAsOneUndoStep)
{
    drawPage();
    Document& doc = appDocument();
    const int undos = doc.history.undoCount();
    EXPECT_TRUE(runLineArtCommand(appState(), cmdColorize));
    EXPECT_EQ(script.runs, 2);  // the options, then the progress
    EXPECT_EQ(script.messageBoxes, 0);
    EXPECT_EQ(doc.layerAt(1)->plane.at(40, 40), 255);
    EXPECT_EQ(doc.layerAt(1)->plane.at(5, 5), 0);  // the gap held
    EXPECT_EQ(doc.history.undoCount(), undos + 1);

    // Cancelled in the options dialog: nothing runs.
    script.button = IDCANCEL;
    commandUndo(false);
    EXPECT_TRUE(runLineArtCommand(appState(), cmdColorize));
    EXPECT_EQ(script.runs, 3);
    EXPECT_EQ(doc.layerAt(1)->plane.at(40, 40), 0);
}

TEST_F(ColourCommands, EncloseAndLassoAreDrawTypesTheMenuChecks)
{
    for (int id : {cmdDrawEnclose, cmdDrawLasso}) {
        const int refreshes = controlRefreshes;
        EXPECT_TRUE(runLineArtCommand(appState(), id));
        const int32_t want = id == cmdDrawEnclose ? drawEnclose : drawLasso;
        EXPECT_EQ(appInput().drawType, want);
        EXPECT_EQ(appSettings().DrawType, want);
        EXPECT_EQ(controlRefreshes, refreshes + 1);
        MenuHandle menu = createPopupMenu();
        appendMenu(menu, MF_STRING, cmdDrawEnclose, "e");
        appendMenu(menu, MF_STRING, cmdDrawLasso, "l");
        checkLineArtMenu(menu, appSettings());
        EXPECT_EQ((getMenuState(menu, cmdDrawEnclose, MF_BYCOMMAND) & MF_CHECKED) != 0, id == cmdDrawEnclose);
        EXPECT_EQ((getMenuState(menu, cmdDrawLasso, MF_BYCOMMAND) & MF_CHECKED) != 0, id == cmdDrawLasso);
        destroyMenu(menu);
    }
}

TEST(ColourChoice, ProblemsAreNamed)
{
    struct Case {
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

}  // namespace
