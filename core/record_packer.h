#pragma once
// Packs the bytes of large undo records on a worker thread of its own, so that the end of a stroke
// never waits for the compressor. The caller keeps reading its bytes meanwhile; the packed form is
// handed back by ticket and installed by the caller, on its own thread, if the record still holds
// those bytes. The worker starts with the first request.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/packed_bytes.h"
#include "core/pixel_memory.h"

class RecordPacker {
public:
    RecordPacker() = default;
    // Stops the worker; a pack in progress stops at its next block.
    ~RecordPacker();
    RecordPacker(const RecordPacker&) = delete;
    RecordPacker& operator=(const RecordPacker&) = delete;

    // Queues size bytes (kept alive by the shared holder until packed or forgotten).
    void submit(uint64_t ticket, const SharedPixelBytes& bytes, size_t size);
    // The bytes of ticket are no longer wanted: a queued request goes, a running one stops soon and
    // its result is dropped.
    void forget(uint64_t ticket);

    struct Packed {
        uint64_t ticket = 0;
        PackedBytes bytes;
    };
    // The results finished since the last call.
    std::vector<Packed> takeFinished();
    // Waits until nothing is queued or running (tests and measurements).
    void waitIdle();

private:
    struct Job {
        uint64_t ticket = 0;
        SharedPixelBytes bytes;
        size_t size = 0;
    };
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<Packed> finished_;
    uint64_t running_ = 0;  // the ticket being packed, 0 when idle
    volatile bool cancelRunning_ = false;
    bool stop_ = false;
    std::thread worker_;
};
