#pragma once
// Output targets of the writers.
//
// Writers put their bytes into a ByteSink and may patch bytes they wrote earlier (length fields
// written as placeholders). A sink remembers the first failure, so a writer checks ok() or the
// result of its final step. FileSink writes through a temporary file in the target folder and
// replaces the target only on commit(); until then, and after any failure, the old file stays as it
// was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/atomic_file.h"

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Appends bytes at the end.
    virtual bool write(const void* data, size_t n) = 0;
    // Overwrites bytes already written.
    virtual bool writeAt(uint64_t offset, const void* data, size_t n) = 0;
    // Current end of the output.
    virtual uint64_t position() const = 0;
    // True while no write failed.
    virtual bool ok() const = 0;

    bool writeU8(uint8_t v) { return write(&v, 1); }
    bool writeU16le(uint16_t v);
    bool writeU32le(uint32_t v);
    bool writeU16be(uint16_t v);
    bool writeU32be(uint32_t v);
    bool patchU32le(uint64_t offset, uint32_t v);
    bool patchU32be(uint64_t offset, uint32_t v);
};

// Bytes collected in memory (tests, fuzzers, parallel layer compression).
class MemorySink final : public ByteSink {
public:
    bool write(const void* data, size_t n) override;
    bool writeAt(uint64_t offset, const void* data, size_t n) override;
    uint64_t position() const override { return bytes.size(); }
    bool ok() const override { return !failed_; }

    std::vector<uint8_t> bytes;
    // Test hook: writes fail once the output would exceed this many bytes (a full disk).
    uint64_t limit = UINT64_MAX;

private:
    bool failed_ = false;
};

// A file replaced atomically on commit().
class FileSink final : public ByteSink {
public:
    bool open(const std::string& path) { return out_.open(path); }
    bool write(const void* data, size_t n) override { return out_.write(data, n); }
    bool writeAt(uint64_t offset, const void* data, size_t n) override
    {
        return out_.writeAt(offset, data, n);
    }
    uint64_t position() const override { return out_.size(); }
    bool ok() const override { return out_.ok(); }
    // Flushes, syncs and renames over the target; false when anything failed.
    bool commit() { return out_.commit(); }
    // Drops the temporary file; the target is untouched.
    void abort() { out_.abort(); }

private:
    AtomicFileWriter out_;
};

inline void storeU16le(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void storeU32le(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void storeU16be(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void storeU32be(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
