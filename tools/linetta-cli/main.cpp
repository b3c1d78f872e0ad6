// linetta-cli: the command-line companion of Linetta for batch work and scripting.
#include <cstdio>
#include <cstring>
#include <string>

#include "linetta_version.h"
#include "tools/linetta-cli/cli_common.h"

namespace {

// Printed whole by three paths in main: no command, a help request and an unknown command. Scripts
// can depend on the exit statuses listed here, so the text and the kExit values have to change
// together.
const char kUsage[] =
    "Usage: linetta-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  info FILE [--json]            size, layers and their settings\n"
    "  convert IN OUT [options]      open IN as Linetta does and save OUT by its extension\n"
    "  gif IN OUT [options]          animated GIF of the frame layers\n"
    "  anim IN OUT [options]         APNG, WebP, MP4 or WebM of the frame layers, by OUT's extension\n"
    "  frames IN DIR [options]       the layers as numbered picture files\n"
    "  draw IN OUT --strokes FILE    replay strokes, fills and shapes, then save OUT\n"
    "  thumbnail IN OUT SIZE         PNG preview of the composite, longer side SIZE\n"
    "\n"
    "'linetta-cli COMMAND --help' describes a command.\n"
    "\n"
    "Exit status: 0 done; 1 the work could not be done; 2 wrong arguments; 3 done, but the input file\n"
    "was damaged and only what could be read of it was used (the layers concerned are named).\n";

}  // namespace

int main(int argc, char** argv)
{
    // A missing command is an error, so the text goes to stderr; a help request prints the same
    // text to stdout and succeeds.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    std::string cmd = argv[1];
    if (cmd == "--version") {
        std::fputs("linetta-cli " LINETTA_VERSION "\n", stdout);
        return kExitOk;
    }
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    // Drops the program name and the command. "linetta-cli thumbnail a.lnt b.png 256" has argc 5,
    // so n is 3 and rest[0] is "a.lnt".
    int n = argc - 2;
    char** rest = argv + 2;
    if (cmd == "info") return runInfo(n, rest);
    if (cmd == "convert") return runConvert(n, rest);
    if (cmd == "gif") return runGif(n, rest);
    if (cmd == "anim") return runAnim(n, rest);
    if (cmd == "frames") return runFrames(n, rest);
    if (cmd == "draw") return runDraw(n, rest);
    if (cmd == "thumbnail") return runThumbnail(n, rest);
    // Names match exactly, case included, so "Info" ends up here.
    std::fprintf(stderr, "linetta-cli: unknown command '%s'\n\n%s", cmd.c_str(), kUsage);
    return kExitUsage;
}
