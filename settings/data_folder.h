#pragma once
// Where config.ini, recent.ini, the brush, tip and size lists and the auto-save file live.
#include <string>

// The program's folder when it keeps the files (see keepsOwnFiles); otherwise, as for an installed
// copy, "<xdgConfigHome>/linetta" when xdgConfigHome is an absolute path, else
// "<home>/.config/linetta". Empty when neither is usable.
std::string chooseDataFolder(const std::string& programDir, bool programDirKeepsFiles,
                             const char* xdgConfigHome, const char* home);

// True when files can be created in dir (write and search permission, not a read-only mount).
bool folderWritable(const std::string& dir);

// Whether the program's folder holds the settings: a writable folder of a build tree (a CMake cache
// in it or up to two folders above) or one marked portable (a file "portable" or a config.ini in
// it). An installed copy never writes beside its executable.
bool keepsOwnFiles(const std::string& programDir);

// chooseDataFolder for this process (its environment), creating the per-user folder when that is
// the one chosen. Falls back to programDir when the per-user folder cannot be made, so that the
// program still reads its settings.
std::string dataFolderFor(const std::string& programDir);

// Where the files are written at exit: the folder they were read from while it is writable, else
// the per-user folder of this process's environment (created), else the folder itself (the write
// then fails without a word).
std::string writableDataFolder(const std::string& folder);

// A file shipped with the program: beside the executable (a build or an unpacked copy), else in
// the installed "<prefix>/share/linetta" next to "<prefix>/bin". Empty when neither exists.
std::string shippedFile(const std::string& programDir, const std::string& name);
