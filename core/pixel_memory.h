#pragma once

#include <cstddef>
#include <cstdint>

// Allocation of pixel buffers for planes and images. Never throws: a buffer that cannot be
// obtained comes back as null. All buffers are 16-byte aligned.
//
// A budget on the bytes held by all live pixel buffers can be set so that out-of-memory paths can be
// exercised without exhausting the machine; by default there is no budget.

uint8_t* pixelAlloc(size_t bytes);
void pixelFree(void* buffer);

// Bytes currently held by live pixel buffers.
size_t pixelBytesInUse();

// Limit on pixelBytesInUse(); an allocation that would exceed it fails. 0 = no limit.
void setPixelBudget(size_t bytes);
size_t pixelBudget();
