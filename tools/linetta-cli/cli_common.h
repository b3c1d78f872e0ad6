#pragma once
// Shared pieces of the command-line tool: argument parsing, messages and opening/saving documents
// exactly as the program does.
#include <cstdint>
#include <string>
#include <vector>

class Document;
class OutputTarget;
struct SaveSettings;

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the work could not be done (file unreadable, save failed, ...)
constexpr int kExitUsage = 2;    // wrong arguments
constexpr int kExitDamaged = 3;  // done, but the input was damaged: only what could be read was used

// Writes "linetta-cli: <message>" and a line end to stderr: every refusal once, in English.
void reportError(const std::string& message);
// Usage error: the message, then a hint to --help.
int usageError(const std::string& subcommand, const std::string& message);

// Arguments of one subcommand: positional values and --options with values.
class Args {
public:
    // flags: options without a value; valued: options that take one.
    bool parse(const std::string& subcommand, int argc, char** argv, const std::vector<std::string>& flags,
               const std::vector<std::string>& valued, std::string& error);
    const std::vector<std::string>& positional() const { return positional_; }
    bool has(const std::string& option) const;
    // The value of an option, or fallback when absent.
    std::string value(const std::string& option, const std::string& fallback = {}) const;
    bool help() const { return help_; }

private:
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> options_;
    bool help_ = false;
};

// Whole decimal integers within [lo, hi]; false otherwise.
bool parseInt(const std::string& text, long long lo, long long hi, long long& out);
// An optional whole-number option within [lo, hi]: out is kept when the option is absent and set when
// its value is in range; otherwise false with error "OPTION takes LO..HI".
bool intOption(const Args& args, const std::string& option, long long lo, long long hi, long long& out,
               std::string& error);
template <typename T>
bool intOption(const Args& args, const std::string& option, long long lo, long long hi, T& out,
               std::string& error)
{
    long long v = out;
    if (!intOption(args, option, lo, hi, v, error)) return false;
    out = T(v);
    return true;
}
// RRGGBB (optionally with a leading '#') to 0x00RRGGBB.
bool parseColour(const std::string& text, uint32_t& out);
std::string colourHex(uint32_t colour);

// Registers the PSD and JPEG modules with the open/save dispatch (once).
void registerFormats();
// Opens a document as the program opens a file ("-": standard input, its format told by its
// content); says why on failure. A damaged file that opened with what could be read sets damaged
// and says which layers are incomplete.
bool openDocumentOrReport(const std::string& path, Document& doc, bool& damaged);
// The status of a command that did its work: kExitDamaged when its input was damaged.
inline int doneStatus(bool damaged)
{
    return damaged ? kExitDamaged : kExitOk;
}
// Saves in the target's format as the program saves, then hands a standard-output target its
// bytes; says why on failure.
bool saveDocumentOrReport(OutputTarget& out, const Document& doc, SaveSettings settings);
// The save settings from the program's defaults.
SaveSettings defaultSaveSettings();

int runInfo(int argc, char** argv);
int runConvert(int argc, char** argv);
int runGif(int argc, char** argv);
int runAnim(int argc, char** argv);
int runFrames(int argc, char** argv);
int runDraw(int argc, char** argv);
int runThumbnail(int argc, char** argv);
