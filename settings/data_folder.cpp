/*
 * Picks the folder for the program's data and finds files shipped with it. dataFolderFor passes
 * the environment to chooseDataFolder, which decides from its arguments alone, then creates the
 * chosen folder and checks that it can be written. shippedFile works apart from this and only
 * looks for existing files.
 */
#include "settings/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char kFolderName[] = "linetta";

bool absolute(const char* path)
{
    // getenv gives null for an unset variable, so that is tested before the first character.
    return path && path[0] == '/';
}

}  // namespace

std::string chooseDataFolder(const std::string& programDir, bool programDirWritable,
                             const char* xdgConfigHome, const char* home)
{
    if (programDirWritable) return programDir;
    // A relative XDG_CONFIG_HOME is not a usable folder; the home folder's .config is used instead.
    if (absolute(xdgConfigHome)) return std::string(xdgConfigHome) + "/" + kFolderName;
    if (absolute(home)) return std::string(home) + "/.config/" + kFolderName;
    return std::string();
}

bool folderWritable(const std::string& dir)
{
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

std::string dataFolderFor(const std::string& programDir)
{
    const std::string chosen = chooseDataFolder(programDir, folderWritable(programDir),
                                                std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (chosen.empty() || chosen == programDir) return programDir;
    std::error_code ec;
    // A failure to create the folder lands in ec instead of being thrown; the write check that
    // follows decides whether the folder is used.
    std::filesystem::create_directories(chosen, ec);
    return folderWritable(chosen) ? chosen : programDir;
}

std::string shippedFile(const std::string& programDir, const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path dir = programDir.empty() ? fs::path(".") : fs::path(programDir);
    std::error_code ec;
    for (const fs::path& candidate : {dir / name, dir / ".." / "share" / kFolderName / name})
        if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
    return std::string();
}
