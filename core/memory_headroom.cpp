/*
 * Works out how much address space and how much written memory a document of a given size takes,
 * and tests both against the limits that Linux reports. documentMemoryNeed turns the dimensions
 * into a MemoryNeed; machineCanGive holds its address-space part against the process limit and the
 * commit limit, and its resident part against the memory available. A limit that cannot be read
 * counts as no limit. A ceiling set by setMemoryCeiling replaces the system's figure in the
 * resident test alone.
 */
#include "core/memory_headroom.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "core/density_plane.h"

namespace {

std::atomic<uint64_t> ceiling{0};

// What stays free for everything else: the program, its windows and the kernel's own use.
constexpr uint64_t Reserve = uint64_t(128) << 20;
constexpr int OvercommitStrict = 2;

// A "Name: value kB" line of /proc/meminfo in bytes; false when it is not there.
bool meminfo(const char* name, uint64_t& bytes)
{
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return false;
    char line[256];
    const size_t n = std::strlen(name);
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        // The colon has to follow the name at once, or a name would also match a longer one that
        // starts with it. Equal first n characters mean the line is at least n long, so line[n] is
        // at worst its terminator.
        if (std::strncmp(line, name, n) == 0 && line[n] == ':' &&
            std::sscanf(line + n + 1, "%llu", &kb) == 1) {
            bytes = uint64_t(kb) * 1024;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

long readIntFile(const char* path, long fallback)
{
    std::FILE* f = std::fopen(path, "r");
    if (!f) return fallback;
    long v = fallback;
    if (std::fscanf(f, "%ld", &v) != 1) v = fallback;
    std::fclose(f);
    return v;
}

uint64_t addressSpaceInUse()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    // The first field of statm is the total program size in pages, the quantity that RLIMIT_AS
    // limits.
    unsigned long long pages = 0;
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

bool addressSpaceFits(uint64_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    const uint64_t used = addressSpaceInUse();
    // The first test keeps the subtraction from wrapping below zero. With a limit of 1000 and 400
    // used, 600 bytes fit and 601 do not.
    return used < uint64_t(limit.rlim_cur) && bytes <= uint64_t(limit.rlim_cur) - used;
}

bool commitFits(uint64_t bytes)
{
    // Only strict overcommit counts reserved address space as committed memory.
    if (readIntFile("/proc/sys/vm/overcommit_memory", 0) != OvercommitStrict) return true;
    uint64_t limit = 0, committed = 0;
    if (!meminfo("CommitLimit", limit) || !meminfo("Committed_AS", committed)) return true;
    return committed < limit && bytes <= limit - committed;
}

bool residentFits(uint64_t bytes)
{
    uint64_t available = ceiling.load(std::memory_order_relaxed);
    if (available == 0) {
        uint64_t swap = 0;
        if (!meminfo("MemAvailable", available)) return true;
        // The result may be ignored: swap stays 0 when the line is not found.
        meminfo("SwapFree", swap);
        available += swap;
        if (available < Reserve) return false;
        available -= Reserve;
    }
    return bytes <= available;
}

}  // namespace

MemoryNeed documentMemoryNeed(int64_t w, int64_t h, int64_t layers, int extraImages)
{
    MemoryNeed need;
    if (w <= 0 || h <= 0 || layers < 0) return need;
    const uint64_t plane = uint64_t(DensityPlane::strideFor(int32_t(w))) * uint64_t(h);
    const uint64_t image = uint64_t(w) * uint64_t(h) * 4;
    // Both divisions round up so that a partly covered tile counts: with 64-pixel tiles a height
    // of 100 gives (100 + 63) / 64 = 2 tile rows. Each plane's map is charged one byte per tile.
    const uint64_t tiles = uint64_t((DensityPlane::strideFor(int32_t(w)) + TileOccupancy::TileSize - 1) /
                                    TileOccupancy::TileSize) *
                           uint64_t((h + TileOccupancy::TileSize - 1) / TileOccupancy::TileSize);
    const uint64_t planes = uint64_t(layers) + 2;  // the layers, the stroke plane and the backup plane
    need.addressSpace = planes * plane + (1 + uint64_t(extraImages)) * image;
    need.resident = (1 + uint64_t(extraImages)) * image + planes * tiles;
    return need;
}

bool machineCanGive(const MemoryNeed& need)
{
    return addressSpaceFits(need.addressSpace) && commitFits(need.addressSpace) &&
           residentFits(need.resident);
}

void setMemoryCeiling(uint64_t bytes)
{
    ceiling.store(bytes, std::memory_order_relaxed);
}
