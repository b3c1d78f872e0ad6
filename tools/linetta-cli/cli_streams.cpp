/*
 * Moves data between the standard streams and named scratch files. On the way in, the bytes go to
 * a raw file first, the kind is read from that file's content, and a rename then adds the
 * extension. On the way out, prepare() has to come first to settle the path, the caller writes and
 * closes that file, and finish() copies it out. ScratchFolder's destructor deletes everything, so
 * the paths last only as long as that object.
 */
#include "tools/linetta-cli/cli_streams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "formats/content_kind.h"
#include "formats/picture_loader.h"

namespace {

constexpr size_t kCopyBuffer = size_t(1) << 20;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Copies the whole stream; false on a read or write error.
bool copyStream(FILE* from, FILE* to)
{
    std::unique_ptr<char[]> buffer(new char[kCopyBuffer]);
    for (;;) {
        const size_t n = std::fread(buffer.get(), 1, kCopyBuffer, from);
        if (n > 0 && std::fwrite(buffer.get(), 1, n, to) != n) return false;
        // fread comes up short only at the end of the stream or on an error, so a short block ends
        // the loop and ferror tells the two apart.
        if (n < kCopyBuffer) return !std::ferror(from);
    }
}

std::string normalFormat(std::string ext)
{
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    return ext == "jpeg" ? "jpg" : ext;
}

}  // namespace

ScratchFolder::~ScratchFolder()
{
    for (const std::string& f : made_) std::remove(f.c_str());
    // rmdir takes only an empty folder, so the files have to go first.
    if (!dir_.empty()) ::rmdir(dir_.c_str());
}

std::string ScratchFolder::file(const std::string& name)
{
    if (dir_.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/linetta-cli-XXXXXX";
        // mkdtemp replaces the X's in place. dir_ is set only on success, so a later call tries
        // again after a failure.
        if (!::mkdtemp(pattern.data())) return std::string();
        dir_ = pattern;
    }
    made_.push_back(dir_ + "/" + name);
    return made_.back();
}

bool standardInputAsFile(ScratchFolder& scratch, std::string& path, std::string& why)
{
    const std::string raw = scratch.file("stdin");
    File out(raw.empty() ? nullptr : std::fopen(raw.c_str(), "wb"), std::fclose);
    if (!out) {
        why = "no temporary file for standard input can be made";
        return false;
    }
    const bool copied = copyStream(stdin, out.get());
    // The close comes first in the test so that it runs even after a failed copy; it also reports
    // buffered writes that fail late.
    if (std::fclose(out.release()) != 0 || !copied) {
        why = "standard input could not be read";
        return false;
    }
    const std::string ext = contentKindOfFile(raw);
    if (ext.empty()) {
        why = "standard input holds no document or picture Linetta opens";
        return false;
    }
    path = scratch.file("stdin." + ext);
    if (path.empty() || std::rename(raw.c_str(), path.c_str()) != 0) {
        std::remove(raw.c_str());
        why = "no temporary file for standard input can be made";
        return false;
    }
    return true;
}

bool OutputTarget::prepare(const std::string& out, const std::string& format, std::string& why)
{
    toStdout_ = out == "-";
    // ".JPEG" becomes ".jpeg", then "jpeg", then "jpg".
    format_ = normalFormat(format.empty() ? (toStdout_ ? std::string() : fileExtensionLower(out)) : format);
    if (toStdout_ && format_.empty()) {
        why = "writing to standard output needs --format EXT";
        return false;
    }
    name_ = toStdout_ ? "standard output" : out;
    path_ = toStdout_ ? scratch_.file("stdout." + format_) : out;
    if (path_.empty()) {
        why = "no temporary file for standard output can be made";
        return false;
    }
    return true;
}

bool OutputTarget::finish()
{
    if (!toStdout_) return true;
    File in(std::fopen(path_.c_str(), "rb"), std::fclose);
    // The flush brings out write errors that would otherwise stay in stdout's buffer.
    return in && copyStream(in.get(), stdout) && std::fflush(stdout) == 0;
}
