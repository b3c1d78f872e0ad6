/*
 * Turns command-line words into checked values, and wraps opening and saving so that a failure
 * ends as one message on stderr and a plain false. A subcommand first fills Args, then reads
 * numbers and colours through the parse helpers, which write their result only on success, so
 * defaults can be stored beforehand. Documents then pass through openDocumentOrReport and
 * saveDocumentOrReport, which both register the extra formats themselves, so callers need no
 * set-up call. A damaged but readable input counts as opened and is passed on through a separate
 * flag.
 */
#include "tools/linetta-cli/cli_common.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/document.h"
#include "core/text_codec.h"
#include "formats/document_io.h"
#include "formats/jpeg_encoder.h"
#include "formats/picture_loader.h"
#include "formats/psd_document.h"
#include "settings/app_settings.h"
#include "tools/linetta-cli/cli_streams.h"

// The message is passed as an argument and not as the format string, so a '%' in a file name is
// printed as it stands.
void reportError(const std::string& message)
{
    std::fprintf(stderr, "linetta-cli: %s\n", message.c_str());
}

// Returns the exit status as well, so a caller can print and leave in one return statement.
int usageError(const std::string& subcommand, const std::string& message)
{
    std::fprintf(stderr, "linetta-cli %s: %s\n", subcommand.c_str(), message.c_str());
    std::fprintf(stderr, "Try 'linetta-cli %s --help'.\n", subcommand.c_str());
    return kExitUsage;
}

// Sorts the words in one pass into positionals and name/value pairs, and stops at the first bad
// option with error set. Whether a value makes sense is left to the caller.
bool Args::parse(const std::string& subcommand, int argc, char** argv, const std::vector<std::string>& flags,
                 const std::vector<std::string>& valued, std::string& error)
{
    auto contains = [](const std::vector<std::string>& v, const std::string& s) {
        for (const std::string& x : v)
            if (x == s) return true;
        return false;
    };
    bool onlyPositional = false;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // A lone "-" counts as positional because it names standard input or output. Any other
        // word with a leading dash is taken as an option until "--" has been seen.
        if (onlyPositional || a.size() < 2 || a[0] != '-' || a == "-") {
            positional_.push_back(a);
            continue;
        }
        // Everything after "--" is positional, which lets a file name such as "-x.png" through.
        if (a == "--") {
            onlyPositional = true;
            continue;
        }
        // Help is only noted here, and the remaining words are still checked.
        if (a == "--help" || a == "-h") {
            help_ = true;
            continue;
        }
        std::string name = a, val;
        // Only the first '=' splits, so a value may itself contain one: "--strokes=a=b.txt" gives
        // the value "a=b.txt".
        size_t eq = a.find('=');
        bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            name = a.substr(0, eq);
            val = a.substr(eq + 1);
        }
        // A flag written with a value, such as "--transparent=1", does not match here and ends as
        // an unknown option.
        if (contains(flags, name) && !inlineValue) {
            options_.emplace_back(name, "");
        } else if (contains(valued, name)) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    error = "option " + name + " needs a value";
                    return false;
                }
                // The next word is taken whatever it looks like, so a value may begin with a dash.
                // Advancing i keeps it from being read again as an option.
                val = argv[++i];
            }
            options_.emplace_back(name, val);
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    (void)subcommand;
    return true;
}

bool Args::has(const std::string& option) const
{
    for (const auto& o : options_)
        if (o.first == option) return true;
    return false;
}

// With the default fallback, an option given as "--format=" and an absent one both return an empty
// string; has() tells them apart.
std::string Args::value(const std::string& option, const std::string& fallback) const
{
    std::string v = fallback;
    for (const auto& o : options_)
        if (o.first == option) v = o.second;  // the last one wins
    return v;
}

// The whole text must be used up, so "12x" and "12 " fail, while strtoll itself accepts leading
// spaces and a plus sign. out is untouched on failure.
bool parseInt(const std::string& text, long long lo, long long hi, long long& out)
{
    if (text.empty()) return false;
    // strtoll reports overflow only through errno and never resets it, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// An absent option is a success that keeps the default already in out. For "--fps 0" with bounds 1
// and 60 the error reads "--fps takes 1..60".
bool intOption(const Args& args, const std::string& option, long long lo, long long hi, long long& out,
               std::string& error)
{
    if (!args.has(option)) return true;
    if (parseInt(args.value(option), lo, hi, out)) return true;
    error = option + " takes " + std::to_string(lo) + ".." + std::to_string(hi);
    return false;
}

// Each digit shifts the value up by four bits, so "#FF8000" becomes 0xFF8000 and the top byte
// stays 0. Exactly six digits are needed after the optional '#'; the short form "#F80" is refused.
bool parseColour(const std::string& text, uint32_t& out)
{
    std::string t = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (t.size() != 6) return false;
    uint32_t v = 0;
    for (char c : t) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return false;
        v = v << 4 | uint32_t(d);
    }
    out = v;
    return true;
}

// The mask limits the text to six digits, which with the terminator fit the buffer; leading zeros
// are kept, so 0x80 gives "000080".
std::string colourHex(uint32_t colour)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", unsigned(colour & 0xffffff));
    return buf;
}

void registerFormats()
{
    static bool done = false;
    if (done) return;
    registerPsdFormat();
    registerJpegEncoder();
    done = true;
}

