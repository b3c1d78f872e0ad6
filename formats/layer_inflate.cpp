#include "formats/layer_inflate.h"

#include <algorithm>
#include <new>

#include "core/thread_pool.h"
#include "formats/byte_source.h"

namespace {

// Compressed bytes held at most before they are inflated.
constexpr size_t kBatchBytes = size_t(256) << 20;

}  // namespace

bool LayerInflater::add(ByteSource& src, uint64_t limit, uint8_t* out, size_t outSize, int record)
{
    Held h;
    h.cut = limit > src.remaining();
    h.size = size_t(std::min<uint64_t>(limit, src.remaining()));
    h.bytes.reset(new (std::nothrow) uint8_t[h.size ? h.size : 1]);
    if (!h.bytes) return false;
    size_t got = 0;
    while (got < h.size) {
        const size_t n = src.readSome(h.bytes.get() + got, h.size - got);
        if (n == 0) break;
        got += n;
    }
    h.size = got;
    h.out = out;
    h.outSize = outSize;
    h.record = record;
    try {
        held_.push_back(std::move(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    heldBytes_ += held_.back().size;
    return true;
}

bool LayerInflater::full() const
{
    return int(held_.size()) >= machinePool().threads() || heldBytes_ >= kBatchBytes;
}

std::vector<LayerInflater::Outcome> LayerInflater::inflateHeld()
{
    std::vector<Outcome> outcomes(held_.size());
    machinePool().run(int(held_.size()), [&](int k) {
        const Held& h = held_[size_t(k)];
        MemorySource src(h.bytes.get(), h.size);
        size_t produced = 0;
        const InflateOutcome got = inflateRecordPartially(src, h.size, h.out, h.outSize, produced);
        // The output was not cleared beforehand: what the record did not fill becomes empty.
        std::fill(h.out + produced, h.out + h.outSize, uint8_t(0));
        outcomes[size_t(k)] = Outcome{h.record, got, h.cut};
    });
    held_.clear();
    heldBytes_ = 0;
    return outcomes;
}
