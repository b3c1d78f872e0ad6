#include "core/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

long long gFaultBytesLeft = -1;
std::atomic<bool> gUnnamedAllowed{true};
constexpr std::size_t kSuffixDigits = 12;

// Writes everything or fails; honours the test fault.
bool writeAllAt(int fd, const unsigned char* data, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        std::size_t chunk = size;
        if (gFaultBytesLeft >= 0) {
            if (gFaultBytesLeft == 0) {
                errno = ENOSPC;
                return false;
            }
            if (static_cast<unsigned long long>(gFaultBytesLeft) < chunk)
                chunk = static_cast<std::size_t>(gFaultBytesLeft);
        }
        ssize_t n = ::pwrite(fd, data, chunk, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        if (gFaultBytesLeft >= 0) gFaultBytesLeft -= n;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::string folderForTemp(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Links followed at most, as the kernel does before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

// When the target is a symbolic link, the file it points to is the one to
// replace; renaming over the link itself would turn it into a plain file. A
// link to a file that does not exist yet (a dangling link) names the file to
// create. Empty for a loop of links (or one too long to follow).
std::string resolveTarget(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n <= 0) return current;
        link.resize(std::size_t(n));
        if (link[0] != '/') {
            const std::size_t slash = current.find_last_of('/');
            if (slash != std::string::npos) link = current.substr(0, slash + 1) + link;
        }
        current = std::move(link);
    }
    return std::string();
}

// Tries names `prefix` + 12 hex digits until `attempt` stops failing with EEXIST.
// attempt(name) returns 0 on success or an errno value; the name used is left in `name`.
template <typename Attempt>
bool withUniqueName(const std::string& prefix, std::string& name, Attempt attempt)
{
    static std::atomic<unsigned long long> counter{0};
    for (int tries = 0; tries < 100; ++tries) {
        struct timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        unsigned long long v =
            static_cast<unsigned long long>(ts.tv_nsec) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%0*llx", int(kSuffixDigits), v & 0xFFFFFFFFFFFFull);
        name = prefix + suffix;
        int error = attempt(name);
        if (error == 0) return true;
        if (error != EEXIST) return false;
    }
    return false;
}

// The process id of a temporary name ".<target>.tmp<pid>-<12 hex digits>",
// or 0 when the name is not one.
pid_t temporaryOwner(const char* name)
{
    if (name[0] != '.') return 0;
    const char* tmp = nullptr;
    for (const char* at = std::strstr(name + 1, ".tmp"); at; at = std::strstr(at + 1, ".tmp")) tmp = at;
    if (!tmp || tmp == name + 1) return 0;
    const char* digits = tmp + 4;
    std::size_t pidLength = std::strspn(digits, "0123456789");
    if (pidLength == 0 || pidLength > 9 || digits[pidLength] != '-') return 0;
    const char* suffix = digits + pidLength + 1;
    if (std::strlen(suffix) != kSuffixDigits || std::strspn(suffix, "0123456789abcdef") != kSuffixDigits)
        return 0;
    return static_cast<pid_t>(std::atol(digits));
}

// Removes the temporaries of every target in `folder` whose process no longer
// runs (a save killed where unnamed files do not exist). A process that still
// runs, or that this one may not signal, keeps its file.
void removeStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = temporaryOwner(entry->d_name);
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The start of this process's temporary names for a target's prefix.
std::string processPrefix(const std::string& prefix)
{
    return prefix + std::to_string(::getpid()) + "-";
}

}  // namespace

void setUnnamedTemporariesForTesting(bool allowed)
{
    gUnnamedAllowed = allowed;
}

void setAtomicWriteFaultForTesting(long long bytesBeforeFailure)
{
    gFaultBytesLeft = bytesBeforeFailure < 0 ? -1 : bytesBeforeFailure;
}

AtomicFileWriter::~AtomicFileWriter()
{
    abort();
}

bool AtomicFileWriter::open(const std::string& path)
{
    abort();
    if (path.empty()) return false;
    try {
        return openTemporary(path);
    } catch (...) {
        abort();  // out of memory while building the names
        return false;
    }
}

