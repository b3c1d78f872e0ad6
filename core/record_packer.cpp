/*
 * Runs one worker thread that takes packing jobs in the order they were submitted and collects the
 * results until the caller fetches them. Callers and worker share their state under one mutex,
 * which is released while bytes are being packed; a single condition variable signals both new
 * work and idleness.
 */
#include "core/record_packer.h"

#include <algorithm>

RecordPacker::~RecordPacker()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        cancelRunning_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    // The lock must be released by now: the worker needs it to see stop_, and the join would
    // otherwise never return.
    if (worker_.joinable()) worker_.join();
}

void RecordPacker::submit(uint64_t ticket, const SharedPixelBytes& bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) worker_ = std::thread(&RecordPacker::work, this);
    queue_.push_back(Job{ticket, bytes, size});
    changed_.notify_all();
}

void RecordPacker::forget(uint64_t ticket)
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.erase(
        std::remove_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.ticket == ticket; }),
        queue_.end());
    if (running_ == ticket) cancelRunning_ = true;
    finished_.erase(std::remove_if(finished_.begin(), finished_.end(),
                                   [&](const Packed& p) { return p.ticket == ticket; }),
                    finished_.end());
}

std::vector<RecordPacker::Packed> RecordPacker::takeFinished()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Packed> out;
    out.swap(finished_);
    return out;
}

void RecordPacker::waitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A request with ticket 0 would look idle while it is being packed, so tickets must be
    // non-zero.
    changed_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

void RecordPacker::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Job job = queue_.front();
        queue_.pop_front();
        running_ = job.ticket;
        // Cleared under the same lock that sets running_, so a forget() of this ticket that comes
        // later is not lost.
        cancelRunning_ = false;
        lock.unlock();
        Packed result;
        result.ticket = job.ticket;
        const bool packed = result.bytes.pack(job.bytes.get(), job.size, &cancelRunning_);
        job.bytes.reset();  // the caller may free its bytes as soon as it installs the result
        lock.lock();
        // Tested again under the lock, as forget() may have come after the packing ended.
        if (packed && !cancelRunning_ && !stop_) {
            try {
                finished_.push_back(std::move(result));
            } catch (...) {
                // No room to hand it back: the record keeps its bytes unpacked.
            }
        }
        running_ = 0;
        changed_.notify_all();
    }
}
