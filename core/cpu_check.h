#pragma once

#include <cstdint>

// The processor check of start-up: CPUID must be available, leaf 0 must report a maximum leaf of at
// least 1 and leaf 1 must report MMX (EDX bit 23).
bool processorSupported();

// Whether the processor (and the system) can run AVX2 code: the one feature check behind every
// vector kernel (see simd_kernels.h).
bool processorHasAvx2();

// The decision itself, from the values CPUID reported.
constexpr bool processorSupportedBy(bool hasCpuid, uint32_t maxLeaf, uint32_t leaf1Edx)
{
    return hasCpuid && maxLeaf >= 1 && (leaf1Edx & (1u << 23)) != 0;
}