bool AtomicFileWriter::openTemporary(const std::string& path)
{
    target_ = resolveTarget(path);
    if (target_.empty()) return false;

    std::string folder = folderForTemp(target_);
    std::size_t slash = target_.find_last_of('/');
    std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (base.empty()) return false;
    const std::string namePrefix = "." + base + ".tmp";
    prefix_ = folder + (folder == "/" ? "" : "/") + namePrefix;

    // A replacement keeps the old file's permission bits; a new file gets
    // 0666 reduced by the umask, which the kernel applies at creation. (The
    // umask is never read by setting it: that would briefly change it for
    // files that other threads create meanwhile.)
    bool keepMode = false;
    mode_t mode = 0666;
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return false;
        // A file that could not be opened for writing is not replaced behind
        // its back (a read-only config.ini keeps the settings it holds).
        if ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) return false;
        keepMode = true;
        mode = st.st_mode & 07777;
    }
    removeStaleTemporaries(folder);
    const mode_t createMode = keepMode ? 0600 : 0666;
    int fd = -1;
    std::string name;
    if (gUnnamedAllowed) fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
    if (fd < 0) {
        bool made = withUniqueName(processPrefix(prefix_), name, [&](const std::string& candidate) {
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
            return fd >= 0 ? 0 : errno;
        });
        if (!made) return false;
    }
    if (keepMode) ::fchmod(fd, mode);

    buffer_ = new (std::nothrow) unsigned char[kBufferSize];
    if (!buffer_) {
        ::close(fd);
        if (!name.empty()) ::unlink(name.c_str());
        return false;
    }
    fd_ = fd;
    temp_ = std::move(name);
    failed_ = false;
    size_ = 0;
    flushed_ = 0;
    buffered_ = 0;
    return true;
}

bool AtomicFileWriter::flushBuffer()
{
    if (buffered_ == 0) return true;
    if (!writeAllAt(fd_, buffer_, buffered_, flushed_)) {
        failed_ = true;
        return false;
    }
    flushed_ += buffered_;
    buffered_ = 0;
    return true;
}

bool AtomicFileWriter::write(const void* data, std::size_t size)
{
    if (!ok()) return false;
    if (size == 0) return true;
    if (!data) {
        failed_ = true;
        return false;
    }
    const unsigned char* p = static_cast<const unsigned char*>(data);
    if (size >= kBufferSize) {
        if (!flushBuffer()) return false;
        if (!writeAllAt(fd_, p, size, flushed_)) {
            failed_ = true;
            return false;
        }
        flushed_ += size;
        size_ += size;
        return true;
    }
    if (buffered_ + size > kBufferSize && !flushBuffer()) return false;
    std::memcpy(buffer_ + buffered_, p, size);
    buffered_ += size;
    size_ += size;
    return true;
}

bool AtomicFileWriter::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (!ok()) return false;
    if (offset > size_ || size > size_ - offset || (size > 0 && !data)) {
        failed_ = true;
        return false;
    }
    if (!flushBuffer()) return false;
    if (!writeAllAt(fd_, static_cast<const unsigned char*>(data), size, offset)) {
        failed_ = true;
        return false;
    }
    return true;
}

// Gives an unnamed file a temporary name of this process, so that it can be
// renamed over the target.
bool AtomicFileWriter::nameUnnamedFile()
{
    if (!temp_.empty()) return true;
    try {
        return linkUnnamedFile();
    } catch (const std::bad_alloc&) {
        return false;  // no memory for the name: the target stays as it was
    }
}

bool AtomicFileWriter::linkUnnamedFile()
{
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    std::string name;
    bool linked = withUniqueName(processPrefix(prefix_), name, [&](const std::string& candidate) {
        if (::linkat(AT_FDCWD, self, AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        int error = errno;
        if (error == EEXIST) return error;
        // Without /proc the descriptor itself can be linked where that is permitted.
        return ::linkat(fd_, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    });
    if (linked) temp_ = std::move(name);
    return linked;
}

bool AtomicFileWriter::commit()
{
    if (fd_ < 0) return false;
    bool good = !failed_ && flushBuffer();
    if (good && ::fsync(fd_) != 0) good = false;
    if (good && !nameUnnamedFile()) good = false;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) good = false;
    delete[] buffer_;
    buffer_ = nullptr;
    if (good && ::rename(temp_.c_str(), target_.c_str()) != 0) good = false;
    if (!good) {
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    // Make the rename itself durable; a failure here does not undo it.
    try {
        int dir = ::open(folderForTemp(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    } catch (...) {
        // Out of memory for the folder name: the file is in place all the same.
    }
    return true;
}

void AtomicFileWriter::abort()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    delete[] buffer_;
    buffer_ = nullptr;
    buffered_ = 0;
    failed_ = false;
}

bool isReadOnlyFile(const std::string& path)
{
    const std::string target = resolveTarget(path);
    struct stat st;
    if (target.empty() || ::stat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
}

bool canReplaceFile(const std::string& path)
{
    AtomicFileWriter probe;
    return probe.open(path);  // the probe's temporary goes with it
}

bool writeFileAtomically(const std::string& path, const void* data, std::size_t size)
{
    AtomicFileWriter out;
    if (!out.open(path)) return false;
    out.write(data, size);
    return out.commit();
}
