/*
 * Weighs a large operation's need against the machine before it starts, giving up undo records one
 * at a time until the need fits or none are left.
 */
#include "core/memory_room.h"

#include "core/document.h"
#include "core/history.h"
#include "core/memory_headroom.h"

bool makeRoom(History& history, uint64_t bytes)
{
    return makeRoom(history, MemoryNeed{bytes, bytes});
}

bool makeRoom(History& history, const MemoryNeed& need)
{
    if (machineCanGive(need)) return true;
    // The machine is asked again after each drop, so no more records go than the need calls for.
    while (history.dropOldestRecord())
        if (machineCanGive(need)) return true;
    return false;
}

bool roomAfterHistory(const History& history, const MemoryNeed& need)
{
    const uint64_t held = history.heldBytes();
    // Clamped at zero because the unsigned subtraction would wrap: with 30 bytes held a need of
    // 100 becomes 70, with 150 held it becomes 0.
    const auto less = [held](uint64_t v) { return v > held ? v - held : 0; };
    return machineCanGive(MemoryNeed{less(need.addressSpace), less(need.resident)});
}

uint64_t layerBytes(const Document& doc)
{
    return uint64_t(doc.width > 0 ? doc.width : 0) * uint64_t(doc.height > 0 ? doc.height : 0);
}

uint64_t inkBytes(const DensityPlane& plane)
{
    constexpr uint64_t kTileBytes = uint64_t(1) << (2 * TileOccupancy::TileShift);
    return uint64_t(plane.occupancy().markedCount()) * kTileBytes;
}

uint64_t inkBytes(const Document& doc)
{
    uint64_t total = 0;
    for (const auto& layer : doc.layers) total += inkBytes(layer->plane);
    return total;
}
