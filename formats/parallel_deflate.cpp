/*
 * Cuts the input into blocks that pool threads and the writing thread compress side by side, while
 * the writer emits them strictly in order. All of them share the block table, the written count
 * and the stop flag under one mutex, and one condition variable announces every change. The writer
 * compresses a block itself when nobody has started it, so it never waits for an idle pool.
 * Per-block checksums are merged along the way, and the trailer follows only after every block was
 * accepted.
 */
#include "formats/parallel_deflate.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>
#include <zlib.h>

#include "core/thread_pool.h"

namespace {

constexpr size_t kDictionary = 32768;

struct Block {
    enum State { Waiting, Running, Done, Failed } state = Waiting;
    std::vector<uint8_t> bytes;
    uint32_t adler = 1;
    size_t length = 0;
};

bool compressBlock(uint64_t total, uint64_t index, const DeflateInput& input, int level, Block& b)
{
    const uint64_t start = index * kParallelDeflateBlock;
    const size_t len = size_t(std::min<uint64_t>(kParallelDeflateBlock, total - start));
    // Block 0 has no dictionary. Block 1 starts at 1048576 and so reads its input from 1015808,
    // the 32768 earlier bytes going in front of its own.
    const size_t dict = size_t(std::min<uint64_t>(kDictionary, start));
    const bool last = start + len == total;
    std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[dict + len]);
    if (!in) return false;
    input(start - dict, dict + len, in.get());
    z_stream s{};
    // Negative window bits give raw deflate, since header and checksum may appear only once in the
    // joined stream.
    if (deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    bool ok = dict == 0 || deflateSetDictionary(&s, in.get(), uInt(dict)) == Z_OK;
    try {
        b.bytes.resize(deflateBound(&s, uLong(len)) + 16);
    } catch (...) {
        ok = false;
    }
    if (ok) {
        s.next_in = in.get() + dict;
        s.avail_in = uInt(len);
        s.next_out = b.bytes.data();
        s.avail_out = uInt(b.bytes.size());
        int ret = deflate(&s, last ? Z_FINISH : Z_SYNC_FLUSH);
        // Output space left over proves that the sync flush is complete; with none left, zlib
        // could still hold pending bytes.
        ok = last ? ret == Z_STREAM_END : (ret == Z_OK && s.avail_in == 0 && s.avail_out > 0);
        b.bytes.resize(b.bytes.size() - s.avail_out);
    }
    deflateEnd(&s);
    b.adler = uint32_t(adler32_z(1, in.get() + dict, len));
    b.length = len;
    return ok;
}

}  // namespace

bool deflateParallel(uint64_t total, const DeflateInput& input, int level, int threads,
                     const DeflateOutput& output)
{
    if (level < 0 || level > 9) level = 6;
    // Empty input still needs one block, which finishes the stream. 2621440 bytes make three
    // blocks, the last of 524288.
    const uint64_t count = total == 0 ? 1 : (total + kParallelDeflateBlock - 1) / kParallelDeflateBlock;
    if (count > 1u << 26) return false;
    threads = std::clamp(threads, 1, machinePool().threads());
    const uint64_t window = uint64_t(threads) * 2;

    std::vector<Block> blocks;
    try {
        blocks.resize(size_t(count));
    } catch (...) {
        return false;
    }
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t written = 0;
    int running = 0;
    bool stop = false;
    // Block i compressed by whichever thread gets to it first (mutex held on entry and on return).
    auto compressHere = [&](uint64_t i, std::unique_lock<std::mutex>& lock) {
        blocks[size_t(i)].state = Block::Running;
        ++running;
        lock.unlock();
        Block b;
        const bool ok = compressBlock(total, i, input, level, b);
        b.state = ok ? Block::Done : Block::Failed;
        lock.lock();
        --running;
        blocks[size_t(i)] = std::move(b);
        changed.notify_all();
    };
    // The pool's part for block i: once it is within the window ahead of the output.
    auto work = [&](int part) {
        const uint64_t i = uint64_t(part);
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] {
            // The window bounds how many finished blocks pile up in memory: with 4 threads and 3
            // blocks written, only blocks below 3 + 8 = 11 may start.
            return stop || blocks[size_t(i)].state != Block::Waiting ||
                   (running < threads && i < written + window);
        });
        if (stop || blocks[size_t(i)].state != Block::Waiting) return;
        compressHere(i, lock);
    };
    bool ok = true;
    uint32_t adler = 1;
    auto writeAll = [&] {
        // zlib header matching the level, as deflate itself writes it.
        const int flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
        uint8_t header[2] = {0x78, uint8_t(flevel << 6)};
        // The two header bytes, read as a big-endian number, must be divisible by 31. At level 6,
        // 0x7880 leaves 3, so 28 is added and the second byte becomes 0x9c.
        header[1] = uint8_t(header[1] + (31 - ((header[0] * 256 + header[1]) % 31)));
        ok = output(header, 2);
        for (uint64_t i = 0; ok && i < count; ++i) {
            std::unique_lock<std::mutex> lock(mutex);
            if (blocks[size_t(i)].state == Block::Waiting) compressHere(i, lock);
            changed.wait(lock, [&] { return blocks[size_t(i)].state != Block::Running; });
            // Moving takes the bytes but leaves the state in the table, so a pool part arriving
            // late still finds the block taken.
            Block b = std::move(blocks[size_t(i)]);
            written = i + 1;
            changed.notify_all();
            lock.unlock();
            if (b.state != Block::Done) {
                ok = false;
                break;
            }
            adler = uint32_t(adler32_combine(adler, b.adler, z_off_t(b.length)));
            ok = output(b.bytes.data(), b.bytes.size());
        }
        std::lock_guard<std::mutex> lock(mutex);
        // Releases the parts still waiting for the window, which after a failed write would no
        // longer advance.
        stop = true;
        changed.notify_all();
    };
    machinePool().runBeside(int(count), work, writeAll);
    if (!ok) return false;
    uint8_t trailer[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
    return output(trailer, 4);
}
