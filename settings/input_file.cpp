/*
 * Wraps a POSIX descriptor for reading regular files and offers a helper that reads a whole file
 * into a string. Opening checks the file type and records the size, the reads loop until the
 * request is filled or the data ends, and the destructor closes the descriptor. The helper uses
 * that recorded size both as its limit check and as the length it expects.
 */
#include "settings/input_file.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

InputFile::~InputFile()
{
    close();
}

bool InputFile::open(const std::string& path)
{
    // Reopening first releases the earlier descriptor, so a failed open leaves the object closed.
    close();
    if (path.empty()) return false;
    // O_NONBLOCK so that opening a FIFO cannot hang before the type check.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    // Querying the open descriptor rather than the path ties the type and size to the very file
    // that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    size_ = static_cast<unsigned long long>(st.st_size);
    return true;
}

void InputFile::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_ = 0;
}

std::size_t InputFile::read(void* data, std::size_t size)
{
    if (fd_ < 0) return 0;
    unsigned char* p = static_cast<unsigned char*>(data);
    std::size_t total = 0;
    while (total < size) {
        // A single read may return fewer bytes than asked for, so the loop continues where the
        // last one stopped.
        ssize_t n = ::read(fd_, p + total, size - total);
        if (n < 0) {
            // A signal interrupted the call before any data arrived, so it is retried.
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    return total;
}

bool InputFile::readExact(void* data, std::size_t size)
{
    return read(data, size) == size;
}

bool readWholeFile(const std::string& path, std::string& out, std::size_t maxSize)
{
    out.clear();
    InputFile in;
    if (!in.open(path)) return false;
    // Checked before the resize, so the limit also bounds the memory requested.
    if (in.fileSize() > maxSize) return false;
    try {
        out.resize(static_cast<std::size_t>(in.fileSize()));
    } catch (...) {
        out.clear();
        return false;
    }
    std::size_t got = in.read(out.data(), out.size());
    // A short count means a read error or a file that shrank after opening; partial text is not
    // handed out.
    if (got != out.size()) {
        out.clear();
        return false;
    }
    // A file that grew since it was measured: whatever lies beyond is not read.
    return true;
}
