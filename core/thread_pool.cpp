/*
 * Shares numbered parts between a fixed set of workers and the calling thread, and cuts rectangles
 * into row bands to run that way. handOut() publishes a job under state_ and raises generation_ to
 * wake the workers; caller and workers then claim indexes from next_ in takeParts(). The call
 * returns only when active_ is back to zero.
 */
#include "core/thread_pool.h"

#include <algorithm>

namespace {

// Set on the pool's workers and on a caller while its parts run: a nested run() stays on the thread.
thread_local bool insidePart = false;

}  // namespace

ThreadPool::ThreadPool(int threads)
{
    // The caller works too, so 8 threads means 7 workers; with 1 or less, run() loops on the
    // caller.
    const int workers = std::max(threads, 1) - 1;
    workers_.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(state_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void ThreadPool::run(int count, const std::function<void(int)>& part)
{
    if (count <= 0) return;
    if (insidePart || workers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) part(i);
        return;
    }
    handOut(count, part, nullptr);
}

void ThreadPool::handOut(int count, const std::function<void(int)>& part, const std::function<void()>* own)
{
    // One job at a time, as the job fields are shared. A nested call must not get here: it would
    // wait for a lock its own job holds.
    std::lock_guard caller(callers_);
    {
        std::unique_lock lock(state_);
        // A worker that woke late for the previous parts may still be looking at them.
        idle_.wait(lock, [&] { return active_ == 0; });
        part_ = &part;
        count_ = count;
        next_ = 0;
        ++generation_;
        // Counts the caller, matched by the decrement in takeParts(), so active_ stays above zero
        // while own runs, even if workers finish every part first.
        ++active_;
    }
    wake_.notify_all();
    insidePart = true;
    if (own) (*own)();
    takeParts();
    insidePart = false;
    std::unique_lock lock(state_);
    // The indexes may be used up while workers still run their last parts, and part_ points at the
    // caller's function.
    idle_.wait(lock, [&] { return active_ == 0; });
    part_ = nullptr;
}

void ThreadPool::runBeside(int count, const std::function<void(int)>& part, const std::function<void()>& own)
{
    if (insidePart || workers_.empty() || count <= 0) {
        const bool outer = insidePart;
        insidePart = true;
        own();
        for (int i = 0; i < count; ++i) part(i);
        insidePart = outer;
        return;
    }
    handOut(count, part, &own);
}

void ThreadPool::takeParts()
{
    std::unique_lock lock(state_);
    // next_ is claimed under the lock, which is released only while the part runs.
    while (next_ < count_) {
        const int i = next_++;
        lock.unlock();
        (*part_)(i);
        lock.lock();
    }
    if (--active_ == 0) idle_.notify_all();
}

void ThreadPool::workerLoop()
{
    insidePart = true;
    uint64_t seen = 0;
    std::unique_lock lock(state_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        // Woken after the indexes ran out: joining now could use a part_ already cleared.
        if (next_ >= count_) continue;
        ++active_;
        lock.unlock();
        takeParts();
        lock.lock();
    }
}

ThreadPool& machinePool()
{
    static ThreadPool pool(int(std::max(1u, std::thread::hardware_concurrency())));
    return pool;
}

void forEachBand(const Rect& r, int64_t weight, const std::function<void(const Rect&)>& band)
{
    if (r.isEmpty()) return;
    ThreadPool& pool = machinePool();
    const int64_t work = int64_t(r.w) * r.h * std::max<int64_t>(weight, 1);
    const int32_t firstTile = r.y / BandAlignRows, lastTile = (r.bottom() - 1) / BandAlignRows;
    const int32_t tiles = lastTile - firstTile + 1;
    if (work < 2 * BandMinWork || tiles < 2 || pool.threads() < 2) {
        band(r);
        return;
    }
    // About four bands per thread so that uneven bands even out, none below the minimum work.
    const int64_t byWork = std::max<int64_t>(1, work / BandMinWork);
    const int32_t bands = int32_t(std::min<int64_t>({int64_t(tiles), int64_t(pool.threads()) * 4, byWork}));
    // Rounding up can lower the count: 9 tiles in 4 bands give 3 tiles each, so 3 bands.
    const int32_t perBand = (tiles + bands - 1) / bands;
    const int32_t count = (tiles + perBand - 1) / perBand;
    pool.run(count, [&](int i) {
        // Inner edges fall on multiples of BandAlignRows, so no two bands share a tile; the outer
        // ones are clipped to r.
        const int32_t y0 = std::max(r.y, (firstTile + i * perBand) * BandAlignRows);
        const int32_t y1 = std::min(r.bottom(), (firstTile + (i + 1) * perBand) * BandAlignRows);
        if (y1 > y0) band(Rect{r.x, y0, r.w, y1 - y0});
    });
}
