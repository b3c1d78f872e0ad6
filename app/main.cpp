/*
 * Answers --version and --help on standard output; otherwise it joins the arguments into one path
 * and hands that to runApplication.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "linetta_version.h"

namespace {

const char kUsage[] =
    "Usage: linetta [FILE]\n"
    "\n"
    "Draws line art, illustrations and frame-by-frame animation. The whole command line is the path\n"
    "of one document or picture (.lnt, .tnr, .psd, .png, .bmp, .jpg, .gif), opened at start-up.\n"
    "\n"
    "  --version   print the version and exit\n"
    "  --help      print this text and exit\n"
    "\n"
    "Batch work without a window: linetta-cli --help.\n";

}  // namespace

int main(int argc, char** argv)
{
    // An option counts only as the sole argument; beside another one it becomes part of the path.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("linetta " LINETTA_VERSION "\n", stdout);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The whole command line is one document path.
    std::string commandLine;
    // Joining restores an unquoted path with single spaces: my and art.png become "my art.png". No
    // arguments give an empty string.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    runApplication(commandLine);
    return 0;
}
