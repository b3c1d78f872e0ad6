#include "tools/linetta-cli/cli_common.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/document.h"
#include "formats/document_io.h"
#include "formats/jpeg_encoder.h"
#include "formats/picture_loader.h"
#include "formats/psd_document.h"
#include "settings/app_settings.h"

void reportError(const std::string& japanese, const std::string& english)
{
    if (!japanese.empty()) std::fprintf(stderr, "linetta-cli: %s\n", japanese.c_str());
    std::fprintf(stderr, "linetta-cli: %s\n", english.c_str());
}

int usageError(const std::string& subcommand, const std::string& message)
{
    std::fprintf(stderr, "linetta-cli %s: %s\n", subcommand.c_str(), message.c_str());
    std::fprintf(stderr, "Try 'linetta-cli %s --help'.\n", subcommand.c_str());
    return kExitUsage;
}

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
        if (onlyPositional || a.size() < 2 || a[0] != '-' || a == "-") {
            positional_.push_back(a);
            continue;
        }
        if (a == "--") {
            onlyPositional = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            help_ = true;
            continue;
        }
        std::string name = a, val;
        size_t eq = a.find('=');
        bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            name = a.substr(0, eq);
            val = a.substr(eq + 1);
        }
        if (contains(flags, name) && !inlineValue) {
            options_.emplace_back(name, "");
        } else if (contains(valued, name)) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    error = "option " + name + " needs a value";
                    return false;
                }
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

std::string Args::value(const std::string& option, const std::string& fallback) const
{
    std::string v = fallback;
    for (const auto& o : options_)
        if (o.first == option) v = o.second;  // the last one wins
    return v;
}

bool parseInt(const std::string& text, long long lo, long long hi, long long& out)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool intOption(const Args& args, const std::string& option, long long lo, long long hi, long long& out,
               std::string& error)
{
    if (!args.has(option)) return true;
    if (parseInt(args.value(option), lo, hi, out)) return true;
    error = option + " takes " + std::to_string(lo) + ".." + std::to_string(hi);
    return false;
}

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

bool openDocumentOrReport(const std::string& path, Document& doc)
{
    registerFormats();
    OpenResult r = openDocumentFile(path, doc);
    if (r.status == OpenStatus::Ok) return true;
    std::string english;
    switch (r.status) {
        case OpenStatus::TooLarge:
            english = "the picture is larger than 9000 x 9000";
            break;
        case OpenStatus::PsdNotRgb8:
            english = "the PSD file is not 8-bit RGB";
            break;
        case OpenStatus::PsdFormatError:
            english = "the PSD file is damaged or not a PSD file";
            break;
        case OpenStatus::PsdSizeOutOfRange:
            english = "the PSD picture is smaller than 10 or larger than 9000 pixels";
            break;
        case OpenStatus::MemoryShort:
            english = "not enough memory for the document the file describes";
            break;
        default:
            english = "cannot read the file";
            break;
    }
    reportError(openStatusMessage(r.status), english + ": " + path);
    return false;
}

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

bool saveDocumentOrReport(const std::string& path, const Document& doc, const SaveSettings& settings)
{
    registerFormats();
    if (runSaveJob(path, doc, settings, nullptr)) return true;
    // Name the real cause: an unknown extension, or a known one whose file could not be written.
    const std::string ext = fileExtensionLower(path);
    const bool known =
        ext == "lnt" || ext == "tnr" || ext == "psd" || ext == "bmp" || ext == "png" || ext == "jpg";
    reportError(kSaveFailedMessage,
                "cannot save " + path +
                    (known ? " (the file could not be written: check the folder exists and is writable)"
                           : " (the extension decides the format: lnt, tnr, psd, bmp, png or jpg)"));
    return false;
}
