#pragma once
// Bounded, forward-only readers over a file or a memory block.
//
// Every reader of outside data goes through ByteSource so that a short file or a lying length field
// turns into a clean failure: read() succeeds only for the full count, skip() refuses to move past
// the end of the data, and nothing ever blocks (pipes, devices and directories are refused at open).
#include <cstddef>
#include <cstdint>
#include <string>

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Reads up to n bytes and returns how many were read (fewer only at the end or on an error).
    virtual size_t readSome(void* dst, size_t n) = 0;
    // Moves forward by n bytes; false (position unspecified) when fewer than n bytes remain.
    virtual bool skip(uint64_t n) = 0;
    // Bytes consumed so far.
    virtual uint64_t position() const = 0;
    // Total size of the data.
    virtual uint64_t size() const = 0;

    uint64_t remaining() const { return size() - position(); }

    // Exactly n bytes or failure.
    bool read(void* dst, size_t n);
    bool readU8(uint8_t& v) { return read(&v, 1); }
    bool readU16le(uint16_t& v);
    bool readU32le(uint32_t& v);
    bool readU16be(uint16_t& v);
    bool readU32be(uint32_t& v);
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    size_t readSome(void* dst, size_t n) override;
    bool skip(uint64_t n) override;
    uint64_t position() const override { return pos_; }
    uint64_t size() const override { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A regular file read through a 64 KiB buffer.
class FileSource final : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // False when the path is missing, unreadable or not a regular file.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    size_t readSome(void* dst, size_t n) override;
    bool skip(uint64_t n) override;
    uint64_t position() const override { return pos_; }
    uint64_t size() const override { return size_; }

private:
    bool fill();

    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;      // logical position
    uint64_t filePos_ = 0;  // position of the descriptor
    static constexpr size_t kBufferSize = 65536;
    uint8_t* buffer_ = nullptr;
    size_t bufStart_ = 0;  // next unread byte in the buffer
    size_t bufEnd_ = 0;    // end of the valid bytes
};

// Reads a whole regular file into memory. Fails when the file is missing, not a regular file, cannot
// be read completely or is larger than maxSize; out is then empty.
bool readWholeFileBytes(const std::string& path, std::string& out, uint64_t maxSize);

// Little- and big-endian helpers for fixed buffers.
inline uint16_t loadU16le(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t loadU32le(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t loadU16be(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}
inline uint32_t loadU32be(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
