/*
 * Supplies the integer writes shared by the sinks and the sink that collects bytes in memory. Each
 * integer is laid out in a small local buffer, then handed to the virtual write() or writeAt(), so
 * the sink itself decides about failure.
 */
#include "formats/byte_sink.h"

#include <cstring>

namespace {

// v in the byte order of store, appended to the sink.
template <typename T>
bool writeStored(ByteSink& sink, T v, void (*store)(uint8_t*, T))
{
    uint8_t b[sizeof(T)];
    store(b, v);
    return sink.write(b, sizeof b);
}

// v in the byte order of store, written over the bytes at offset.
template <typename T>
bool patchStored(ByteSink& sink, uint64_t offset, T v, void (*store)(uint8_t*, T))
{
    uint8_t b[sizeof(T)];
    store(b, v);
    return sink.writeAt(offset, b, sizeof b);
}

}  // namespace

bool ByteSink::writeU16le(uint16_t v)
{
    return writeStored(*this, v, storeU16le);
}
bool ByteSink::writeU32le(uint32_t v)
{
    return writeStored(*this, v, storeU32le);
}
bool ByteSink::writeU16be(uint16_t v)
{
    return writeStored(*this, v, storeU16be);
}
bool ByteSink::writeU32be(uint32_t v)
{
    return writeStored(*this, v, storeU32be);
}
bool ByteSink::patchU32le(uint64_t offset, uint32_t v)
{
    return patchStored(*this, offset, v, storeU32le);
}
bool ByteSink::patchU32be(uint64_t offset, uint32_t v)
{
    return patchStored(*this, offset, v, storeU32be);
}

bool MemorySink::write(const void* data, size_t n)
{
    if (failed_) return false;
    // Testing n first keeps limit - n from wrapping. With limit 10 and 7 bytes held, 4 more fail
    // since 7 > 6, and nothing is appended.
    if (n > limit || bytes.size() > limit - n) {
        failed_ = true;
        return false;
    }
    try {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    } catch (...) {
        // Running out of memory becomes an ordinary write failure that later calls also report.
        failed_ = true;
        return false;
    }
    return true;
}

bool MemorySink::writeAt(uint64_t offset, const void* data, size_t n)
{
    if (failed_) return false;
    // Patches must lie wholly inside the existing bytes: with 8 bytes held, offset 6 takes 2 bytes
    // but not 3.
    if (offset > bytes.size() || n > bytes.size() - offset) {
        failed_ = true;
        return false;
    }
    std::memcpy(bytes.data() + offset, data, n);
    return true;
}
