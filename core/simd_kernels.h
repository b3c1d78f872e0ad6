#pragma once
// The vector kernels of the program in one table, chosen once: the AVX2 forms where the processor
// has AVX2, else the SSE2 baseline of x86-64. LINETTA_SIMD=baseline in the environment holds the
// whole program to the baseline, so that both paths can be run and compared; both give the same
// bytes.
#include <cstddef>
#include <cstdint>

#include "core/blend.h"
#include "core/flatten_row.h"
#include "core/forward_dct.h"

using PlaneBytesFn = void (*)(uint8_t* dst, const uint8_t* src, size_t n);
using PlaneMergeFn = void (*)(uint8_t* dst, const uint8_t* src, size_t n, unsigned opacity);
using AccumulateRowFn = void (*)(int32_t* acc, const uint8_t* m, int32_t w, int n);

struct SimdKernels {
    bool avx2 = false;  // the AVX2 forms are in use
    BlendRowFn blendRow = nullptr;
    BlendRowsFn blendRows = nullptr;
    BlendRowsFn blendShortRows = nullptr;  // the short runs a stroke sample recomposites
    FlattenRowFn flattenRow = nullptr;
    FlattenRowsFn flattenRows = nullptr;
    FlattenRowFn flattenAlphaRow = nullptr;
    FlattenRowsFn flattenAlphaRows = nullptr;  // every layer of a span in one pass
    // The plane byte kernels for spans long enough to gain from the wider form.
    PlaneBytesFn unionBytesWide = nullptr;
    PlaneBytesFn subtractBytesWide = nullptr;
    PlaneMergeFn mergeScaledBytesWide = nullptr;
    AccumulateRowFn accumulateRow = nullptr;            // the vertical pass of the Lanczos scaling
    ForwardDctQuantizeFn forwardDctQuantize = nullptr;  // the JPEG encoder's transform
};

// The name and the value of the switch.
constexpr const char* kSimdSwitch = "LINETTA_SIMD";
constexpr const char* kSimdBaseline = "baseline";

// The table of a path: the AVX2 one only where the processor has AVX2 (else the baseline).
SimdKernels simdKernelsFor(bool avx2);
// The program's table, chosen once from the processor and the switch.
const SimdKernels& simdKernels();
