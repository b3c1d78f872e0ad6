// The folder of the settings and data files: the program's own for a build tree or a portable
// copy, else per user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/data_folder.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DataFolder, ProgramFolderWhenItKeepsTheFilesElsePerUser)
{
    struct Case {
        bool keeps;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {true, "/x/cfg", "/home/u", "/opt/linetta"},
        {false, "/x/cfg", "/home/u", "/x/cfg/linetta"},
        {false, nullptr, "/home/u", "/home/u/.config/linetta"},
        {false, "", "/home/u", "/home/u/.config/linetta"},
        {false, "relative/cfg", "/home/u", "/home/u/.config/linetta"},
        {false, nullptr, nullptr, ""},
        {false, nullptr, "not/absolute", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseDataFolder("/opt/linetta", c.keeps, c.xdg, c.home), c.expected)
            << c.keeps << " " << (c.xdg ? c.xdg : "(null)") << " " << (c.home ? c.home : "(null)");
}

// $XDG_CONFIG_HOME for one test, given back afterwards.
class ConfigHome {
public:
    explicit ConfigHome(const std::string& path)
    {
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) saved_ = v;
        had_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~ConfigHome()
    {
        if (had_)
            ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(DataFolder, OnlyABuildTreeOrAPortableFolderKeepsTheFilesBesideTheProgram)
{
    namespace fs = std::filesystem;
    TempDir tmp;
    const std::string config = tmp.path() + "/config";
    const ConfigHome home(config);
    struct Case {
        const char* bin;   // the program's folder, under the temporary folder
        const char* mark;  // a file made beside or above it; null for none
        bool keeps;
    };
    const Case cases[] = {
        {"installed/bin", nullptr, false},                      // cmake --install --prefix ~/.local
        {"unpacked", "unpacked/portable", true},                // marked portable
        {"copied", "copied/config.ini", true},                  // settings already there
        {"tree/build/app", "tree/build/CMakeCache.txt", true},  // run from the build tree
        {"tree/build/tools/linetta-cli", "tree/build/CMakeCache.txt", true},
        {"deep/a/b/c/bin", "deep/CMakeCache.txt", false},  // a cache far above is not its tree
        {"gone/bin", nullptr, false},                      // a folder that is not there
    };
    for (const Case& c : cases) {
        const std::string bin = tmp.path() + "/" + c.bin;
        if (std::string(c.bin) != "gone/bin") fs::create_directories(bin);
        if (c.mark) std::ofstream(tmp.path() + "/" + c.mark) << "";
        EXPECT_EQ(keepsOwnFiles(bin), c.keeps) << c.bin;
        EXPECT_EQ(dataFolderFor(bin), c.keeps ? bin : config + "/linetta") << c.bin;
    }
    EXPECT_TRUE(fs::is_directory(config + "/linetta"));
}

TEST(DataFolder, AFolderThatBecameUnwritableHandsTheFilesToTheConfigFolder)
{
    TempDir tmp;
    const std::string config = tmp.path() + "/config";
    const ConfigHome home(config);
    EXPECT_EQ(writableDataFolder(tmp.path()), tmp.path());
    // Here the folder is gone (permissions do not bind a test run as root).
    const std::string gone = tmp.path() + "/removed/bin";
    EXPECT_EQ(writableDataFolder(gone), config + "/linetta");
    EXPECT_TRUE(std::filesystem::is_directory(config + "/linetta"));
}

TEST(DataFolder, ShippedFilesBesideTheProgramOrInTheInstalledShareFolder)
{
    TempDir tmp;
    const std::string bin = tmp.path() + "/bin";
    const std::string share = tmp.path() + "/share/linetta";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(share);
    EXPECT_EQ(shippedFile(bin, "help.html"), "");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // lookup.
    std::ofstream(share + "/help.html") << "installed";
    // The expected path has no ".." in it: the share folder is reached through the parent of the
    // program folder.
    EXPECT_EQ(shippedFile(bin, "help.html"), share + "/help.html");
    std::ofstream(bin + "/help.html") << "beside";
    // With both copies present, the one beside the program wins.
    EXPECT_EQ(shippedFile(bin, "help.html"), bin + "/help.html");
    std::filesystem::create_directories(bin + "/folder.html");
    EXPECT_EQ(shippedFile(bin, "folder.html"), "");  // only files
}

}  // namespace
