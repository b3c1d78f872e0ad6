// The folder of the settings and data files: the program's own while writable, else per user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/data_folder.h"
#include "tests/support/temp_dir.h"

namespace {

// Covers the pure choice, with the environment passed in as arguments. A writable program folder
// wins whatever the variables say; otherwise XDG_CONFIG_HOME counts if it is an absolute path,
// then HOME. An empty result means that no usable folder is known.
TEST(DataFolder, ProgramFolderWhileWritableElsePerUser)
{
    struct Case {
        bool writable;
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
    // A null variable is printed as "(null)" because streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(chooseDataFolder("/opt/linetta", c.writable, c.xdg, c.home), c.expected)
            << c.writable << " " << (c.xdg ? c.xdg : "(null)") << " " << (c.home ? c.home : "(null)");
}

TEST(DataFolder, UnwritableProgramFolderUsesAndCreatesTheConfigFolder)
{
    TempDir tmp;
    const std::string writable = tmp.path();
    EXPECT_TRUE(folderWritable(writable));
    EXPECT_EQ(dataFolderFor(writable), writable);

    // A folder that cannot be written (here: one that does not exist) sends the files to
    // $XDG_CONFIG_HOME/linetta, which is created.
    const std::string gone = writable + "/missing/bin";
    const std::string config = writable + "/config";
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the text getenv returned. Afterwards the old
    // pointer is only compared with null.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_FALSE(folderWritable(gone));
    EXPECT_EQ(dataFolderFor(gone), config + "/linetta");
    // The config folder did not exist either, so the missing parent has to be created too.
    EXPECT_TRUE(std::filesystem::is_directory(config + "/linetta"));
    // The environment belongs to the whole process, so later tests would otherwise see the
    // temporary folder. A variable that was unset is removed again, not left empty.
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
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
