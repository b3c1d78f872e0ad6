/*
 * Checks ThreadPool and the row-band splitter by letting them call lambdas from several threads
 * and counting what those lambdas did. The assertions run on the calling thread after run,
 * runBeside or forEachBand has returned, so they also require that these calls return only when
 * their work is complete. State that several parts may touch is atomic or guarded by a mutex,
 * while the plain counters rely on their callback staying on one thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/thread_pool.h"

namespace {

TEST(ThreadPool, EveryPartRunsOnceOnSeveralThreads)
{
    ThreadPool pool(4);
    ASSERT_EQ(pool.threads(), 4);
    // No parts, one, fewer than the 4 threads, and far more than them. With 0 the vector is empty,
    // so the callback must not be called at all.
    for (int count : {0, 1, 3, 257}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        // The counters are atomic so that a part handed to two threads at once shows as 2 instead
        // of losing an increment.
        pool.run(count, [&](int i) { runs[size_t(i)]++; });
        for (int i = 0; i < count; ++i) ASSERT_EQ(runs[size_t(i)].load(), 1) << count << " parts, part " << i;
    }
}

TEST(ThreadPool, NestedRunsAndConcurrentCallersFinish)
{
    ThreadPool pool(3);
    std::atomic<int> inner{0};
    // Six outer parts each start five inner ones on the same pool, 6 * 5 = 30. All three threads
    // can be inside outer parts at once, so an inner run must get on without waiting for an idle
    // thread.
    pool.run(6, [&](int) { pool.run(5, [&](int) { inner++; }); });
    EXPECT_EQ(inner.load(), 30);

    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int round = 0; round < 50; ++round) pool.run(7, [&](int) { total++; });
        });
    for (auto& t : callers) t.join();
    EXPECT_EQ(total.load(), 4 * 50 * 7);
}

// A writer beside its producers: own() runs on the calling thread and takes each part's result in
// order, doing a part itself when no thread has begun it; nested runs inside own() finish, and with
// one thread (no workers) everything still completes.
TEST(ThreadPool, OwnWorkRunsBesideTheParts)
{
    for (int threads : {1, 2, 5}) {
        ThreadPool pool(threads);
        constexpr int kParts = 40;
        std::mutex m;
        std::condition_variable cv;
        std::vector<int> state(kParts, 0);  // 0 waiting, 1 running, 2 done
        // Enters and returns with the lock held. State 1 is set before the unlock, so no other
        // thread can claim the same part while the lock is open.
        auto doPart = [&](int i, std::unique_lock<std::mutex>& lock) {
            state[size_t(i)] = 1;
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
            state[size_t(i)] = 2;
            cv.notify_all();
        };
        std::vector<int> taken;
        int nested = 0;
        const std::thread::id caller = std::this_thread::get_id();
        bool ownOnCaller = false;
        pool.runBeside(
            kParts,
            [&](int i) {
                // The part may already have been claimed by own(); its state is then no longer 0
                // and this call has nothing to do.
                std::unique_lock<std::mutex> lock(m);
                if (state[size_t(i)] == 0) doPart(i, lock);
            },
            [&] {
                ownOnCaller = std::this_thread::get_id() == caller;
                pool.run(3, [&](int) { ++nested; });  // on this thread only: no race on nested
                for (int i = 0; i < kParts; ++i) {
                    std::unique_lock<std::mutex> lock(m);
                    if (state[size_t(i)] == 0) doPart(i, lock);
                    cv.wait(lock, [&] { return state[size_t(i)] == 2; });
                    taken.push_back(i);
                }
            });
        EXPECT_TRUE(ownOnCaller) << threads;
        EXPECT_EQ(nested, 3) << threads;
        ASSERT_EQ(taken.size(), size_t(kParts)) << threads;
        for (int i = 0; i < kParts; ++i) EXPECT_EQ(taken[size_t(i)], i);
    }
}

TEST(ThreadPool, BandsCoverTheRowsOnTileRowsAndSmallWorkStaysWhole)
{
    const Rect r{3, 10, 1000, 1500};
    std::mutex m;
    std::vector<Rect> bands;
    // Bands can arrive on several threads and in any order, so they are collected under the mutex
    // and sorted by their top row afterwards.
    forEachBand(r, 8, [&](const Rect& b) {
        std::lock_guard lock(m);
        bands.push_back(b);
    });
    std::sort(bands.begin(), bands.end(), [](const Rect& a, const Rect& b) { return a.y < b.y; });
    ASSERT_FALSE(bands.empty());
    if (machinePool().threads() > 1) {
        EXPECT_GT(bands.size(), 1u);
    }
    // y carries the bottom of the previous band, so a gap or an overlap fails at the next band. It
    // starts at 10 and must end at 10 + 1500 = 1510.
    int32_t y = r.y;
    for (const Rect& b : bands) {
        EXPECT_EQ(b.y, y);
        EXPECT_EQ(b.x, r.x);
        EXPECT_EQ(b.w, r.w);
        // The first band starts at the rectangle's own top, which need not be aligned; only the
        // cuts between bands must be.
        if (b.y != r.y) {
            EXPECT_EQ(b.y % BandAlignRows, 0);
        }
        y = b.bottom();
    }
    EXPECT_EQ(y, r.bottom());

    int calls = 0;
    forEachBand(Rect{0, 0, 128, 128}, 1, [&](const Rect& b) {
        ++calls;
        EXPECT_EQ(b, (Rect{0, 0, 128, 128}));
    });
    EXPECT_EQ(calls, 1);
}

}  // namespace
