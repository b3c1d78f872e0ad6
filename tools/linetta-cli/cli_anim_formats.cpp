// anim: the frame layers as APNG, animated WebP, MP4 or WebM, the format from OUT's extension.
#include <cstdio>
#include <string>

#include "anim/anim_output.h"
#include "core/document.h"
#include "media/anim_export.h"
#include "settings/app_settings.h"
#include "tools/linetta-cli/cli_common.h"

namespace {

// The ranges printed here are typed by hand and come again as the bounds in runAnim and
// parseRange, so a changed limit has to be edited in both places.
const char kAnimHelp[] =
    "Usage: linetta-cli anim IN OUT [--fps N] [--scale P] [--range A-B] [--quality Q] [--loop N]\n"
    "                       [--ink RRGGBB] [--paper RRGGBB] [--transparent]\n"
    "\n"
    "Writes the frame layers of IN, each drawn over the background layer below it, as an animation\n"
    "whose format follows OUT's extension: .png or .apng (APNG), .webp (animated WebP, lossless\n"
    "unless --quality is given), .mp4 (H.264) or .webm (VP9).\n"
    "\n"
    "  --fps N        frames per second 1..60 (default 10)\n"
    "  --scale P      output size in percent of the canvas, 1..100 (default 100)\n"
    "  --range A-B    frames A to B, counted from 1 at the bottom frame layer (default all);\n"
    "                 A- runs to the last frame\n"
    "  --quality Q    WebP: lossy with quality 0..100; MP4: rate factor 0..51 (default 18);\n"
    "                 WebM: rate factor 0..63 (default 24); smaller factors look better\n"
    "  --loop N       APNG and WebP: play N times, 0 = for ever (default 0)\n"
    "  --ink RRGGBB   line colour (default 000000)\n"
    "  --paper RRGGBB background colour (default FFFFFF)\n"
    "  --transparent  APNG and WebP: the line colour over nothing, the density as alpha\n";

// "A-B", "A-" or "A" (the one frame A).
bool parseRange(const std::string& text, int& first, int& last)
{
    // The text is cut at its first dash: "3-7" gives 3 and 7, "5" gives 5 and 5, and "4-" gives 4
    // and 0. "-5" is refused, because nothing stands before its dash and parseInt rejects an empty
    // string.
    const size_t dash = text.find('-');
    long long a = 0, b = 0;
    if (dash == std::string::npos) {
        if (!parseInt(text, 1, 100000, a)) return false;
        first = last = int(a);
        return true;
    }
    if (!parseInt(text.substr(0, dash), 1, 100000, a)) return false;
    // The end is parsed with A as its lower bound, so "7-3" fails while "4-4" passes as a single
    // frame.
    const std::string rest = text.substr(dash + 1);
    if (rest.empty()) {
        // 0 stands for an end left open. It cannot be mistaken for a typed number, since those
        // start at 1.
        b = 0;
    } else if (!parseInt(rest, a, 100000, b)) {
        return false;
    }
    // The results are stored only once both halves have passed, so a refused text leaves the
    // caller's values as they were. The limit of 100000 keeps both casts to int lossless.
    first = int(a);
    last = int(b);
    return true;
}

// Gives the clause that runAnim puts after "cannot write OUT: ". It is asked only about a status
// other than Done, and a status without a case of its own gets the general wording.
std::string statusText(AnimStatus s)
{
    switch (s) {
        case AnimStatus::NoFrames:
            return "the document has no frame layer in the range";
        case AnimStatus::OutOfMemory:
            return "not enough memory for the output";
        case AnimStatus::CannotCreate:
            return "the file cannot be created";
        case AnimStatus::WriteFailed:
            return "writing the file failed";
        case AnimStatus::EncoderFailed:
            return "the encoder is missing or refused the frames";
        default:
            return "the output was stopped";
    }
}

}  // namespace

// Checks every argument before the input is opened, so a usage error costs no reading and writes
// no output. argv has to start at the first word after the subcommand name, because Args::parse
// reads from index 0.
int runAnim(int argc, char** argv)
{
    Args args;
    std::string error;
    if (!args.parse("anim", argc, argv, {"--transparent"},
                    {"--fps", "--scale", "--range", "--quality", "--loop", "--ink", "--paper"}, error))
        return usageError("anim", error);
    // Help is answered before the positional count is checked, so --help works without IN and OUT.
    // An unknown option next to it is still refused, as parsing comes first.
    if (args.help()) {
        std::fputs(kAnimHelp, stdout);
        return kExitOk;
    }
    if (args.positional().size() != 2) return usageError("anim", "expected IN and OUT");
    const std::string& out = args.positional()[1];
    AppSettings defaults;
    AnimOutputSettings s;
    // The format has to be known before --quality and --transparent are looked at, since both
    // depend on it.
    if (!animFormatFromPath(out, s.format))
        return usageError("anim", "OUT must end in .png, .apng, .webp, .mp4 or .webm");
    const bool video = s.format == AnimFormat::Mp4 || s.format == AnimFormat::WebM;
    // The program's defaults go in first because intOption and parseColour leave their target
    // alone unless a valid value was given.
    s.fps = defaults.GIF_fps;
    s.scale = defaults.GIF_scale;
    s.ink = defaults.GIF_color;
    s.paper = defaults.GIF_bkcol;
    if (!intOption(args, "--fps", 1, 60, s.fps, error)) return usageError("anim", error);
    if (!intOption(args, "--scale", 1, 100, s.scale, error)) return usageError("anim", error);
    if (!intOption(args, "--loop", 0, 65535, s.plays, error)) return usageError("anim", error);
    if (args.has("--range") && !parseRange(args.value("--range"), s.firstFrame, s.lastFrame))
        return usageError("anim", "--range takes A-B with 1 <= A <= B, or A-");
    // One option fills different fields by format: "--quality 30" sets crf to 30 for MP4 and WebM,
    // but for WebP it sets quality to 30 and turns lossless off. Even "--quality 100" therefore
    // makes a lossy WebP.
    if (args.has("--quality")) {
        if (s.format == AnimFormat::Apng) return usageError("anim", "--quality does not apply to APNG");
        if (video) {
            if (!intOption(args, "--quality", 0, animMaxCrf(s.format), s.crf, error))
                return usageError("anim", error);
        } else {
            if (!intOption(args, "--quality", 0, 100, s.quality, error)) return usageError("anim", error);
            s.lossless = false;
        }
    }
    if (args.has("--ink") && !parseColour(args.value("--ink"), s.ink))
        return usageError("anim", "--ink takes RRGGBB");
    if (args.has("--paper") && !parseColour(args.value("--paper"), s.paper))
        return usageError("anim", "--paper takes RRGGBB");
    if (args.has("--transparent")) {
        if (video)
            return usageError("anim", "--transparent applies to APNG and WebP only (video has no alpha)");
        s.transparent = true;
    }
    Document doc;
    bool damaged = false;
    if (!openDocumentOrReport(args.positional()[0], doc, damaged)) return kExitFailure;
    const AnimStatus status = writeAnimationFile(out, doc, s, {});
    if (status != AnimStatus::Done) {
        reportError("cannot write " + out + ": " + statusText(status));
        return kExitFailure;
    }
    // An animation made from a damaged input still counts as written, but the exit status is 3
    // instead of 0 so that scripts can tell.
    return doneStatus(damaged);
}
