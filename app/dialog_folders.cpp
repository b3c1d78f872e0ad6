/*
 * Checks the candidate folders in turn and returns the first that is an absolute path to an
 * existing directory, or an empty string when none is.
 */
#include "app/dialog_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

bool isFolder(const std::filesystem::path& p)
{
    // With an error code, is_directory returns false instead of throwing when the path cannot be
    // examined.
    std::error_code ec;
    return !p.empty() && p.is_absolute() && std::filesystem::is_directory(p, ec);
}

}  // namespace

std::string dialogStartFolder(const std::string& documentPath, const std::string& remembered,
                              const char* home)
{
    namespace fs = std::filesystem;
    if (!documentPath.empty()) {
        const fs::path folder = fs::path(documentPath).parent_path();
        if (isFolder(folder)) return folder.string();
    }
    if (isFolder(remembered)) return remembered;
    // getenv gives null when HOME is unset, and no path can be built from null.
    if (home && isFolder(home)) return home;
    return std::string();
}

std::string dialogStartFolder(const std::string& documentPath, const std::string& remembered)
{
    return dialogStartFolder(documentPath, remembered, std::getenv("HOME"));
}
