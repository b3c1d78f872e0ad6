/*
 * Compresses a document's layers on pool threads while a writer on the calling thread consumes
 * them in index order. Each layer has a slot that goes from Waiting through Running to Done or
 * Failed; mutex_ guards the slots and counters, and changed_ wakes whoever waits on them. The
 * writer calls take(i), stores the bytes, then release(i), which moves the window on for waiting
 * workers.
 */
#include "formats/layer_deflate.h"

#include <algorithm>
#include <new>

#include "core/document.h"
#include "core/thread_pool.h"
#include "formats/byte_sink.h"
#include "formats/plane_deflate.h"

LayerDeflater::LayerDeflater(const Document& doc, int threads) : LayerDeflater(doc, Job{}, threads) {}

LayerDeflater::LayerDeflater(const Document& doc, Job job, int threads) : doc_(doc), job_(std::move(job))
{
    threads_ = std::clamp(threads, 1, machinePool().threads());
    window_ = threads_ + 1;  // one finished layer waiting while every thread compresses
    try {
        slots_.resize(size_t(doc_.layerCount()));
    } catch (const std::bad_alloc&) {
        slots_.clear();  // take() reports every layer as failed
    }
}

bool LayerDeflater::compress(int i, std::vector<uint8_t>& out) const
{
    try {
        if (job_) return job_(i, out);
        MemorySink sink;
        if (deflatePlane(sink, doc_.layers[size_t(i)]->plane) < 0) return false;
        out.swap(sink.bytes);
        return true;
    } catch (...) {
        return false;  // memory: that layer failed
    }
}

// Bytes of a failed layer count in held_ too, so release() can subtract the slot's size whatever
// its state.
void LayerDeflater::storeOutcome(Slot& slot, bool ok, std::vector<uint8_t>& bytes)
{
    held_ += bytes.size();
    slot.bytes.swap(bytes);
    slot.state = ok ? Slot::Done : Slot::Failed;
}

void LayerDeflater::compressHere(int i, std::unique_lock<std::mutex>& lock)
{
    Slot& slot = slots_[size_t(i)];
    // Marked before the lock is dropped, so that no other thread starts the same layer.
    slot.state = Slot::Running;
    ++running_;
    lock.unlock();
    std::vector<uint8_t> bytes;
    const bool ok = compress(i, bytes);
    lock.lock();
    --running_;
    storeOutcome(slot, ok, bytes);
    changed_.notify_all();
}

void LayerDeflater::work(int i)
{
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[size_t(i)];
    // With 4 threads window_ is 5: once released_ is 2, layers up to 6 may start, and layer 7 only
    // while held_ is below kAheadBytes.
    changed_.wait(lock, [&] {
        return stop_ || slot.state != Slot::Waiting ||
               (running_ < threads_ && (i < released_ + window_ || held_ < kAheadBytes));
    });
    if (stop_ || slot.state != Slot::Waiting) return;
    compressHere(i, lock);
}

bool LayerDeflater::run(const std::function<bool()>& write)
{
    bool ok = false;
    machinePool().runBeside(
        int(slots_.size()), [this](int i) { work(i); },
        [&] {
            try {
                ok = write();
            } catch (...) {
                ok = false;
            }
            // What the writer did not take is not needed any more.
            std::lock_guard<std::mutex> lock(mutex_);
            // Workers still waiting in work() would otherwise sleep on, as no further release()
            // comes to wake them.
            stop_ = true;
            changed_.notify_all();
        });
    return ok;
}

const std::vector<uint8_t>* LayerDeflater::take(int i)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (i < 0 || i >= int(slots_.size())) return nullptr;
    Slot& slot = slots_[size_t(i)];
    // The writer does not wait for a free place under threads_, so it gets on even when no worker
    // can start this layer.
    if (slot.state == Slot::Waiting) compressHere(i, lock);
    changed_.wait(lock, [&] { return slot.state == Slot::Done || slot.state == Slot::Failed; });
    return slot.state == Slot::Done ? &slot.bytes : nullptr;
}

void LayerDeflater::release(int i)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (i >= 0 && i < int(slots_.size()) && !slots_[size_t(i)].bytes.empty()) {
            held_ -= slots_[size_t(i)].bytes.size();
            // Swapping with a temporary gives the memory back; clear() would keep the capacity.
            std::vector<uint8_t>().swap(slots_[size_t(i)].bytes);
        }
        if (i + 1 > released_) released_ = i + 1;
    }
    changed_.notify_all();
}
