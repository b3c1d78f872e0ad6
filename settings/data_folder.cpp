/*
 * Picks the folder for the program's own files and finds the files shipped with it. dataFolderFor
 * keeps programDir if keepsOwnFiles accepts it and otherwise takes the per-user folder from the
 * environment; writableDataFolder turns to that same folder when the current one cannot be
 * written. Both hand back their argument if the per-user folder fails too.
 */
#include "settings/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char kFolderName[] = "linetta";
constexpr const char kPortableMark[] = "portable";
// A program in build/app or build/tools/linetta-cli: the cache is one or two folders above.
constexpr int kBuildTreeLevels = 2;

bool absolute(const char* path)
{
    // getenv gives null for an unset variable, so null counts as not absolute.
    return path && path[0] == '/';
}

}  // namespace

std::string chooseDataFolder(const std::string& programDir, bool programDirKeepsFiles,
                             const char* xdgConfigHome, const char* home)
{
    if (programDirKeepsFiles) return programDir;
    // A relative XDG_CONFIG_HOME is not a usable folder; the home folder's .config is used instead.
    if (absolute(xdgConfigHome)) return std::string(xdgConfigHome) + "/" + kFolderName;
    if (absolute(home)) return std::string(home) + "/.config/" + kFolderName;
    return std::string();
}

bool folderWritable(const std::string& dir)
{
    // An empty name stands for the current folder; access would fail on an empty path.
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

bool keepsOwnFiles(const std::string& programDir)
{
    namespace fs = std::filesystem;
    if (!folderWritable(programDir)) return false;
    std::error_code ec;
    // Made absolute so that parent_path can climb: the parent of a relative "app" is empty.
    const fs::path dir = fs::absolute(programDir.empty() ? fs::path(".") : fs::path(programDir), ec);
    if (ec) return false;
    if (fs::exists(dir / kPortableMark, ec) || fs::is_regular_file(dir / "config.ini", ec)) return true;
    fs::path up = dir;
    // Looks in dir itself and two parents: for /src/build/app that is /src/build/app, /src/build
    // and /src.
    for (int level = 0; level <= kBuildTreeLevels; ++level, up = up.parent_path())
        if (fs::is_regular_file(up / "CMakeCache.txt", ec)) return true;
    return false;
}

namespace {

// The per-user folder of this process's environment, created; empty when it cannot be written.
std::string userDataFolder()
{
    const std::string chosen =
        chooseDataFolder("", false, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (chosen.empty()) return chosen;
    std::error_code ec;
    std::filesystem::create_directories(chosen, ec);
    // This check decides the outcome, so the error code of create_directories can be ignored.
    return folderWritable(chosen) ? chosen : std::string();
}

}  // namespace

std::string dataFolderFor(const std::string& programDir)
{
    if (keepsOwnFiles(programDir)) return programDir;
    const std::string user = userDataFolder();
    return user.empty() ? programDir : user;
}

std::string writableDataFolder(const std::string& folder)
{
    if (folderWritable(folder)) return folder;
    const std::string user = userDataFolder();
    return user.empty() ? folder : user;
}

std::string shippedFile(const std::string& programDir, const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path dir = programDir.empty() ? fs::path(".") : fs::path(programDir);
    std::error_code ec;
    // The order matters: a copy beside the executable wins over the installed one.
    for (const fs::path& candidate : {dir / name, dir / ".." / "share" / kFolderName / name})
        if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
    return std::string();
}
