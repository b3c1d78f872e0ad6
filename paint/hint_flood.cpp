#include "paint/hint_flood.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "core/thread_pool.h"
#include "paint/span_flood.h"

namespace {

constexpr uint8_t kMixedRegion = 254;  // a region with hints of several labels, or left open
constexpr uint8_t kVisited = 1;        // the orphan search's mark in the scratch grid
constexpr int kLevels = 256;
constexpr uint32_t kPopsPerReport = 1u << 20;

// First in, first out per cost level; the lowest level that holds pixels goes first. Levels only
// rise while a flood runs, so each level is drained once.
struct LevelQueues {
    std::array<std::deque<uint32_t>, kLevels> fifo;
    void push(uint8_t level, uint32_t i) { fifo[level].push_back(i); }
};

struct Flood {
    const HintFloodSetup& setup;
    PaddedGrid& labels;
    PaddedGrid& regions;
    const ColorizeProgress& progress;
    int32_t w, h;
    ptrdiff_t pitch;

    bool report(int share) const  // share of this step done, in thousandths
    {
        if (!progress) return true;
        const int span = setup.progressTo - setup.progressFrom;
        return progress(setup.progressFrom + span * std::clamp(share, 0, 1000) / 1000);
    }
    bool onInk(size_t i) const { return setup.lines->bytes[i] != 0; }
    uint8_t cost(size_t i) const { return setup.cost->bytes[i]; }
};

// Which labels have a pixel off the ink; hint pixels on the ink are taken out of labels, and those
// of labels without any pixel off the ink are kept in orphans (by label).
void sortHintPixels(Flood& f, std::vector<std::vector<uint32_t>>& orphans)
{
    const int hints = f.setup.hints;
    std::vector<uint8_t> offInk(size_t(hints) + 1, 0);
    for (int32_t y = 0; y < f.h; ++y) {
        const uint8_t* l = f.labels.row(y);
        const uint8_t* d = f.setup.lines->row(y);
        for (int32_t x = 0; x < f.w; ++x)
            if (l[x] && !d[x]) offInk[l[x]] = 1;
    }
    orphans.assign(size_t(hints) + 1, {});
    for (int32_t y = 0; y < f.h; ++y) {
        uint8_t* l = f.labels.row(y);
        const uint8_t* d = f.setup.lines->row(y);
        for (int32_t x = 0; x < f.w; ++x) {
            if (!l[x] || !d[x]) continue;
            if (!offInk[l[x]]) orphans[l[x]].push_back(uint32_t(f.labels.index(x, y)));
            l[x] = 0;
        }
    }
}

// The pixel off the ink, not yet labelled, that an orphan's pixels reach over the lowest ridge;
// it becomes a seed of the orphan's label. The scratch grid is left clear.
void seedOrphan(Flood& f, uint8_t label, const std::vector<uint32_t>& pixels)
{
    LevelQueues q;
    std::vector<uint32_t> visited;
    uint8_t* marks = f.regions.bytes.get();
    for (uint32_t i : pixels) {
        if (marks[i]) continue;
        marks[i] = kVisited;
        visited.push_back(i);
        q.push(f.cost(i), i);
    }
    const ptrdiff_t step[4] = {-1, 1, -f.pitch, f.pitch};
    bool found = false;
    for (int level = 0; level < kLevels && !found; ++level) {
        auto& fifo = q.fifo[size_t(level)];
        while (!fifo.empty() && !found) {
            const uint32_t i = fifo.front();
            fifo.pop_front();
            if (!f.onInk(i) && f.labels.bytes[i] == 0) {
                f.labels.bytes[i] = label;
                found = true;
                break;
            }
            for (ptrdiff_t s : step) {
                const size_t n = size_t(ptrdiff_t(i) + s);
                if (marks[n]) continue;  // the border is marked too: the scratch grid's border is 1
                marks[n] = kVisited;
                visited.push_back(uint32_t(n));
                q.push(uint8_t(std::max<int>(level, f.cost(n))), uint32_t(n));
            }
        }
    }
    for (uint32_t i : visited) marks[i] = 0;
}

// Marks in regions every region (4-connected pixels of cost 0) that holds a hint: with its label, or
// kMixedRegion when it holds several. Without borderIsNone, regions at the picture's edge without a
// hint are marked kMixedRegion (left open).
bool markRegions(Flood& f)
{
    const PaddedGrid& cost = *f.setup.cost;
    auto flood = [&](int32_t x, int32_t y, uint8_t from, uint8_t to) {
        return floodSpans(
            f.w, f.h, x, y,
            [&](int32_t px, int32_t py) { return cost.at(px, py) == 0 && f.regions.at(px, py) == from; },
            [&](int32_t x0, int32_t x1, int32_t py) {
                std::memset(f.regions.row(py) + x0, to, size_t(x1 - x0 + 1));
            });
    };
    for (int32_t y = 0; y < f.h; ++y) {
        const uint8_t* l = f.labels.row(y);
        const uint8_t* c = cost.row(y);
        for (int32_t x = 0; x < f.w; ++x) {
            if (!l[x] || c[x]) continue;
            const uint8_t r = f.regions.at(x, y);
            if (r == l[x] || r == kMixedRegion) continue;
            if (!flood(x, y, r, r == 0 ? l[x] : kMixedRegion)) return false;
        }
    }
    if (f.setup.borderIsNone) return true;
    for (int32_t x = 0; x < f.w; ++x)
        for (int32_t y : {0, f.h - 1})
            if (cost.at(x, y) == 0 && f.regions.at(x, y) == 0 && !flood(x, y, 0, kMixedRegion)) return false;
    for (int32_t y = 0; y < f.h; ++y)
        for (int32_t x : {0, f.w - 1})
            if (cost.at(x, y) == 0 && f.regions.at(x, y) == 0 && !flood(x, y, 0, kMixedRegion)) return false;
    return true;
}

// Regions with one label take it at once, those without a hint take kNoFlat; the pixels of mixed
// and open regions keep what they hold (their hints).
void labelWholeRegions(Flood& f)
{
    forEachBand(Rect{0, 0, f.w, f.h}, 1, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y) {
            const uint8_t* c = f.setup.cost->row(y);
            const uint8_t* r = f.regions.row(y);
            uint8_t* l = f.labels.row(y);
            for (int32_t x = 0; x < f.w; ++x) {
                if (c[x]) continue;
                if (r[x] == 0)
                    l[x] = kNoFlat;
                else if (r[x] != kMixedRegion)
                    l[x] = r[x];
            }
        }
    });
}

