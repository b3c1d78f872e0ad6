// The folder a file dialog starts in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/dialog_folders.h"
#include "tests/support/temp_dir.h"

namespace {

// The first existing folder wins, in the order document, remembered, home. A document at
// /moved/a.lnt whose folder is gone falls through to the remembered one. A relative remembered
// folder is passed over, since its meaning would depend on the current directory. With nothing
// usable and a null home the result is an empty string.
TEST(DialogFolders, DocumentFolderThenRememberedThenHome)
{
    TempDir tmp;
    const std::string docs = tmp.path() + "/docs", last = tmp.path() + "/last", home = tmp.path() + "/home";
    for (const std::string& d : {docs, last, home}) std::filesystem::create_directories(d);
    struct Case {
        std::string document, remembered;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {docs + "/a.lnt", last, home.c_str(), docs},
        {"", last, home.c_str(), last},
        {"", "", home.c_str(), home},
        {tmp.path() + "/moved/a.lnt", last, home.c_str(), last},  // the document's folder is gone
        {"", tmp.path() + "/gone", home.c_str(), home},
        {"", "relative/folder", home.c_str(), home},
        {"", "", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogStartFolder(c.document, c.remembered, c.home), c.expected)
            << c.document << " | " << c.remembered;
}

}  // namespace