namespace {

// Why a picture decoder refused a file, or empty.
std::string pictureErrorText(PictureError e)
{
    switch (e) {
        case PictureError::NotRecognised:
            return "the file is not the kind of picture its name says";
        case PictureError::BadHeader:
            return "the picture's header is damaged or contradicts itself";
        case PictureError::UnknownMethod:
            return "the picture uses a compression, filter or interlace method that does not exist";
        case PictureError::MissingPalette:
            return "the indexed picture has no palette";
        case PictureError::Damaged:
            return "the picture's compressed data is damaged";
        case PictureError::MemoryShort:
            return "not enough memory for the picture";
        // These two return an empty string, which makes openFailureText fall back to its wording
        // by open status.
        case PictureError::TooLarge:
        case PictureError::None:
            break;
    }
    return std::string();
}

// The picture decoder's reason is used only for ReadFailed. Without one, control falls into the
// switch, whose default gives the bare "cannot read the file".
std::string openFailureText(const OpenResult& r)
{
    if (r.status == OpenStatus::ReadFailed) {
        const std::string why = pictureErrorText(r.pictureError);
        if (!why.empty()) return "cannot read the file (" + why + ")";
    }
    switch (r.status) {
        case OpenStatus::TooLarge:
            return "the picture is larger than " + std::to_string(Document::MaxSize) + " x " +
                   std::to_string(Document::MaxSize);
        case OpenStatus::PsdNotRgb8:
            return "the PSD file is neither 8-bit RGB nor 8-bit greyscale";
        case OpenStatus::PsdFormatError:
            return "the PSD file is damaged or not a PSD file";
        case OpenStatus::PsdSizeOutOfRange:
            return "the PSD picture is smaller than 1 or larger than " + std::to_string(Document::MaxSize) +
                   " pixels";
        case OpenStatus::MemoryShort:
            return "not enough memory for the document the file describes";
        default:
            return "cannot read the file";
    }
}

// "the file is damaged ..." with the incomplete layers by their place from the top and name.
std::string damageText(const OpenResult& r, const Document& doc, const std::string& path)
{
    std::string text = "the file is damaged, opened what could be read: " + path;
    std::string layers;
    // An index for which the document has no layer is skipped. The name is measured with strnlen
    // because it may fill all its LayerNameSize bytes without a terminator.
    for (int index : r.incompleteLayers) {
        const Layer* layer = doc.layerAt(index);
        if (!layer) continue;
        layers += (layers.empty() ? "" : ", ") + std::to_string(index) + " \"" +
                  cp932ToUtf8(std::string_view(layer->name, strnlen(layer->name, LayerNameSize))) + "\"";
    }
    if (!layers.empty()) text += "\nincomplete layers (counted from the top): " + layers;
    if (r.missingLayers > 0) text += "\nlayers missing from the file: " + std::to_string(r.missingLayers);
    return text;
}

}  // namespace

// Returns true for a damaged document too, after its report has been printed, so callers must
// carry damaged on to doneStatus.
bool openDocumentOrReport(const std::string& path, Document& doc, bool& damaged)
{
    registerFormats();
    damaged = false;
    // Declared ahead of the opening so that it lives until the function returns, as the input
    // taken from standard input is read through a file.
    ScratchFolder scratch;
    std::string file = path, why;
    const bool fromStdin = path == "-";
    if (fromStdin && !standardInputAsFile(scratch, file, why)) {
        reportError(why);
        return false;
    }
    // Messages name the source the user gave, not the file that stands in for standard input.
    const std::string name = fromStdin ? std::string("standard input") : path;
    OpenResult r = openDocumentFile(file, doc);
    damaged = r.status == OpenStatus::Damaged;
    if (damaged) reportError(damageText(r, doc, name));
    if (r.status == OpenStatus::Ok || damaged) return true;
    reportError(openFailureText(r) + ": " + name);
    return false;
}

// The format is left unset here; saveDocumentOrReport takes it from the output target.
SaveSettings defaultSaveSettings()
{
    AppSettings defaults;
    SaveSettings s;
    s.pngComp = defaults.PNGComp;
    s.jpegQuality = defaults.JPEGQua;
    s.saveFlag = uint16_t(defaults.SaveFlag);
    s.imageBkCol = defaults.ImageBkCol;
    return s;
}

// settings is a copy, so filling in the format does not change the caller's.
bool saveDocumentOrReport(OutputTarget& out, const Document& doc, SaveSettings settings)
{
    registerFormats();
    settings.format = out.format();
    const char* why = nullptr;
    // Each case that breaks sets why, which is joined to the message below and must not be null
    // there. A new SaveStatus therefore needs its own case.
    switch (runSaveJob(out.path(), doc, settings, nullptr)) {
        case SaveStatus::Ok:
            // A finished save is not yet success: finish() still has to deliver the bytes when the
            // target is standard output, and its failure is reported like any other.
            if (out.finish()) return true;
            why = "standard output could not be written";
            break;
        case SaveStatus::UnknownFormat:
            why = "the extension or --format decides the format: lnt, tnr, psd, bmp, png or jpg (jpeg)";
            break;
        case SaveStatus::CannotCreate:
            why = "the file could not be created: check the folder exists and is writable";
            break;
        case SaveStatus::ReadOnlyFile:
            why = "the file is read-only";
            break;
        case SaveStatus::ThumbnailTooSmall:
            why = "a tnr file needs a thumbnail, and the picture is too narrow for one";
            break;
        case SaveStatus::WriteFailed:
            why = "the file could not be written: not enough memory or disk space";
            break;
    }
    reportError("cannot save " + out.name() + " (" + why + ")");
    return false;
}
