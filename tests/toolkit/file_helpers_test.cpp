// File search by pattern and the existence tests.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolkit/file_helpers.h"

namespace {

// Checks wildcardMatch against a table of names and patterns, then runs a FileSearch over a real
// temporary directory. first() starts a search, next() continues it until it returns false, and
// isDirectory() describes the entry returned last.
TEST(Wildcards, StarsQuestionMarksCaseAndExtensionlessNames)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // Letter case is ignored and "?" needs exactly one character. A final ".*" also accepts a name
    // without a dot, so "README" and "abc" match while "abcd" does not. "ab" fails "*b*b" because
    // that pattern needs two b's.
    const Case cases[] = {
        {"a.png", "*.png", true},   {"A.PNG", "*.png", true}, {"a.png.bak", "*.png", false},
        {"abc", "a?c", true},       {"ac", "a?c", false},     {"README", "*.*", true},
        {"x.y", "*.*", true},       {"abc", "abc.*", true},   {"abcd", "abc.*", false},
        {"abc.txt", "abc.*", true}, {"", "*", true},          {"ab", "*b*b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcardMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FileSearchTest, ListsMatchingEntriesSortedWithTheirKind)
{
    namespace fs = std::filesystem;
    // The process id keeps simultaneous runs apart in the shared temporary directory.
    fs::path dir = fs::temp_directory_path() / ("linetta_search_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub.d");
    for (const char* n : {"b.png", "a.PNG", "notes", "c.jpg"}) std::ofstream(dir / n) << "x";
    FileSearch s;
    std::string name;
    std::vector<std::string> names;
    std::vector<bool> dirs;
    for (bool ok = s.first(dir.string(), "*.*", &name); ok; ok = s.next(&name)) {
        names.push_back(name);
        dirs.push_back(s.isDirectory());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.PNG", "b.png", "c.jpg", "notes", "sub.d"}));
    EXPECT_EQ(dirs, (std::vector<bool>{false, false, false, false, true}));
    names.clear();
    // first() restarts the same object with a new pattern; no close() is needed in between.
    for (bool ok = s.first(dir.string(), "*.png", &name); ok; ok = s.next(&name)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.PNG", "b.png"}));
    s.close();
    EXPECT_FALSE(s.next(&name));
    EXPECT_FALSE(s.first((dir / "missing").string(), "*", &name));
    EXPECT_TRUE(fileExists((dir / "notes").string().c_str()));
    EXPECT_FALSE(fileExists((dir / "sub.d").string().c_str()));
    EXPECT_TRUE(isDirectoryPath((dir / "sub.d").string().c_str()));
    EXPECT_FALSE(fileExists(""));
    fs::remove_all(dir);
}

}  // namespace
