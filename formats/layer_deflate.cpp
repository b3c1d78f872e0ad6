#include "formats/layer_deflate.h"

#include "core/document.h"
#include "formats/byte_sink.h"
#include "formats/plane_deflate.h"

LayerDeflater::LayerDeflater(const Document& doc, int threads) : doc_(doc)
{
    start(threads);
}

LayerDeflater::LayerDeflater(const Document& doc, Job job, int threads) : doc_(doc), job_(std::move(job))
{
    start(threads);
}

void LayerDeflater::start(int threads)
{
    const int cores = int(std::thread::hardware_concurrency());
    if (cores > 0 && threads > cores) threads = cores;
    if (threads < 1) threads = 1;
    try {
        slots_.resize(size_t(doc_.layerCount()));
        window_ = threads + 1;  // one finished layer waiting while every worker runs
        for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
    } catch (...) {
        // Fewer (or no) workers: take() compresses whatever is left itself.
    }
}

LayerDeflater::~LayerDeflater()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
}

bool LayerDeflater::compress(int i, std::vector<uint8_t>& out) const
{
    if (job_) {
        try {
            return job_(i, out);
        } catch (...) {
            return false;
        }
    }
    MemorySink sink;
    if (deflatePlane(sink, doc_.layers[size_t(i)]->plane) < 0) return false;
    out.swap(sink.bytes);
    return true;
}

void LayerDeflater::storeOutcome(Slot& slot, bool ok, std::vector<uint8_t>& bytes)
{
    held_ += bytes.size();
    slot.bytes.swap(bytes);
    slot.state = ok ? Slot::Done : Slot::Failed;
}

void LayerDeflater::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return stop_ ||
                   (next_ < int(slots_.size()) && (next_ < released_ + window_ || held_ < kAheadBytes));
        });
        if (stop_) return;
        int i = next_++;
        slots_[size_t(i)].state = Slot::Running;
        lock.unlock();
        std::vector<uint8_t> bytes;
        bool ok = compress(i, bytes);
        lock.lock();
        storeOutcome(slots_[size_t(i)], ok, bytes);
        changed_.notify_all();
    }
}

const std::vector<uint8_t>* LayerDeflater::take(int i)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (i < 0 || i >= int(slots_.size())) return nullptr;
    Slot& slot = slots_[size_t(i)];
    if (workers_.empty() && slot.state == Slot::Waiting) {
        // No worker could be started: compress here.
        slot.state = Slot::Running;
        lock.unlock();
        std::vector<uint8_t> bytes;
        bool ok = compress(i, bytes);
        lock.lock();
        storeOutcome(slot, ok, bytes);
    }
    changed_.wait(lock, [&] { return slot.state == Slot::Done || slot.state == Slot::Failed; });
    return slot.state == Slot::Done ? &slot.bytes : nullptr;
}

void LayerDeflater::release(int i)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (i >= 0 && i < int(slots_.size()) && !slots_[size_t(i)].bytes.empty()) {
            held_ -= slots_[size_t(i)].bytes.size();
            std::vector<uint8_t>().swap(slots_[size_t(i)].bytes);
        }
        if (i + 1 > released_) released_ = i + 1;
    }
    changed_.notify_all();
}
