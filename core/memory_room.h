#pragma once
// Room for a large operation before it allocates: the machine must be able to give what the
// operation needs, and undo records are given up, oldest first, when that makes the room. An
// operation refused here leaves the document as it was, where going ahead could see the program
// killed by the system when the memory it was promised runs out.
#include <cstdint>

#include "core/memory_headroom.h"

class DensityPlane;
class Document;
class History;

// False when the machine cannot give `bytes` even with every undo record that may go gone (the
// records given up stay gone).
bool makeRoom(History& history, uint64_t bytes);
// The same for a need of address space and resident memory apart.
bool makeRoom(History& history, const MemoryNeed& need);
// Whether giving up the history's records could let the machine give `need` (their bytes come
// back to the machine when they go): asked before records are given up for an uncertain gain.
bool roomAfterHistory(const History& history, const MemoryNeed& need);
// The bytes of one layer of the document (what a fill of the whole layer may write and record).
uint64_t layerBytes(const Document& doc);
// The bytes of the tiles that may hold ink: what a copy of the plane's ink takes.
uint64_t inkBytes(const DensityPlane& plane);
// The same for every layer of the document (what copies of every layer would take).
uint64_t inkBytes(const Document& doc);
