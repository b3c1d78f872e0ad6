#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_core.h"
#include "core/document.h"
#include "settings/app_settings.h"

namespace fs = std::filesystem;

namespace {

struct CoreFixture : ::testing::Test {
    fs::path dir;
    ViewPoint cursor{150, 100};
    uint32_t now = 1000;
    int invalidations = 0;

    void SetUp() override
    {
        appSettings() = AppSettings();
        dir = fs::temp_directory_path() / ("linetta_app_core_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(appLoadData(dir.string()));
        appSettings().OptFlag = 0;
        CanvasWindowServices& s = canvasServices();
        s.keyHeld = [](int) { return false; };
        s.cursorScreen = [this] { return cursor; };
        s.clientOriginScreen = [] { return ViewPoint{0, 0}; };
        s.cursorOverCanvas = [] { return true; };
        s.tickCount = [this] { return now; };
        s.invalidate = [this](const ViewRect&) { ++invalidations; };
        s.clientSize = [](int32_t& w, int32_t& h) {
            w = 300;
            h = 200;
        };
        ASSERT_TRUE(appCreateBackBuffer(640, 480));
        refreshAllViewsCore(nullptr);
    }
    void TearDown() override
    {
        canvasServices() = CanvasWindowServices{};
        fs::remove_all(dir);
    }
    int ink()
    {
        Document& d = appDocument();
        int n = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) n += d.current->plane.at(x, y) != 0;
        return n;
    }
};

TEST_F(CoreFixture, StrokeUndoRedoAndWholeImageCommands)
{
    CanvasInput& in = appInput();
    in.pointerDown(pointerPrimary, false, true);
    for (int i = 0; i < 8; ++i) {
        cursor.x += 4;
        now += 5;
        in.pointerMove(true);
    }
    in.pointerUp(pointerPrimary, true);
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

TEST_F(CoreFixture, LayerCommandsRefreshTheCompositeThroughTheDocument)
{
    Document& d = appDocument();
    d.current->plane.setPixel(3, 4, 255);
    recomposeAndRedrawAll();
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
    appSettings().OptFlag = kOptAutoSave;
    appSettings().AutoSaveMin = 1;
    appInput().resetAutoSaveClock();
    CanvasInput& in = appInput();
    now += 60001;
    in.pointerDown(pointerPrimary, false, true);
    cursor.x += 5;
    in.pointerMove(true);
    EXPECT_FALSE(fs::exists(dir / "AutoSave.lnt"));
    in.pointerUp(pointerPrimary, true);
    EXPECT_TRUE(fs::exists(dir / "AutoSave.lnt"));
    EXPECT_TRUE(documentModified());  // the auto-save does not count as saving
}

TEST_F(CoreFixture, GridToggleChangesTheComposite)
{
    appSettings().GridW = 10;
    appSettings().GridH = 10;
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
    for (int type = drawFree; type <= drawFill; ++type) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "config.ini") << "[Draw]\r\nDrawType=" << type << "\r\n";
        appSettings() = AppSettings();
        ASSERT_TRUE(appLoadData(dir.string()));
        EXPECT_EQ(appInput().drawType, type);
        appSaveData();
        std::ifstream in(dir / "config.ini");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("DrawType=" + std::to_string(type) + "\r\n"), std::string::npos) << type;
    }
    fs::remove_all(dir);
}

}  // namespace
