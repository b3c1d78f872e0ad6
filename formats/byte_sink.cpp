#include "formats/byte_sink.h"

#include <cstring>

bool ByteSink::writeU16le(uint16_t v)
{
    uint8_t b[2];
    storeU16le(b, v);
    return write(b, 2);
}

bool ByteSink::writeU32le(uint32_t v)
{
    uint8_t b[4];
    storeU32le(b, v);
    return write(b, 4);
}

bool ByteSink::writeU16be(uint16_t v)
{
    uint8_t b[2];
    storeU16be(b, v);
    return write(b, 2);
}

bool ByteSink::writeU32be(uint32_t v)
{
    uint8_t b[4];
    storeU32be(b, v);
    return write(b, 4);
}

bool ByteSink::patchU32le(uint64_t offset, uint32_t v)
{
    uint8_t b[4];
    storeU32le(b, v);
    return writeAt(offset, b, 4);
}

bool ByteSink::patchU32be(uint64_t offset, uint32_t v)
{
    uint8_t b[4];
    storeU32be(b, v);
    return writeAt(offset, b, 4);
}

bool MemorySink::write(const void* data, size_t n)
{
    if (failed_)
        return false;
    if (n > limit || bytes.size() > limit - n) {
        failed_ = true;
        return false;
    }
    try {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    } catch (...) {
        failed_ = true;
        return false;
    }
    return true;
}

bool MemorySink::writeAt(uint64_t offset, const void* data, size_t n)
{
    if (failed_)
        return false;
    if (offset > bytes.size() || n > bytes.size() - offset) {
        failed_ = true;
        return false;
    }
    std::memcpy(bytes.data() + offset, data, n);
    return true;
}
