#pragma once
// Bytes kept small while they wait: runs of one value cost a few bytes whatever their length, and
// the rest is compressed in blocks with a fast compressor. Used for large undo records.
#include <cstddef>
#include <cstdint>
#include <vector>

class PackedBytes {
public:
    // Bytes of one stretch that must all be equal to count as a run (smaller differences stay in
    // the compressed blocks).
    static constexpr size_t kRunUnit = 4096;
    // Bytes compressed together at most.
    static constexpr size_t kBlock = size_t(256) * 1024;

    // Packs size bytes; false (and empty) when memory is short. cancelled, when given, is polled
    // between blocks: packing stops early and fails once it reads true.
    bool pack(const uint8_t* data, size_t size, const volatile bool* cancelled = nullptr);
    // Writes the rawSize() bytes back; false when the packed form is damaged.
    bool unpack(uint8_t* out) const;

    bool empty() const { return segments_.empty(); }
    size_t rawSize() const { return rawSize_; }
    // Bytes held, the bookkeeping included.
    size_t packedSize() const;
    void clear();

private:
    struct Segment {
        uint64_t length = 0;  // raw bytes it stands for
        uint8_t value = 0;    // of a run
        bool run = false;
        bool stored = false;         // a block that does not compress, kept as it is
        std::vector<uint8_t> bytes;  // compressed (or stored) bytes of a block
    };
    bool addBlock(const uint8_t* data, size_t size);
    void addRun(uint8_t value, size_t length);
    // The segments of the bytes; false when cancelled or a block cannot be compressed.
    bool packAll(const uint8_t* data, size_t size, const volatile bool* cancelled);

    std::vector<Segment> segments_;
    size_t rawSize_ = 0;
};
