/*
 * Implements the exact-count reads and the two sources, memory and regular file. The integer
 * readers rest on read(), which repeats the source's readSome() until the count is full. The file
 * source keeps a logical position apart from the descriptor's, which runs ahead by the bytes still
 * waiting in the buffer; reading and skipping must keep the two in step.
 */
#include "formats/byte_source.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

// On failure dst may be partly filled and the position has moved. A count of 0 succeeds even at
// the end.
bool ByteSource::read(void* dst, size_t n)
{
    auto* out = static_cast<uint8_t*>(dst);
    while (n > 0) {
        size_t got = readSome(out, n);
        if (got == 0) return false;
        out += got;
        n -= got;
    }
    return true;
}

bool ByteSource::readU16le(uint16_t& v)
{
    uint8_t b[2];
    if (!read(b, 2)) return false;
    v = loadU16le(b);
    return true;
}

bool ByteSource::readU32le(uint32_t& v)
{
    uint8_t b[4];
    if (!read(b, 4)) return false;
    v = loadU32le(b);
    return true;
}

bool ByteSource::readU16be(uint16_t& v)
{
    uint8_t b[2];
    if (!read(b, 2)) return false;
    v = loadU16be(b);
    return true;
}

bool ByteSource::readU32be(uint32_t& v)
{
    uint8_t b[4];
    if (!read(b, 4)) return false;
    v = loadU32be(b);
    return true;
}

size_t MemorySource::readSome(void* dst, size_t n)
{
    size_t left = size_ - pos_;
    if (n > left) n = left;
    if (n > 0) std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    return n;
}

bool MemorySource::skip(uint64_t n)
{
    // Compared against what is left, as pos_ + n could overflow for a lying length.
    if (n > size_ - pos_) {
        pos_ = size_;
        return false;
    }
    pos_ += size_t(n);
    return true;
}

FileSource::~FileSource()
{
    close();
}

bool FileSource::open(const std::string& path)
{
    close();
    // O_NONBLOCK keeps open() from waiting on a FIFO; the type check below refuses it anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The file is known to be regular now, so the flag that was needed just for opening is taken
    // off again.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    buffer_ = new (std::nothrow) uint8_t[kBufferSize];
    if (!buffer_) {
        ::close(fd);
        return false;
    }
    // Members are set only after all checks passed, so a failed open leaves the source closed.
    fd_ = fd;
    size_ = uint64_t(st.st_size);
    pos_ = filePos_ = 0;
    bufStart_ = bufEnd_ = 0;
    return true;
}

void FileSource::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    delete[] buffer_;
    buffer_ = nullptr;
    size_ = pos_ = filePos_ = 0;
    bufStart_ = bufEnd_ = 0;
}

// Replaces the buffer's contents, so it may be called only when they are used up. End of file and
// read errors both return false.
bool FileSource::fill()
{
    bufStart_ = bufEnd_ = 0;
    for (;;) {
        ssize_t got = ::read(fd_, buffer_, kBufferSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        filePos_ += uint64_t(got);
        bufEnd_ = size_t(got);
        return true;
    }
}

size_t FileSource::readSome(void* dst, size_t n)
{
    if (fd_ < 0 || n == 0) return 0;
    // A file that grew since it was opened is read only up to its size at open time.
    if (n > size_ - pos_) n = size_t(size_ - pos_);
    if (n == 0) return 0;
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    // Buffered bytes come first in the file, so they must go out before the descriptor is read
    // again.
    if (bufStart_ < bufEnd_) {
        size_t take = bufEnd_ - bufStart_;
        if (take > n) take = n;
        std::memcpy(out, buffer_ + bufStart_, take);
        bufStart_ += take;
        done = take;
    }
    while (done < n) {
        size_t want = n - done;
        // The buffer is empty at this point, so reading past it keeps the order. A request for
        // 100000 bytes with 1000 buffered leaves 99000, which is read directly; if that read
        // yields 65536, the last 33464 go through fill().
        if (want >= kBufferSize) {
            // Large reads go straight into the caller's memory.
            ssize_t got = ::read(fd_, out + done, want);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            filePos_ += uint64_t(got);
            done += size_t(got);
        } else {
            if (!fill()) break;
            size_t take = bufEnd_ < want ? bufEnd_ : want;
            std::memcpy(out + done, buffer_, take);
            bufStart_ = take;
            done += take;
        }
    }
    pos_ += done;
    return done;
}

bool FileSource::skip(uint64_t n)
{
    if (fd_ < 0) return false;
    if (n > size_ - pos_) {
        return false;
    }
    uint64_t inBuffer = bufEnd_ - bufStart_;
    if (n <= inBuffer) {
        bufStart_ += size_t(n);
        pos_ += n;
        return true;
    }
    uint64_t target = pos_ + n;
    // The seek is absolute because the descriptor is ahead of pos_. At position 100 with 65536
    // bytes already fetched, skipping 70000 must reach 70100; a relative seek would land on
    // 135536. The buffer is then stale and is emptied.
    if (lseek(fd_, off_t(target), SEEK_SET) < 0) return false;
    filePos_ = target;
    pos_ = target;
    bufStart_ = bufEnd_ = 0;
    return true;
}

bool readWholeFileBytes(const std::string& path, std::string& out, uint64_t maxSize)
{
    out.clear();
    FileSource src;
    if (!src.open(path)) return false;
    // Checked before resize(), so an oversized file costs no memory.
    if (src.size() > maxSize) return false;
    try {
        out.resize(size_t(src.size()));
    } catch (...) {
        out.clear();
        return false;
    }
    // Fails if the file became shorter after it was opened. An empty file succeeds with an empty
    // result.
    if (!src.read(out.data(), out.size())) {
        out.clear();
        return false;
    }
    return true;
}
