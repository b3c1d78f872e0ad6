// convert: open as the program opens, save as the program saves.
#include <cstdio>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "formats/format_registry.h"
#include "formats/png_export.h"
#include "tools/linetta-cli/cli_common.h"
#include "tools/linetta-cli/cli_streams.h"

namespace {

// The limits and defaults are plain text here. The limits are enforced by the intOption calls in
// runConvert, and the defaults in force come from defaultSaveSettings.
const char kHelp[] =
    "Usage: linetta-cli convert IN OUT [--format EXT] [--quality N] [--png-level N] [--no-preview]\n"
    "                           [--alpha-png]\n"
    "\n"
    "Opens IN exactly as Linetta opens a file (lnt, tnr, psd, or any picture as one layer) and saves\n"
    "OUT exactly as Linetta saves by the extension: lnt, tnr, psd, bmp, png or jpg (jpeg).\n"
    "IN '-' reads standard input (the format told by the content); OUT '-' writes standard output.\n"
    "\n"
    "  --format EXT    the format of OUT, in place of its extension (needed for OUT '-')\n"
    "  --quality N     JPEG quality 1..100 (default 85)\n"
    "  --png-level N   PNG compression 0..9 (default 6)\n"
    "  --no-preview    write no preview picture into an lnt file\n"
    "  --alpha-png     write OUT as a transparent PNG of the visible layers instead\n";

}  // namespace

// Checks the options and the output name before the input is opened, so a wrong argument is
// refused without reading anything.
int runConvert(int argc, char** argv)
{
    Args args;
    std::string error;
    if (!args.parse("convert", argc, argv, {"--no-preview", "--alpha-png"},
                    {"--quality", "--png-level", "--format"}, error))
        return usageError("convert", error);
    if (args.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (args.positional().size() != 2) return usageError("convert", "expected IN and OUT");
    // Loaded first, since each option below replaces just its own field when it is given.
    SaveSettings settings = defaultSaveSettings();
    if (!intOption(args, "--quality", 1, 100, settings.jpegQuality, error))
        return usageError("convert", error);
    if (!intOption(args, "--png-level", 0, 9, settings.pngComp, error)) return usageError("convert", error);
    // Sets the lowest bit and leaves the other default save flags as they are.
    if (args.has("--no-preview")) settings.saveFlag |= 1;
    OutputTarget out;
    const bool alphaPng = args.has("--alpha-png");
    // With --alpha-png the format is fixed to png, whatever --format or OUT's extension says.
    if (!out.prepare(args.positional()[1], alphaPng ? "png" : args.value("--format"), error))
        return usageError("convert", error);
    Document doc;
    bool damaged = false;
    if (!openDocumentOrReport(args.positional()[0], doc, damaged)) return kExitFailure;
    // This path goes round saveDocumentOrReport, so it has to call finish() itself. The chain
    // stops at its first failure, so finish() is reached only after the picture was flattened and
    // written.
    if (alphaPng) {
        Image32 image;
        if (!flattenWithAlpha(doc, image, {}) || !writeTransparentCompositePng(out.path(), image) ||
            !out.finish()) {
            reportError("cannot write the transparent PNG " + out.name());
            return kExitFailure;
        }
        return doneStatus(damaged);
    }
    return saveDocumentOrReport(out, doc, settings) ? doneStatus(damaged) : kExitFailure;
}
