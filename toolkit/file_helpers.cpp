// File-system helpers on std::filesystem.

#include "toolkit/file_helpers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/system.h"

namespace fs = std::filesystem;

// Answers questions about files and folders, lists a folder by pattern and opens files that lie
// beside the executable. The std::filesystem queries take an error_code, so a missing or
// unreadable path gives false or an empty list instead of an exception. A FileSearch reads the
// whole folder in first(), and next() and isDirectory() then work on that stored list through a
// shared index.
bool fileExists(const char* pathUtf8)
{
    if (!pathUtf8 || !*pathUtf8) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::path(pathUtf8), ec);
}

bool isDirectoryPath(const char* pathUtf8)
{
    if (!pathUtf8 || !*pathUtf8) return false;
    std::error_code ec;
    return fs::is_directory(fs::path(pathUtf8), ec);
}

namespace {
bool matchPattern(const std::string& name, const std::string& pattern)
{
    // Iterative match with backtracking over the last star.
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    auto eq = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || eq(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // On a mismatch the last star takes one more character and matching resumes after it.
            // For "aab" against "*ab", the second a fails against b, so the star takes the first a
            // and "ab" then matches.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
}  // namespace

bool wildcardMatch(const std::string& name, const std::string& pattern)
{
    if (matchPattern(name, pattern)) return true;
    // As in the classic file search, a trailing ".*" also matches a name without an extension ("*.*" is
    // every file).
    return pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
           matchPattern(name + ".", pattern);
}

bool FileSearch::first(const std::string& folder, const std::string& pattern, std::string* name)
{
    entries_.clear();
    index_ = 0;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec), end;
    // An error while stepping ends the loop, and the names found so far are kept.
    for (; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (wildcardMatch(n, pattern)) {
            std::error_code e2;
            entries_.emplace_back(n, it->is_directory(e2));
        }
    }
    // The order is by byte value, so "B" comes before "a" although matching ignores case.
    std::sort(entries_.begin(), entries_.end());
    return next(name);
}

bool FileSearch::next(std::string* name)
{
    // index_ stands one past the entry last returned, which is why isDirectory looks at index_ -
    // 1. A failed call leaves it there, so isDirectory still describes the last entry.
    if (index_ >= entries_.size()) return false;
    if (name) *name = entries_[index_].first;
    ++index_;
    return true;
}

void FileSearch::close()
{
    entries_.clear();
    index_ = 0;
}

bool FileSearch::isDirectory() const
{
    return index_ > 0 && index_ <= entries_.size() && entries_[index_ - 1].second;
}

std::string programFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current directory stands in for the program's folder.
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

bool openProgramFile(const char* name)
{
    if (!name) return false;
    std::string p = (fs::path(programFolder()) / fs::path(name)).string();
    return shellOpen(p.c_str());
}
