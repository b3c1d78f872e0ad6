// convert: open as the program opens, save as the program saves.
#include <cstdio>

#include "core/compose.h"
#include "core/document.h"
#include "core/image32.h"
#include "formats/format_registry.h"
#include "formats/png_export.h"
#include "tools/linetta-cli/cli_common.h"

namespace {

const char kHelp[] =
    "Usage: linetta-cli convert IN OUT [--quality N] [--png-level N] [--no-preview] [--alpha-png]\n"
    "\n"
    "Opens IN exactly as Linetta opens a file (lnt, tnr, psd, or any picture as one layer) and saves\n"
    "OUT exactly as Linetta saves by the extension: lnt, tnr, psd, bmp, png or jpg.\n"
    "\n"
    "  --quality N     JPEG quality 1..100 (default 85)\n"
    "  --png-level N   PNG compression 0..9 (default 6)\n"
    "  --no-preview    write no preview picture into an lnt file\n"
    "  --alpha-png     write OUT as a transparent PNG of the visible layers instead\n";

}  // namespace

// All options are checked before IN is opened. After that, --alpha-png picks one of two ways to
// write OUT, and both end in doneStatus, so a damaged input gives kExitDamaged even when the
// writing succeeded.
int runConvert(int argc, char** argv)
{
    Args args;
    std::string error;
    if (!args.parse("convert", argc, argv, {"--no-preview", "--alpha-png"}, {"--quality", "--png-level"},
                    error))
        return usageError("convert", error);
    if (args.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (args.positional().size() != 2) return usageError("convert", "expected IN and OUT");
    SaveSettings settings = defaultSaveSettings();
    if (!intOption(args, "--quality", 1, 100, settings.jpegQuality, error))
        return usageError("convert", error);
    if (!intOption(args, "--png-level", 0, 9, settings.pngComp, error)) return usageError("convert", error);
    // The OR adds only bit 0, which leaves out the preview, and keeps the other default flags.
    if (args.has("--no-preview")) settings.saveFlag |= 1;
    Document doc;
    bool damaged = false;
    if (!openDocumentOrReport(args.positional()[0], doc, damaged)) return kExitFailure;
    const std::string& out = args.positional()[1];
    // This branch does not go through saveDocumentOrReport, so the extension of OUT decides
    // nothing here and the settings gathered above are not used.
    if (args.has("--alpha-png")) {
        Image32 image;
        // The || stops at a failed flatten, so the PNG writer runs only with a finished image.
        // Both failures share one message.
        if (!flattenWithAlpha(doc, image, {}) || !writeTransparentCompositePng(out, image)) {
            reportError("", "cannot write the transparent PNG " + out);
            return kExitFailure;
        }
        return doneStatus(damaged);
    }
    return saveDocumentOrReport(out, doc, settings) ? doneStatus(damaged) : kExitFailure;
}
