#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Allocation of pixel buffers for planes and images. Never throws: a buffer that cannot be
// obtained comes back as null. All buffers are 16-byte aligned.
//
// A budget on the bytes held by all live pixel buffers can be set so that out-of-memory paths can be
// exercised without exhausting the machine; by default there is no budget.

uint8_t* pixelAlloc(size_t bytes);
void pixelFree(void* buffer);

// Bytes currently held by live pixel buffers.
size_t pixelBytesInUse();

// Limit on pixelBytesInUse(); an allocation that would exceed it fails. 0 = no limit.
void setPixelBudget(size_t bytes);
size_t pixelBudget();

// Owner of a pixelAlloc() buffer.
struct PixelFreer {
    void operator()(void* buffer) const { pixelFree(buffer); }
};
template <typename T>
using PixelPtr = std::unique_ptr<T[], PixelFreer>;

// An owned pixelAlloc() buffer that reads like the plain pointer it stands for.
template <typename T>
class PixelBuffer {
public:
    PixelBuffer() = default;
    explicit PixelBuffer(T* buffer) : owned_(buffer) {}

    operator T*() const { return owned_.get(); }
    T* get() const { return owned_.get(); }
    explicit operator bool() const { return owned_ != nullptr; }
    // Takes ownership of a pixelAlloc() buffer (or null), freeing the previous one.
    void reset(T* buffer = nullptr) { owned_.reset(buffer); }

private:
    PixelPtr<T> owned_;
};

// A pixelAlloc() buffer of bytes with shared ownership: freed when the last holder lets it go (a
// record's bytes that a background job still reads). The count lives in the buffer itself, so that
// sharing never allocates.
class SharedPixelBytes {
public:
    SharedPixelBytes() = default;
    ~SharedPixelBytes() { release(); }
    SharedPixelBytes(const SharedPixelBytes& other) noexcept;
    SharedPixelBytes& operator=(const SharedPixelBytes& other) noexcept;

    // A new buffer of n bytes (undefined until written); false, holding nothing, when memory is
    // short.
    bool allocate(size_t n);
    void reset() { release(); }

    operator uint8_t*() const { return bytes_; }
    uint8_t* get() const { return bytes_; }
    explicit operator bool() const { return bytes_ != nullptr; }

private:
    void release() noexcept;
    uint8_t* bytes_ = nullptr;  // 16 bytes after the start of the block, where the count is
};

// Memory for density planes: reserved address space that reads as zeros and that the system backs
// with memory only where it is written, so a plane costs in proportion to its ink. Counted against
// the same budget as pixelAlloc(). Page-aligned; null when the budget or the address space is short.
uint8_t* planeMemoryReserve(size_t bytes);
void planeMemoryRelease(uint8_t* memory, size_t bytes);
// Gives the pages of a plane's memory back to the system: afterwards it reads as zeros again and
// costs nothing until written. False (nothing done) for the small planes kept on the heap.
bool planeMemoryDiscard(uint8_t* memory, size_t bytes);
// Asks for huge pages in the 2 MiB blocks of memory[from, to) (densely inked parts, where they save
// address translations): for the pages written from now on, and with collapse also for those
// already there. The bytes do not change.
void planeMemoryAdviseDense(uint8_t* memory, size_t bytes, size_t from, size_t to, bool collapse);
