#pragma once
// Whether this machine can give what a document of a given shape needs, asked before the document
// is built from a file so that a file declaring more than the machine has is refused cleanly instead
// of the program being killed by the system half way.
//
// A document needs address space for every plane at its full size (planes are reserved whole and
// committed only where written) and memory for what is always written: the display composite and
// the tile maps. The ink comes on top as the layers are read.
#include <cstdint>

struct MemoryNeed {
    uint64_t addressSpace = 0;  // bytes reserved
    uint64_t resident = 0;      // bytes committed before any ink
};

// The need of a w x h document of `layers` layers, with extraImages 32-bit images of its size that
// the reader works with.
MemoryNeed documentMemoryNeed(int64_t w, int64_t h, int64_t layers, int extraImages = 0);

// False when the address-space limit of the process, the system's commit limit (strict
// overcommit) or the memory available (with swap) cannot hold the need.
bool machineCanGive(const MemoryNeed& need);

// For tests: pretend the machine has at most this many bytes of memory available (0 = ask the
// system).
void setMemoryCeiling(uint64_t bytes);
