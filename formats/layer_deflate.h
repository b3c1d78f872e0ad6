#pragma once
// Compresses the layers of a document on the machine's thread pool ahead of a writer that stores
// them in order: run() runs the writer on the calling thread while the pool's workers compress the
// layers, and the writer takes them with take() and release(). Each layer becomes the same zlib
// stream the writer would make itself, so the file's bytes do not depend on the number of threads.
// At most a few layers per thread, or more as long as they are small, are held compressed at a time.
//
// By default a layer becomes deflatePlane() of its plane. A custom job turns layer i into
// its compressed bytes itself (for formats that store layers in another pixel form); it runs on the
// pool's threads and must only read the document.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class Document;

class LayerDeflater {
public:
    using Job = std::function<bool(int layer, std::vector<uint8_t>& out)>;

    // threads: the layers compressed at once at most.
    LayerDeflater(const Document& doc, int threads);
    LayerDeflater(const Document& doc, Job job, int threads);
    LayerDeflater(const LayerDeflater&) = delete;
    LayerDeflater& operator=(const LayerDeflater&) = delete;

    // Runs write while the layers are compressed beside it; what write returns. One run at a time.
    bool run(const std::function<bool()>& write);
    // Waits for layer i (from the bottom), or compresses it here when no worker has begun it, and
    // returns its compressed bytes; null when it failed.
    const std::vector<uint8_t>* take(int i);
    // Frees layer i's bytes after the writer stored them, letting the workers go further.
    void release(int i);

private:
    struct Slot {
        enum State { Waiting, Running, Done, Failed } state = Waiting;
        std::vector<uint8_t> bytes;
    };
    // One part of the pool's work: layer i, once it is within reach of the writer.
    void work(int i);
    // Compresses layer i (mutex held on entry and on return).
    void compressHere(int i, std::unique_lock<std::mutex>& lock);
    // Stores a finished layer's outcome (mutex held).
    void storeOutcome(Slot& slot, bool ok, std::vector<uint8_t>& bytes);
    bool compress(int i, std::vector<uint8_t>& out) const;

    const Document& doc_;
    Job job_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int threads_ = 1;   // layers compressed at once at most
    int running_ = 0;   // layers being compressed
    int released_ = 0;  // layers below this index are stored and freed
    int window_ = 2;    // layers allowed ahead of the writer (compressed bytes held at once)
    size_t held_ = 0;   // compressed bytes done and not yet released
    // Small layers may run further ahead (while the writer makes a preview, say) as long as the
    // bytes held stay below this.
    static constexpr size_t kAheadBytes = size_t(64) << 20;
    bool stop_ = false;
};
