/*
 * Counts non-zero density bytes: for one plane it visits the runs its occupancy marks and sums
 * each contiguous row piece; for many planes it runs that count as one pool task per plane.
 */
#include "core/ink_count.h"

#include "core/density_plane.h"
#include "core/thread_pool.h"

namespace {

// Written without branches so that it vectorises.
uint64_t nonZero(const uint8_t* p, int32_t n)
{
    uint64_t count = 0;
    for (int32_t i = 0; i < n; ++i) count += p[i] != 0;
    return count;
}

}  // namespace

uint64_t inkedPixelCount(const DensityPlane& plane)
{
    if (plane.isEmpty()) return 0;
    uint64_t count = 0;
    plane.occupancy().forEachMarkedRun(Rect{0, 0, plane.width, plane.height}, [&](const Rect& r) {
        for (int32_t y = r.y; y < r.bottom(); ++y)
            plane.forEachRowPiece(y, r.x, r.w,
                                  [&](int32_t, int32_t n, const uint8_t* p) { count += nonZero(p, n); });
    });
    return count;
}

std::vector<uint64_t> inkedPixelCounts(const std::vector<const DensityPlane*>& planes)
{
    std::vector<uint64_t> counts(planes.size(), 0);
    // Each task writes its own element of a vector sized beforehand, so the tasks need no lock.
    machinePool().run(int(planes.size()),
                      [&](int i) { counts[size_t(i)] = inkedPixelCount(*planes[size_t(i)]); });
    return counts;
}
