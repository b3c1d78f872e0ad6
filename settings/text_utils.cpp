/*
 * Splits paths, checks file names and cuts UTF-8 text by scanning bytes, without looking at the
 * file system except to locate the running executable. The path splitters share one separator
 * search and return new strings, so results don't depend on the caller's buffer. Quote stripping
 * and field copying rely on the same sequence-length table, which keeps both from splitting a
 * well-formed character.
 */
#include "settings/text_utils.h"

#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

std::size_t lastSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}

bool isContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Byte length of the UTF-8 sequence that starts with `lead` (1 for anything
// that is not a valid lead byte, so broken text still advances).
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and bytes above F4 would exceed U+10FFFF, so
    // neither counts as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

std::string programFolderPathOrThrow(std::string_view name)
{
    std::vector<char> buffer(4096);
    ssize_t n;
    for (;;) {
        n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink truncates silently and adds no terminator, so a completely filled buffer may
        // hold a partial path. Only a shorter result is accepted; otherwise the buffer doubles, up
        // to 1 MiB.
        if (static_cast<std::size_t>(n) < buffer.size()) break;
        if (buffer.size() >= (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    std::size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    std::string folder = exe.substr(0, slash);
    // An executable directly under the root leaves folder empty: the folder itself is then "/",
    // while a name still joins correctly as "/name".
    if (name.empty()) return folder.empty() ? std::string("/") : folder;
    folder += '/';
    folder.append(name.data(), name.size());
    return folder;
}

}  // namespace

const char kFileNameErrorText[] = "\\ / : , ; * ? \" < > |\nはファイル名に使用できません";
const char kFileNameErrorCaption[] = "ファイル名エラー";

std::string programFolderPath(std::string_view name)
{
    try {
        return programFolderPathOrThrow(name);
    } catch (...) {
        return std::string();  // out of memory: treated as not found
    }
}

std::string fileNameOfPath(std::string_view path)
{
    std::size_t sep = lastSeparator(path);
    if (sep == std::string_view::npos) return std::string(path);
    // With a trailing separator, sep + 1 equals the path's size, which substr accepts, giving an
    // empty name.
    return std::string(path.substr(sep + 1));
}

std::string folderOfPath(std::string_view path)
{
    std::size_t sep = lastSeparator(path);
    if (sep == std::string_view::npos) return std::string();
    return std::string(path.substr(0, sep));
}

std::string extensionOfPath(std::string_view path)
{
    std::size_t sep = lastSeparator(path);
    std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    // Searching only the file name keeps "a.b/c" without an extension; "x.tar.gz" gives "gz".
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return std::string();
    return std::string(name.substr(dot + 1));
}

std::string baseNameOfPath(std::string_view path)
{
    std::size_t sep = lastSeparator(path);
    std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string stripQuotes(std::string_view path)
{
    if (path.empty() || path.front() != '"') return std::string(path);
    // Count characters, not bytes, and drop the whole last character.
    std::size_t chars = 0;
    std::size_t lastStart = 0;
    for (std::size_t i = 0; i < path.size();) {
        lastStart = i;
        std::size_t len = sequenceLength(static_cast<unsigned char>(path[i]));
        std::size_t j = i + 1;
        while (j < path.size() && j < i + len && isContinuationByte(static_cast<unsigned char>(path[j]))) ++j;
        i = j;
        ++chars;
    }
    if (chars < 3) return std::string(path);
    // The closing character needn't be a quote. For a quote followed by "ab", lastStart is 2 and
    // "a" remains.
    return std::string(path.substr(1, lastStart - 1));
}

bool checkFileName(std::string_view name, WarningMessageFn showMessage)
{
    static const char forbidden[] = "\\/:,;*?\"<>|";
    for (char c : name) {
        // strchr also matches the terminator of forbidden, so a zero byte must be excluded first
        // or it would be refused.
        if (c != '\0' && std::strchr(forbidden, c)) {
            if (showMessage) showMessage(kFileNameErrorText, kFileNameErrorCaption);
            return false;
        }
    }
    return true;
}

std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) return text.size();
    std::size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the character that
    // the cut would split, at most three of them (longer runs are not one
    // character and are cut where they are).
    std::size_t back = 0;
    // Reading text[cut] is in range because the text is longer than maxBytes here. If that byte
    // isn't a continuation, the cut already lies on a boundary.
    while (cut > 0 && back < 3 && isContinuationByte(static_cast<unsigned char>(text[cut]))) {
        --cut;
        ++back;
    }
    if (back > 0) {
        unsigned char lead = static_cast<unsigned char>(text[cut]);
        std::size_t len = sequenceLength(lead);
        // For "a" plus a three-byte character and maxBytes 3, back reaches 2 and the lead's length
        // 3 exceeds it, so the cut stays at 1. A length of at most back means the character ended
        // before the limit and only stray bytes follow.
        if (len == 1 || len <= back)  // not a character that the cut splits
            cut = maxBytes;
    }
    return cut;
}

void copyToFieldUtf8(char* field, std::size_t fieldSize, std::string_view text)
{
    // A zero size must leave here, since fieldSize - 1 would wrap around.
    if (!field || fieldSize == 0) return;
    std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    std::size_t n = utf8CutLength(text, fieldSize - 1);
    std::memcpy(field, text.data(), n);
    // n is at most fieldSize - 1, so at least one zero is written, and no old bytes remain behind
    // shorter text.
    std::memset(field + n, 0, fieldSize - n);
}
