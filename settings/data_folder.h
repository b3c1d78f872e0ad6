#pragma once
// Where config.ini, recent.ini, the brush, tip and size lists and the auto-save file live.
#include <string>

// The program's folder while the program may write there (a copy the user unpacked or built);
// otherwise, as for an installed copy, "<xdgConfigHome>/linetta" when xdgConfigHome is an absolute
// path, else "<home>/.config/linetta". Empty when neither is usable.
std::string chooseDataFolder(const std::string& programDir, bool programDirWritable,
                             const char* xdgConfigHome, const char* home);

// True when files can be created in dir (write and search permission, not a read-only mount).
bool folderWritable(const std::string& dir);

// chooseDataFolder for this process (its environment), creating the per-user folder when that is
// the one chosen. Falls back to programDir when the per-user folder cannot be made, so that the
// program still reads its settings.
std::string dataFolderFor(const std::string& programDir);

// A file shipped with the program: beside the executable (a build or an unpacked copy), else in
// the installed "<prefix>/share/linetta" next to "<prefix>/bin". Empty when neither exists.
std::string shippedFile(const std::string& programDir, const std::string& name);
