#include "core/pixel_memory.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <sys/mman.h>

#include "core/layer_memory.h"

namespace {

// Each buffer carries its size in a 16-byte header in front of the pixels so that pixelFree can
// return it to the budget; the pixels stay 16-byte aligned.
constexpr size_t HeaderSize = 16;

std::atomic<size_t> bytesInUse{0};
std::atomic<size_t> budget{0};

// Big buffers (composites, planes of large documents) are placed on 2 MiB boundaries and marked for
// transparent huge pages before their first touch: the samplers and blends walk them with strides
// of whole rows, where 4 KiB pages cost a translation miss per row.
constexpr size_t HugePage = LayerMemoryPolicy::HugePageBytes;
constexpr size_t HugeThreshold = LayerMemoryPolicy::HugeAlignedBytes;
// Synchronous collapse into huge pages (Linux 6.1); older systems refuse it and collapse later.
constexpr int AdviseCollapse = 25;

constexpr size_t roundUp(size_t v, size_t to)
{
    return (v + to - 1) & ~(to - 1);
}

void* allocateRaw(size_t total)
{
    if (total >= HugeThreshold && total <= std::numeric_limits<size_t>::max() - HugePage) {
        const size_t rounded = (total + HugePage - 1) & ~(HugePage - 1);
        if (void* raw = std::aligned_alloc(HugePage, rounded)) {
            madvise(raw, rounded, MADV_HUGEPAGE);  // advice only; failure changes nothing
            return raw;
        }
    }
    return std::aligned_alloc(16, total);
}

bool chargeBudget(size_t bytes)
{
    size_t limit = budget.load(std::memory_order_relaxed);
    size_t before = bytesInUse.fetch_add(bytes, std::memory_order_relaxed);
    if (limit != 0 && (before + bytes > limit || before + bytes < before)) {
        bytesInUse.fetch_sub(bytes, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void refundBudget(size_t bytes)
{
    bytesInUse.fetch_sub(bytes, std::memory_order_relaxed);
}

// Small planes (brush tips, previews) come from the heap, cleared: a mapping of their own would cost
// a page and a system call each.
constexpr size_t MappedPlaneThreshold = LayerMemoryPolicy::MappedPlaneBytes;

}  // namespace

uint8_t* pixelAlloc(size_t bytes)
{
    if (bytes > std::numeric_limits<size_t>::max() - 2 * HeaderSize) return nullptr;
    size_t total = (bytes + HeaderSize + 15) & ~static_cast<size_t>(15);
    if (!chargeBudget(bytes)) return nullptr;
    void* raw = allocateRaw(total);
    if (!raw) {
        refundBudget(bytes);
        return nullptr;
    }
    *static_cast<size_t*>(raw) = bytes;
    return static_cast<uint8_t*>(raw) + HeaderSize;
}

void pixelFree(void* buffer)
{
    if (!buffer) return;
    uint8_t* raw = static_cast<uint8_t*>(buffer) - HeaderSize;
    refundBudget(*reinterpret_cast<size_t*>(raw));
    std::free(raw);
}

uint8_t* planeMemoryReserve(size_t bytes)
{
    if (bytes == 0) return nullptr;
    if (bytes < MappedPlaneThreshold) {
        uint8_t* p = pixelAlloc(bytes);
        if (p) std::memset(p, 0, bytes);
        return p;
    }
    if (!chargeBudget(bytes)) return nullptr;
    // Placed on a 2 MiB boundary and reserved in whole 2 MiB blocks, so that densely inked parts,
    // the last block included, can later be given huge pages.
    const size_t span = roundUp(bytes, HugePage) + HugePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        refundBudget(bytes);
        return nullptr;
    }
    uint8_t* base = static_cast<uint8_t*>(p);
    uint8_t* aligned = reinterpret_cast<uint8_t*>(roundUp(reinterpret_cast<uintptr_t>(base), HugePage));
    uint8_t* end = aligned + roundUp(bytes, HugePage);
    if (aligned > base) munmap(base, size_t(aligned - base));
    if (base + span > end) munmap(end, size_t(base + span - end));
    // A huge page would be committed whole by the first byte of ink in it.
    madvise(aligned, bytes, MADV_NOHUGEPAGE);
    return aligned;
}

void planeMemoryRelease(uint8_t* memory, size_t bytes)
{
    if (!memory) return;
    if (bytes < MappedPlaneThreshold) {
        pixelFree(memory);
        return;
    }
    munmap(memory, roundUp(bytes, HugePage));
    refundBudget(bytes);
}

bool planeMemoryDiscard(uint8_t* memory, size_t bytes)
{
    if (!memory || bytes < MappedPlaneThreshold) return false;
    return madvise(memory, roundUp(bytes, HugePage), MADV_DONTNEED) == 0;
}

void planeMemoryAdviseDense(uint8_t* memory, size_t bytes, size_t from, size_t to, bool collapse)
{
    if (!memory || bytes < MappedPlaneThreshold) return;
    const size_t a = roundUp(from, HugePage), b = roundUp(std::min(to, bytes), HugePage);
    if (a >= b) return;
    // Advice only: where the system has no huge page to give, nothing changes.
    if (madvise(memory + a, b - a, MADV_HUGEPAGE) == 0 && collapse)
        madvise(memory + a, b - a, AdviseCollapse);
}

size_t pixelBytesInUse()
{
    return bytesInUse.load(std::memory_order_relaxed);
}

void setPixelBudget(size_t bytes)
{
    budget.store(bytes, std::memory_order_relaxed);
}

size_t pixelBudget()
{
    return budget.load(std::memory_order_relaxed);
}

namespace {
// The shared count sits in front of the bytes, in a slot that keeps them 16-byte aligned.
constexpr size_t kCountSlot = 16;
std::atomic<long>& countOf(uint8_t* bytes)
{
    return *reinterpret_cast<std::atomic<long>*>(bytes - kCountSlot);
}
}  // namespace

SharedPixelBytes::SharedPixelBytes(const SharedPixelBytes& other) noexcept : bytes_(other.bytes_)
{
    if (bytes_) countOf(bytes_).fetch_add(1, std::memory_order_relaxed);
}

SharedPixelBytes& SharedPixelBytes::operator=(const SharedPixelBytes& other) noexcept
{
    if (other.bytes_) countOf(other.bytes_).fetch_add(1, std::memory_order_relaxed);
    release();
    bytes_ = other.bytes_;
    return *this;
}

bool SharedPixelBytes::allocate(size_t n)
{
    release();
    if (n > SIZE_MAX - kCountSlot) return false;
    uint8_t* block = pixelAlloc(n + kCountSlot);
    if (!block) return false;
    new (block) std::atomic<long>(1);
    bytes_ = block + kCountSlot;
    return true;
}

void SharedPixelBytes::release() noexcept
{
    if (!bytes_) return;
    if (countOf(bytes_).fetch_sub(1, std::memory_order_acq_rel) == 1) {
        countOf(bytes_).~atomic();
        pixelFree(bytes_ - kCountSlot);
    }
    bytes_ = nullptr;
}
