// Starts and exits of the whole program, each in a process of its own (the window objects exist
// once a process): the test runs this executable again with the filter of the child below.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/window.h"
#include "settings/ini_file.h"

namespace fs = std::filesystem;

namespace {

constexpr char kChildDirVariable[] = "LINETTA_TEST_PROGRAM_DIR";

// One start and one exit through the menu, in the folder the parent test names.
TEST(StartupChild, StartAndExit)
{
    const char* dir = std::getenv(kChildDirVariable);
    if (!dir) GTEST_SKIP() << "runs as the child of the restart tests";
    StartupOptions options;
    options.programDir = dir;
    ASSERT_TRUE(initialiseApplication("", options));
    processMessagesFor(50);
    mainWindow().executeCommand(cmdExit);
    EXPECT_EQ(runMessageLoop(), 0);
}

struct Rectangle {
    long left, top, right, bottom;
};

Rectangle startAndExit(const fs::path& dir)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The child starts in its folder: earlier starts in this process may have left the working
    // folder in one that is gone.
    const std::string cmd = "cd '" + dir.string() + "' && " + std::string(kChildDirVariable) + "='" +
                            dir.string() + "' '" + self +
                            "' --gtest_filter=StartupChild.StartAndExit >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    IniFile ini;
    EXPECT_TRUE(ini.load((dir / "config.ini").string()));
    ini.selectSection("Window");
    auto get = [&](const char* key) { return long(ini.getNumber(key, -1)); };
    return Rectangle{get("MainWinLeft"), get("MainWinTop"), get("MainWinRight"), get("MainWinBottom")};
}

TEST(StartupRestart, TheMainWindowKeepsItsOuterRectangleOverThreeStarts)
{
    const fs::path dir = fs::temp_directory_path() / ("linetta_restart_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "config.ini") << "[Env]\r\nOptFlag=0\r\n";  // no question at exit

    // The first start places the default outer size, 700 x 550.
    const Rectangle first = startAndExit(dir);
    EXPECT_EQ(first.right - first.left, 700);
    EXPECT_EQ(first.bottom - first.top, 550);
    for (int run = 2; run <= 3; ++run) {
        const Rectangle again = startAndExit(dir);
        EXPECT_EQ(again.left, first.left) << run;
        EXPECT_EQ(again.top, first.top) << run;
        EXPECT_EQ(again.right, first.right) << run;
        EXPECT_EQ(again.bottom, first.bottom) << run;
    }
    fs::remove_all(dir);
}

}  // namespace
