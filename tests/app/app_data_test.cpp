/*
 * Loads and saves the application data in a temporary folder and checks defaults, limits on the
 * image size and the brush write-back at exit. Each test may first write a config.ini, then loads
 * into its own document, brushes, placement, settings and sizes, and reads those same objects
 * afterwards. ApplicationData therefore has to refer to them, not hold copies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_data.h"
#include "paint/brush_state.h"
#include "core/document.h"
#include "paint/brush_entry.h"
#include "paint/brush_slots.h"
#include "settings/app_settings.h"
#include "settings/size_list.h"

namespace fs = std::filesystem;

namespace {

// The folder name joins the process id and the test name, so tests running in parallel do not
// share files. It is emptied before use in case an earlier run left something behind.
struct DataFixture : ::testing::Test {
    fs::path dir;
    AppSettings settings;
    SizeList sizes;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("linetta_app_data_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(DataFixture, FreshFolderStartsWithDefaultsAndWritesEveryFileAtExit)
{
    Document doc;
    BrushState brushes;
    WindowPlacementRecord placement;
    ASSERT_TRUE(loadApplicationData(dir.string(), ApplicationData{settings, placement, doc, brushes, sizes}));
    EXPECT_EQ(doc.width, 400);
    EXPECT_EQ(doc.height, 400);
    EXPECT_EQ(doc.layerCount(), 1);
    // Loading fills the working brush from the first list entry, and saving in pen mode copies it
    // back, so the 123 set below ends up in that entry.
    EXPECT_EQ(brushes.slots.working.size, brushes.list.entries[0].size);
    sizes.append(30, 0);  // something to write
    brushes.slots.working.size = 123;
    saveApplicationData(dir.string(), ApplicationData{settings, placement, doc, brushes, sizes}, BrushModePen);
    for (const char* f : {"config.ini", "bstyle.dat", "blist.dat", "slist.dat"})
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    EXPECT_EQ(brushes.list.entries[0].size, 123);  // working brush stored back
}

TEST_F(DataFixture, OversizedDefaultImageFailsStartUp)
{
    {
        std::ofstream(dir / "config.ini") << "[Env]\r\nDefImgW=9001\r\n";
    }
    Document doc;
    BrushState brushes;
    WindowPlacementRecord placement;
    // A width over the limit is refused, not lowered, and the settings keep the 9001 that was
    // read.
    EXPECT_FALSE(loadApplicationData(dir.string(), ApplicationData{settings, placement, doc, brushes, sizes}));
    EXPECT_EQ(settings.DefImgW, 9001);
}

TEST_F(DataFixture, TooSmallDefaultImageIsRaisedToTheMinimum)
{
    {
        std::ofstream(dir / "config.ini") << "[Env]\r\nDefImgW=0\r\nDefImgH=-5\r\n";
    }
    Document doc;
    BrushState brushes;
    WindowPlacementRecord placement;
    ASSERT_TRUE(loadApplicationData(dir.string(), ApplicationData{settings, placement, doc, brushes, sizes}));
    // Unlike an oversized value, 0 and -5 do not stop the start: both become 10.
    EXPECT_EQ(doc.width, 10);
    EXPECT_EQ(doc.height, 10);
}

TEST_F(DataFixture, ManualBrushSaveKeepsTheListEntry)
{
    Document doc;
    BrushState brushes;
    WindowPlacementRecord placement;
    ASSERT_TRUE(loadApplicationData(dir.string(), ApplicationData{settings, placement, doc, brushes, sizes}));
    // Set after loading, since loading fills the settings from the config. With this flag the
    // changed size, before + 7, stays out of the list entry at exit.
    settings.OptFlag |= kOptManualBrushSave;
    const int before = brushes.list.entries[0].size;
    brushes.slots.working.size = static_cast<uint16_t>(before + 7);
    saveApplicationData(dir.string(), ApplicationData{settings, placement, doc, brushes, sizes}, BrushModePen);
    EXPECT_EQ(brushes.list.entries[0].size, before);
}

}  // namespace
