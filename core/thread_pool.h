#pragma once
// Worker threads that share one piece of work cut into parts: run() hands the parts out one at a time
// to the workers and the calling thread and returns when every part is done.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/rect.h"

class ThreadPool {
public:
    // threads - 1 workers (the caller of run() is the last one); at least one thread.
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int threads() const { return int(workers_.size()) + 1; }

    // Calls part(i) once for each i in 0 .. count - 1, in any order and on any of the threads. One
    // caller at a time: others wait their turn. Called from inside a part, the parts run one after
    // another on the calling thread. part must not throw.
    void run(int count, const std::function<void(int)>& part);
    // The same, but the calling thread first runs own() while the workers take the parts, then
    // takes what parts are left. own() may wait for a part a worker has begun, never for one no
    // thread has taken (without workers every part runs after own()). Inside own(), run() keeps to
    // the calling thread.
    void runBeside(int count, const std::function<void(int)>& part, const std::function<void()>& own);

private:
    // Hands the parts out to the workers and takes its share, after own() when given.
    void handOut(int count, const std::function<void(int)>& part, const std::function<void()>* own);
    void workerLoop();
    void takeParts();

    std::vector<std::thread> workers_;
    std::mutex callers_;  // held by the caller whose parts are out
    std::mutex state_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    const std::function<void(int)>* part_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int active_ = 0;  // threads inside takeParts()
    uint64_t generation_ = 0;
    bool stop_ = false;
};

// One thread per processor of the machine, started on first use and shared by the engines that cut
// whole-picture work into bands.
ThreadPool& machinePool();

// Cuts the rows of r into bands that start on multiples of BandAlignRows (image rows; the first and
// last band are cut at r) and calls band(Rect) for each on the machine pool, each band with at least
// BandMinWork of work (r.w * r.h * weight, weight >= 1 being the work per pixel). Less than twice
// that stays whole on the calling thread.
void forEachBand(const Rect& r, int64_t weight, const std::function<void(const Rect&)>& band);

// The least work of a band, in pixel-weights. Stroke rectangles stay below twice this (waking the
// workers of a busy machine costs more than their share of a 100-pixel rectangle through 200
// layers); full recomposites and flattens are far above it.
constexpr int64_t BandMinWork = int64_t(1) << 22;
// Bands start on the tile rows of the density planes.
constexpr int32_t BandAlignRows = 64;
