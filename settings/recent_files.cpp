/*
 * Keeps the recent-files list in an INI file, with no copy held between calls. Adding a path loads
 * the ten entries, reorders them in memory and saves all ten again. Reading one entry also loads
 * the whole list.
 */
#include "settings/recent_files.h"

#include "settings/ini_file.h"
#include "settings/text_utils.h"

int RecentFileList::visibleCount() const
{
    // Entries behind a gap are not counted: with slots 0, 1 and 3 filled the result is 2.
    int n = 0;
    while (n < kRecentFileCount && !entries[n].empty()) ++n;
    return n;
}

std::string recentFilesPath()
{
    return programFolderPath("recent.ini");
}

RecentFileList loadRecentFiles(const std::string& iniPath)
{
    RecentFileList list;
    try {
        IniFile ini;
        // The result can be ignored because a failed load leaves no lines, so each lookup below
        // gives the empty default.
        ini.load(iniPath);
        ini.selectSection("File");
        for (int i = 0; i < kRecentFileCount; ++i) list.entries[i] = ini.getText(std::to_string(i), "");
    } catch (...) {
        // Out of memory: the file counts as unreadable.
        list = RecentFileList();
    }
    return list;
}

bool saveRecentFiles(const std::string& iniPath, const RecentFileList& list)
{
    IniWriter out;
    out.section("File");
    for (int i = 0; i < kRecentFileCount; ++i) out.text(std::to_string(i), list.entries[i]);
    return out.writeTo(iniPath);
}

bool addToRecentList(RecentFileList& list, std::string_view path)
{
    if (path.empty() || path.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    try {
        // The edit works on a copy, so a failed allocation leaves the caller's list whole.
        RecentFileList next = list;
        int found = -1;
        for (int i = 0; i < kRecentFileCount; ++i) {
            if (next.entries[i] == path) found = i;
        }
        // Closes the gap left by the earlier occurrence. In the last slot no closing is needed,
        // since the shift below overwrites it. Adding b to a, b, c gives a, c here and b, a, c at
        // the end.
        if (found >= 0 && found < kRecentFileCount - 1) {
            for (int i = found; i < kRecentFileCount - 1; ++i) next.entries[i] = next.entries[i + 1];
        }
        // Runs from the end so that each entry is moved on before its slot is overwritten.
        for (int i = kRecentFileCount - 1; i > 0; --i) next.entries[i] = std::move(next.entries[i - 1]);
        next.entries[0].assign(path.data(), path.size());
        // Swapping strings allocates nothing, so the update cannot stop halfway.
        for (int i = 0; i < kRecentFileCount; ++i) list.entries[i].swap(next.entries[i]);
    } catch (...) {
        return false;  // out of memory: the list stays as it was
    }
    return true;
}

bool addRecentFile(const std::string& iniPath, std::string_view path)
{
    RecentFileList list = loadRecentFiles(iniPath);
    // A rejected path returns before the save, leaving the file untouched.
    if (!addToRecentList(list, path)) return false;
    return saveRecentFiles(iniPath, list);
}

bool addRecentFile(std::string_view path)
{
    std::string ini = recentFilesPath();
    if (ini.empty()) return false;
    return addRecentFile(ini, path);
}

std::string recentFileEntry(const std::string& iniPath, int index)
{
    if (index < 0 || index >= kRecentFileCount) return std::string();
    // The loaded list is a temporary, so its string can be moved out instead of copied.
    return std::move(loadRecentFiles(iniPath).entries[index]);
}
