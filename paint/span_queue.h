#pragma once
// The queue of pending spans of a flood fill. It grows instead of overwriting pending spans.
#include <cstddef>
#include <cstdint>
#include <memory>

struct FillSpan {
    int16_t left;
    int16_t right;
    int16_t line;    // the row (or column, for vertical spans)
    int16_t parent;  // the line whose scan produced the span
};

class SpanQueue {
public:
    static constexpr size_t kInitialCapacity = 4096;  // 32 KiB

    SpanQueue() = default;
    SpanQueue(const SpanQueue&) = delete;
    SpanQueue& operator=(const SpanQueue&) = delete;

    // Allocates the first ring; false when memory is short.
    bool init(size_t capacity = kInitialCapacity);
    // Appends a span; doubles the ring when it is full. False when it cannot grow (the span is
    // then lost and failed() stays set).
    bool push(const FillSpan& s);
    bool pop(FillSpan& s);
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    size_t capacity() const { return capacity_; }
    bool failed() const { return failed_; }
    // Largest capacity the queue may grow to (for tests of the growth failure); 0 = unlimited.
    void setCapacityLimit(size_t limit) { limit_ = limit; }

private:
    bool grow();
    std::unique_ptr<FillSpan[]> ring_;
    size_t capacity_ = 0;  // a power of two
    size_t read_ = 0;
    size_t count_ = 0;
    size_t limit_ = 0;
    bool failed_ = false;
};
