#pragma once

#include <string>
#include <string_view>

// The ten files most recently opened or saved, most recent first. The list
// lives only in recent.ini (section [File], keys "0".."9"): every change
// reads the file, edits the list and writes the file back at once.

constexpr int kRecentFileCount = 10;

struct RecentFileList {
    std::string entries[kRecentFileCount];

    // Entries shown in the menu: those before the first empty one.
    int visibleCount() const;
};

// Path of recent.ini in the program's folder.
std::string recentFilesPath();

// Reads the list; a missing or unreadable file gives ten empty entries.
RecentFileList loadRecentFiles(const std::string& iniPath);
// Writes "[File]" and all ten entries (empty ones too). On failure the old
// file stays as it was.
bool saveRecentFiles(const std::string& iniPath, const RecentFileList& list);

// Puts `path` at the top: its last earlier occurrence is removed, the others
// move down by one and the oldest drops out. Paths compare exactly, as the
// file system does. An empty path, or one holding a line break (it could not
// be stored in the file), leaves the list unchanged and gives false; so does
// a lack of memory.
bool addToRecentList(RecentFileList& list, std::string_view path);

// Reads the file, adds the path and writes the file. Nothing changes when the
// file cannot be written.
bool addRecentFile(const std::string& iniPath, std::string_view path);
bool addRecentFile(std::string_view path);

// Entry i (0..9) of the file, or empty.
std::string recentFileEntry(const std::string& iniPath, int index);
