#include "settings/recent_files.h"

#include "settings/ini_file.h"
#include "settings/text_utils.h"

int RecentFileList::visibleCount() const
{
    int n = 0;
    while (n < kRecentFileCount && !entries[n].empty())
        ++n;
    return n;
}

std::string recentFilesPath()
{
    return programFolderPath("recent.ini");
}

RecentFileList loadRecentFiles(const std::string& iniPath)
{
    RecentFileList list;
    IniFile ini;
    ini.load(iniPath);
    ini.selectSection("File");
    for (int i = 0; i < kRecentFileCount; ++i)
        list.entries[i] = ini.getText(std::to_string(i), "");
    return list;
}

bool saveRecentFiles(const std::string& iniPath, const RecentFileList& list)
{
    IniWriter out;
    out.section("File");
    for (int i = 0; i < kRecentFileCount; ++i)
        out.text(std::to_string(i), list.entries[i]);
    return out.writeTo(iniPath);
}

bool addToRecentList(RecentFileList& list, std::string_view path)
{
    if (path.empty() || path.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    std::string added(path);
    int found = -1;
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (list.entries[i] == added)
            found = i;
    }
    if (found >= 0 && found < kRecentFileCount - 1) {
        for (int i = found; i < kRecentFileCount - 1; ++i)
            list.entries[i] = list.entries[i + 1];
    }
    for (int i = kRecentFileCount - 1; i > 0; --i)
        list.entries[i] = std::move(list.entries[i - 1]);
    list.entries[0] = std::move(added);
    return true;
}

bool addRecentFile(const std::string& iniPath, std::string_view path)
{
    RecentFileList list = loadRecentFiles(iniPath);
    if (!addToRecentList(list, path))
        return false;
    return saveRecentFiles(iniPath, list);
}

bool addRecentFile(std::string_view path)
{
    std::string ini = recentFilesPath();
    if (ini.empty())
        return false;
    return addRecentFile(ini, path);
}

std::string recentFileEntry(const std::string& iniPath, int index)
{
    if (index < 0 || index >= kRecentFileCount)
        return std::string();
    return loadRecentFiles(iniPath).entries[index];
}
