#pragma once
// Compresses the layers of a document on worker threads ahead of a writer that stores them in
// order. Each layer becomes the same zlib stream the writer would make itself, so the file's bytes
// do not depend on the number of threads. At most a few layers per thread, or more as long as they
// are small, are held compressed at a time.
//
// By default a layer becomes deflatePlane() of its plane. A custom job turns layer i into
// its compressed bytes itself (for formats that store layers in another pixel form); it runs on the
// worker threads and must only read the document.
#include <condition_variable>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class Document;

class LayerDeflater {
public:
    using Job = std::function<bool(int layer, std::vector<uint8_t>& out)>;

    LayerDeflater(const Document& doc, int threads);
    LayerDeflater(const Document& doc, Job job, int threads);
    ~LayerDeflater();
    LayerDeflater(const LayerDeflater&) = delete;
    LayerDeflater& operator=(const LayerDeflater&) = delete;

    // Waits for layer i (from the bottom) and returns its compressed bytes; null when it failed.
    const std::vector<uint8_t>* take(int i);
    // Frees layer i's bytes after the writer stored them, letting the workers go further.
    void release(int i);

private:
    struct Slot {
        enum State { Waiting, Running, Done, Failed } state = Waiting;
        std::vector<uint8_t> bytes;
    };
    void work();
    // Stores a finished layer's outcome (mutex held).
    void storeOutcome(Slot& slot, bool ok, std::vector<uint8_t>& bytes);
    bool compress(int i, std::vector<uint8_t>& out) const;

    void start(int threads);

    const Document& doc_;
    Job job_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int next_ = 0;      // next layer a worker picks up
    int released_ = 0;  // layers below this index are stored and freed
    int window_ = 2;    // layers allowed ahead of the writer (compressed bytes held at once)
    size_t held_ = 0;   // compressed bytes done and not yet released
    // Small layers may run further ahead (while the writer makes a preview, say) as long as the
    // bytes held stay below this.
    static constexpr size_t kAheadBytes = size_t(64) << 20;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};
