/*
 * Gathers compressed layer records in memory on the caller's thread, then decodes them in parallel
 * into their planes. add() reads one record, full() tells the caller when to stop adding, and
 * inflateHeld() decodes what is held, returns the outcomes and empties the batch. Planes are kept
 * by pointer, so they must stay in place until then.
 */
#include "formats/layer_inflate.h"

#include <algorithm>
#include <new>

#include "core/density_plane.h"
#include "core/thread_pool.h"
#include "formats/byte_source.h"

namespace {

// Compressed bytes held at most before they are decoded.
constexpr size_t kBatchBytes = size_t(256) << 20;
// Memory the decodes running at once may hold together, counted as a whole plane each.
constexpr size_t kScratchBudget = size_t(512) << 20;

}  // namespace

bool LayerInflater::add(ByteSource& src, uint32_t limit, DensityPlane& plane, int record)
{
    Held h;
    h.cut = limit > src.remaining();
    h.size = uint32_t(std::min<uint64_t>(limit, src.remaining()));
    h.bytes.reset(new (std::nothrow) uint8_t[h.size ? h.size : 1]);
    if (!h.bytes) return false;
    uint32_t got = 0;
    while (got < h.size) {
        const size_t n = src.readSome(h.bytes.get() + got, h.size - got);
        if (n == 0) break;
        got += uint32_t(n);
    }
    h.size = got;
    h.plane = &plane;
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
    // Starts at 1 so that the division below is defined for an empty batch.
    size_t planeBytes = 1;
    for (const Held& h : held_) planeBytes = std::max(planeBytes, h.plane->byteSize());
    // On 8 threads, planes of 100 MiB give 512 / 100 = 5 decodes at once; 600 MiB gives 0, raised
    // to 1.
    const size_t slots = std::clamp<size_t>(kScratchBudget / planeBytes, 1, size_t(machinePool().threads()));
    for (size_t first = 0; first < held_.size(); first += slots) {
        const size_t n = std::min(slots, held_.size() - first);
        machinePool().run(int(n), [&](int k) {
            const Held& h = held_[first + size_t(k)];
            std::vector<uint8_t> scratch;
            InflateOutcome got = InflateOutcome::Failed;
            try {
                got = decode_(h.bytes.get(), h.size, *h.plane, scratch);
            } catch (const std::bad_alloc&) {
            }
            // Each task writes its own element, so no lock is needed and the order of adding is
            // kept.
            outcomes[first + size_t(k)] = Outcome{h.record, got, h.cut};
        });
    }
    held_.clear();
    heldBytes_ = 0;
    return outcomes;
}