// Every labelled pixel next to an unlabelled one, in scan order, at its own cost; then the labels
// spread by the lowest ridge.
bool spread(Flood& f)
{
    LevelQueues q;
    uint8_t* l = f.labels.bytes.get();
    const ptrdiff_t step[4] = {-1, 1, -f.pitch, f.pitch};
    for (int32_t y = 0; y < f.h; ++y) {
        for (int32_t x = 0; x < f.w; ++x) {
            const size_t i = f.labels.index(x, y);
            if (!l[i]) continue;
            for (ptrdiff_t s : step)
                if (!l[ptrdiff_t(i) + s]) {
                    q.push(f.cost(i), uint32_t(i));
                    break;
                }
        }
    }
    const uint64_t pixels = uint64_t(f.w) * uint64_t(f.h);
    uint64_t pops = 0;
    for (int level = 0; level < kLevels; ++level) {
        auto& fifo = q.fifo[size_t(level)];
        while (!fifo.empty()) {
            const uint32_t i = fifo.front();
            fifo.pop_front();
            const uint8_t label = l[i];
            for (ptrdiff_t s : step) {
                const size_t n = size_t(ptrdiff_t(i) + s);
                if (l[n]) continue;  // the border holds kNoFlat
                l[n] = label;
                q.push(uint8_t(std::max<int>(level, f.cost(n))), uint32_t(n));
            }
            if (++pops % kPopsPerReport == 0 && !f.report(int(pops * 1000 / std::max<uint64_t>(pixels, 1))))
                return false;
        }
        fifo = {};  // drained for good: give its memory back
    }
    return true;
}

}  // namespace

FloodResult floodHints(const HintFloodSetup& setup, PaddedGrid& labels, PaddedGrid& scratch,
                       const ColorizeProgress& progress)
{
    if (!setup.lines || !setup.cost || labels.isEmpty()) return FloodResult::OutOfMemory;
    const int32_t w = labels.width, h = labels.height;
    if (!scratch.create(w, h)) return FloodResult::OutOfMemory;
    labels.setBorder(kNoFlat);
    try {
        Flood f{setup, labels, scratch, progress, w, h, labels.pitch};
        std::vector<std::vector<uint32_t>> orphans;
        sortHintPixels(f, orphans);
        scratch.setBorder(kVisited);
        for (int k = 1; k <= setup.hints && k < int(orphans.size()); ++k)
            if (!orphans[size_t(k)].empty()) seedOrphan(f, uint8_t(k), orphans[size_t(k)]);
        scratch.setBorder(0);
        if (!f.report(0)) return FloodResult::Cancelled;
        if (!markRegions(f)) return FloodResult::OutOfMemory;
        labelWholeRegions(f);
        if (!f.report(100)) return FloodResult::Cancelled;
        if (!spread(f)) return FloodResult::Cancelled;
    } catch (const std::bad_alloc&) {
        return FloodResult::OutOfMemory;
    }
    return FloodResult::Done;
}
