/*
 * A first-in, first-out ring of spans. Its capacity is a power of two, so a mask wraps the
 * indices; push grows a full ring before writing.
 */
#include "paint/span_queue.h"

#include <new>
#include <utility>

bool SpanQueue::init(size_t capacity)
{
    // Rounds up to a power of two: 5000 becomes 8192.
    size_t c = 1;
    while (c < capacity) c <<= 1;
    std::unique_ptr<FillSpan[]> ring(new (std::nothrow) FillSpan[c]);
    if (!ring) return false;
    ring_ = std::move(ring);
    capacity_ = c;
    read_ = 0;
    count_ = 0;
    failed_ = false;
    return true;
}

bool SpanQueue::grow()
{
    const size_t c = capacity_ * 2;
    if (c == 0 || (limit_ && c > limit_)) return false;
    std::unique_ptr<FillSpan[]> ring(new (std::nothrow) FillSpan[c]);
    if (!ring) return false;
    // Copies from the oldest span on, so the order survives and reading restarts at 0. If growing
    // fails earlier, the old ring stays intact.
    for (size_t i = 0; i < count_; ++i) ring[i] = ring_[(read_ + i) & (capacity_ - 1)];
    ring_ = std::move(ring);
    capacity_ = c;
    read_ = 0;
    return true;
}

bool SpanQueue::push(const FillSpan& s)
{
    if (count_ == capacity_ && !grow()) {
        failed_ = true;
        return false;
    }
    ring_[(read_ + count_) & (capacity_ - 1)] = s;
    ++count_;
    return true;
}

bool SpanQueue::pop(FillSpan& s)
{
    if (count_ == 0) return false;
    s = ring_[read_];
    read_ = (read_ + 1) & (capacity_ - 1);
    --count_;
    return true;
}
