/*
 * Turns a buffer into an ordered list of segments and back. Packing walks the input in steps of
 * kRunUnit, makes runs of the uniform units and hands the stretches between them to zstd.
 * Unpacking replays the segments in order, each writing its length in bytes right after the one
 * before, so the order of the list is the only record of position.
 */
#include "core/packed_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <zstd.h>

namespace {

// The fastest level: large undo records must be packed while the user goes on drawing.
constexpr int kZstdLevel = 1;

bool uniform(const uint8_t* p, size_t n)
{
    // Equal to the first byte everywhere: compare the stretch with itself shifted by one byte.
    return n == 0 || std::memcmp(p, p + 1, n - 1) == 0;
}

}  // namespace

void PackedBytes::clear()
{
    segments_.clear();
    // clear() alone keeps the vector's capacity, which packedSize would go on counting.
    segments_.shrink_to_fit();
    rawSize_ = 0;
}

size_t PackedBytes::packedSize() const
{
    size_t total = sizeof *this + segments_.capacity() * sizeof(Segment);
    for (const Segment& s : segments_) total += s.bytes.capacity();
    return total;
}

bool PackedBytes::addBlock(const uint8_t* data, size_t size)
{
    Segment s;
    s.length = size;
    s.bytes.resize(ZSTD_compressBound(size));
    const size_t n = ZSTD_compress(s.bytes.data(), s.bytes.size(), data, size, kZstdLevel);
    if (ZSTD_isError(n)) return false;
    if (n >= size) {  // noise: kept as it is, which also spares the decompression
        s.stored = true;
        s.bytes.assign(data, data + size);
    } else {
        s.bytes.resize(n);
    }
    // The buffer was sized for the worst case and resize does not give that capacity back.
    s.bytes.shrink_to_fit();
    segments_.push_back(std::move(s));
    return true;
}

void PackedBytes::addRun(uint8_t value, size_t length)
{
    Segment* last = segments_.empty() ? nullptr : &segments_.back();
    // Neighbouring units of one value grow a single segment, so 8192 equal bytes make one run of
    // length 8192 rather than two of 4096.
    if (last && last->run && last->value == value) {
        last->length += length;
        return;
    }
    Segment s;
    s.run = true;
    s.value = value;
    s.length = length;
    segments_.push_back(std::move(s));
}

bool PackedBytes::packAll(const uint8_t* data, size_t size, const volatile bool* cancelled)
{
    size_t literalStart = 0;  // the bytes since the last run, compressed when a run or the end comes
    auto flushLiteral = [&](size_t end) {
        // Blocks are counted from literalStart, not from the start of the data: a stretch of 600
        // KiB gives blocks of 256, 256 and 88 KiB.
        for (size_t at = literalStart; at < end; at += kBlock) {
            if (cancelled && *cancelled) return false;
            if (!addBlock(data + at, std::min(kBlock, end - at))) return false;
        }
        literalStart = end;
        return true;
    };
    for (size_t at = 0; at < size; at += kRunUnit) {
        const size_t n = std::min(kRunUnit, size - at);
        if (!uniform(data + at, n)) continue;
        // The waiting literal bytes must become segments before the run does, or unpack would
        // write them in the wrong place.
        if (!flushLiteral(at)) return false;
        addRun(data[at], n);
        literalStart = at + n;
    }
    return flushLiteral(size);
}

bool PackedBytes::pack(const uint8_t* data, size_t size, const volatile bool* cancelled)
{
    clear();
    bool packed = false;
    try {
        packed = packAll(data, size, cancelled);
        segments_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        packed = false;
    }
    if (!packed) {
        // Segments added before the failure are dropped, so a half-packed buffer is never left
        // behind.
        clear();
        return false;
    }
    rawSize_ = size;
    return true;
}

bool PackedBytes::unpack(uint8_t* out) const
{
    for (const Segment& s : segments_) {
        if (s.run) {
            std::memset(out, s.value, size_t(s.length));
        } else if (s.stored) {
            if (s.bytes.size() != s.length) return false;
            std::memcpy(out, s.bytes.data(), s.bytes.size());
        } else {
            const size_t n = ZSTD_decompress(out, size_t(s.length), s.bytes.data(), s.bytes.size());
            // A block that decompresses to another length would shift everything after it. On
            // false, out may already be partly written.
            if (ZSTD_isError(n) || n != s.length) return false;
        }
        out += s.length;
    }
    return true;
}
