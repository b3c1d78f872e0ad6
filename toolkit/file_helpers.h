#pragma once
// File-system helpers used by the windows: existence and directory tests, a file search by pattern,
// and opening a file of the program's folder with the desktop.

#include <string>
#include <vector>

bool fileExists(const char* pathUtf8);
bool isDirectoryPath(const char* pathUtf8);

// Lists the entries of a folder whose names match a pattern with * and ? (case-insensitive), sorted
// by name; first() starts a search, next() steps, close() ends it.
class FileSearch {
public:
    bool first(const std::string& folder, const std::string& pattern, std::string* name);
    bool next(std::string* name);
    void close();
    bool isDirectory() const;  // of the entry last returned

private:
    std::vector<std::pair<std::string, bool>> entries_;
    size_t index_ = 0;
};
bool wildcardMatch(const std::string& name, const std::string& pattern);

// The folder of the running executable (with no trailing separator).
std::string programFolder();
// Opens a file of the program folder with the desktop's default action; true when it started.
bool openProgramFile(const char* name);
