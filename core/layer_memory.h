#pragma once
// Where the memory of a layer goes. Every threshold that decides it lives here, and tidyLayerMemory()
// is the one decision: a layer nobody draws on keeps its ink packed when that is worth it, else the
// densely inked parts of its rows get huge pages (within a budget), else it stays as it is.
// Callers: the document's idle hook for the layers left behind, and every bulk writer (file readers,
// whole-image transforms) for the layers it wrote.
#include <cstddef>

class DensityPlane;

struct LayerMemoryPolicy {
    // Huge pages come in blocks of this size; the rows of a plane are judged block by block.
    static constexpr size_t HugePageBytes = size_t(2) << 20;
    // Buffers from this size on are placed on huge-page boundaries before their first touch.
    static constexpr size_t HugeAlignedBytes = 4 * HugePageBytes;
    // Planes below this size come from the heap: a mapping of their own would cost a page and a
    // system call each.
    static constexpr size_t MappedPlaneBytes = size_t(64) << 10;
    // Bytes of dense layers one idle call gives huge pages at most, so that a layer switch or a
    // pen-up after work on many layers does not stall (huge pages cost a copy of what they cover).
    static constexpr size_t IdleHugePageBudget = size_t(32) << 20;
    // Layer records of planes from this size on are decoded whole: there zlib's time on the long
    // runs of zeros of sparse layers outweighs the cost of a scratch plane.
    static constexpr size_t WholeDecodeBytes = size_t(32) << 20;

    // Packing is worth it when the packed blocks take at most three quarters of the memory the rows
    // hold.
    static constexpr bool packWorthIt(size_t packedBytes, size_t rowBytes)
    {
        return packedBytes * 4 <= rowBytes * 3;
    }
    // A block of rows is dense enough for huge pages when at least half of its tiles may hold ink: a
    // huge page then costs at most twice the memory of the small pages it replaces.
    static constexpr bool hugePagesWorthIt(size_t inkedTiles, size_t tiles)
    {
        return 2 * inkedTiles >= tiles;
    }
    // A band of rows read from a file is written straight into the plane (no buffer) when the band
    // above it has ink in at least seven eighths of its tiles: its zeros would cost no memory worth
    // saving.
    static constexpr bool bandInkedAllOver(size_t inkedTiles, size_t tiles)
    {
        return 8 * inkedTiles >= 7 * tiles;
    }
};

enum class LayerMemoryOutcome { packed, hugePages, kept };

// The decision for a plane nobody writes now: packed when worth it, else its dense blocks given huge
// pages (within *budget, which it takes down; no budget: all of them), else kept as it is. Not while
// another thread uses the plane.
LayerMemoryOutcome tidyLayerMemory(DensityPlane& plane, size_t* budget = nullptr);
