// gif and frames: the two animation outputs with the settings' defaults.
#include <sys/stat.h>

#include <cstdio>

#include "anim/anim_frames.h"
#include "anim/gif_output.h"
#include "anim/sequence_output.h"
#include "core/document.h"
#include "settings/app_settings.h"
#include "settings/text_utils.h"
#include "tools/linetta-cli/cli_common.h"
#include "tools/linetta-cli/cli_streams.h"

namespace {

// Implements the gif and frames commands, each turning one document into animation output. Both
// follow the same path: parse the arguments, answer a help request, load the settings' defaults
// into an output record, let options override them, check the destination, and only then open the
// document and call the writer. Wrong usage is thus reported before a document is read. A document
// that opens but is flagged damaged is still written, and the flag goes into the exit status
// through doneStatus.
const char kGifHelp[] =
    "Usage: linetta-cli gif IN OUT [--fps N] [--scale P] [--colours N] [--ink RRGGBB] [--paper RRGGBB]\n"
    "\n"
    "Writes every frame layer of IN, drawn over the background layer below it, as one frame of an\n"
    "endlessly looping animated GIF. Layer colours, opacities and visibility play no part.\n"
    "\n"
    "  --fps N        frames per second 1..60 (default 10)\n"
    "  --scale P      output size in percent of the canvas, 1..100 (default 100)\n"
    "  --colours N    256, 128, 64, 32, 16, 8, 4 or 2 (default 256)\n"
    "  --ink RRGGBB   line colour (default 000000)\n"
    "  --paper RRGGBB background colour (default FFFFFF)\n";

const char kFramesHelp[] =
    "Usage: linetta-cli frames IN DIR [--prefix S] [--first N] [--digits N]\n"
    "                         [--format bmp8|png8|png32] [--type all|composed|frames|backgrounds] [--scale "
    "P]\n"
    "\n"
    "Writes layers of IN as numbered pictures DIR/<prefix><number>.<ext>, bottom layer first, each\n"
    "showing the layer's density in its line colour. Existing files are replaced.\n"
    "\n"
    "  --prefix S     file name prefix (default empty); none of \\ / : , ; * ? \" < > |\n"
    "  --first N      number of the first file, 0..10000000 (default 0)\n"
    "  --digits N     zero-padded digits 0..8, 0 = as many as needed (default 0)\n"
    "  --format F     bmp8 (default), png8 or png32 (density as transparency)\n"
    "  --type T       all layers (default), frames composed over their backgrounds, frames only,\n"
    "                 or backgrounds only\n"
    "  --scale P      output size in percent of the canvas, 1..100 (default 100)\n";

// False for a plain file and also whenever stat fails, for instance on a missing path. Symbolic
// links are followed, so a link to a folder counts as one.
bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Writes one file through an OutputTarget: prepare checks the destination, the writer uses its
// path, and finish completes it.
int runGif(int argc, char** argv)
{
    Args args;
    std::string error;
    // Both spellings of the colours option are accepted. A new option has to be added to this list
    // as well as read below.
    if (!args.parse("gif", argc, argv, {}, {"--fps", "--scale", "--colours", "--colors", "--ink", "--paper"},
                    error))
        return usageError("gif", error);
    // Tested before the positional count, so asking for help works without IN and OUT.
    if (args.help()) {
        std::fputs(kGifHelp, stdout);
        return kExitOk;
    }
    if (args.positional().size() != 2) return usageError("gif", "expected IN and OUT");
    AppSettings defaults;
    GifOutputSettings s;
    // Defaults go in first; each option below then replaces only its own field.
    s.fps = defaults.GIF_fps;
    s.scale = defaults.GIF_scale;
    s.shift = defaults.GIF_shift;
    s.ink = defaults.GIF_color;
    s.paper = defaults.GIF_bkcol;
    if (!intOption(args, "--fps", 1, 60, s.fps, error)) return usageError("gif", error);
    if (!intOption(args, "--scale", 1, 100, s.scale, error)) return usageError("gif", error);
    // The value of --colours wins when both spellings are given; --colors is merely its fallback.
    std::string colours = args.value("--colours", args.value("--colors"));
    if (!colours.empty()) {
        // The writer takes a shift rather than a count: 256 >> k runs through 256, 128, ... 2 for
        // k = 0..7, so "64" gives shift 2. The comparison is on text, so "064" or "100" matches
        // nothing, shift stays -1 and the option is refused.
        int shift = -1;
        for (int k = 0; k < 8; ++k)
            if (colours == std::to_string(256 >> k)) shift = k;
        if (shift < 0) return usageError("gif", "--colours takes 256, 128, 64, 32, 16, 8, 4 or 2");
        s.shift = shift;
    }
    if (args.has("--ink") && !parseColour(args.value("--ink"), s.ink))
        return usageError("gif", "--ink takes RRGGBB");
    if (args.has("--paper") && !parseColour(args.value("--paper"), s.paper))
        return usageError("gif", "--paper takes RRGGBB");
    OutputTarget out;
    // Done before the document is opened, so an unusable destination is reported without loading
    // anything.
    if (!out.prepare(args.positional()[1], "gif", error)) return usageError("gif", error);
    Document doc;
    bool damaged = false;
    if (!openDocumentOrReport(args.positional()[0], doc, damaged)) return kExitFailure;
    // Each GIF frame comes from a frame layer, so without one there would be no animation to
    // write.
    if (!hasFrameLayer(doc)) {
        reportError("the document has no frame layer; nothing written");
        return kExitFailure;
    }
    // The order counts: finish runs only if the writer succeeded, and a failure of either gives
    // the same message.
    if (!writeAnimatedGif(out.path(), doc, s, {}) || !out.finish()) {
        reportError("cannot write the animated GIF " + out.name());
        return kExitFailure;
    }
    return doneStatus(damaged);
}

// Writes many files into an existing folder, so it uses no OutputTarget and has to report partial
// success. Unlike runGif it does not demand a frame layer, since other layer types can be written
// too.
int runFrames(int argc, char** argv)
{
    Args args;
    std::string error;
    if (!args.parse("frames", argc, argv, {},
                    {"--prefix", "--first", "--digits", "--format", "--type", "--scale"}, error))
        return usageError("frames", error);
    if (args.help()) {
        std::fputs(kFramesHelp, stdout);
        return kExitOk;
    }
    if (args.positional().size() != 2) return usageError("frames", "expected IN and DIR");
    AppSettings defaults;
    SequenceOutputSettings s;
    s.dir = args.positional()[1];
    s.prefix = args.value("--prefix", defaults.Succ_FileName);
    s.firstNumber = defaults.Succ_TopNo;
    s.digits = defaults.Succ_Dig;
    s.format = defaults.Succ_Format;
    s.type = defaults.Succ_Type;
    s.scale = defaults.Succ_Scale;
    // Has no option of its own; this value always comes from the settings.
    s.imageBkCol = defaults.ImageBkCol;
    if (!intOption(args, "--first", 0, 10000000, s.firstNumber, error)) return usageError("frames", error);
    if (!intOption(args, "--digits", 0, 8, s.digits, error)) return usageError("frames", error);
    if (!intOption(args, "--scale", 1, 100, s.scale, error)) return usageError("frames", error);
    if (args.has("--format")) {
        // Names are matched exactly, including case; an unknown one ends the command instead of
        // falling back to the default.
        const std::string f = args.value("--format");
        if (f == "bmp8")
            s.format = SequenceBmp8;
        else if (f == "png8")
            s.format = SequencePng8;
        else if (f == "png32")
            s.format = SequencePng32;
        else
            return usageError("frames", "--format takes bmp8, png8 or png32");
    }
    if (args.has("--type")) {
        const std::string t = args.value("--type");
        if (t == "all")
            s.type = SequenceAllLayers;
        else if (t == "composed")
            s.type = SequenceComposed;
        else if (t == "frames")
            s.type = SequenceFramesOnly;
        else if (t == "backgrounds")
            s.type = SequenceBackgroundsOnly;
        else
            return usageError("frames", "--type takes all, composed, frames or backgrounds");
    }
    // Checked whether the prefix came from the option or from the settings, because it becomes
    // part of every file name.
    if (!checkFileName(s.prefix)) {
        reportError("the prefix contains a character that file names cannot have");
        return kExitUsage;
    }
    // The folder is never created here; a mistyped name ends the command before any picture is
    // written.
    if (s.dir.empty() || !isFolder(s.dir)) {
        reportError("the folder does not exist: " + s.dir);
        return kExitFailure;
    }
    Document doc;
    bool damaged = false;
    if (!openDocumentOrReport(args.positional()[0], doc, damaged)) return kExitFailure;
    SequenceOutputResult r;
    // A false return ends the whole run, while trouble with single files is counted in r.failed
    // and handled below.
    if (!writeLayerSequence(doc, s, {}, &r)) {
        reportError("not enough memory for the output");
        return kExitFailure;
    }
    // Printed before the failures are looked at, so the user learns how many files were written
    // even when others failed: 10 written and 2 failed prints 10, then reports the 2 and returns
    // kExitFailure.
    std::printf("%d files written\n", r.written);
    if (r.failed > 0) {
        reportError(std::to_string(r.failed) + " files could not be written into " + s.dir);
        return kExitFailure;
    }
    return doneStatus(damaged);
}
