/*
 * Fills a table of function pointers with either the AVX2 or the baseline kernels and gives the
 * program one shared copy of it. The shared table is built on the first call of simdKernels() and
 * stays fixed afterwards, so a later change of the environment has no effect. The Best functions
 * read single entries from that table, while simdKernelsFor() builds a fresh one for the path
 * asked for.
 */
#include "core/simd_kernels.h"

#include <cstdlib>
#include <cstring>

#include "core/cpu_check.h"
#include "core/lanczos.h"
#include "core/lower_composite_runs.h"
#include "core/plane_kernels.h"

SimdKernels simdKernelsFor(bool avx2)
{
    SimdKernels k;
    if (avx2 && processorHasAvx2()) {
        k.avx2 = true;
        k.blendRow = blendRowAvx2;
        k.blendRows = blendRowsAvx2;
        k.blendShortRows = blendShortRowsAvx2;
        k.flattenRow = flattenRowAvx2;
        k.flattenRows = flattenRowsAvx2;
        k.flattenAlphaRow = flattenAlphaRowAvx2;
        // This entry needs a check of its own: where it fails, the SSE2 loop stands in although
        // k.avx2 stays true.
        k.flattenAlphaRows =
            flattenAlphaRowsAvx2Available() ? flattenAlphaRowsAvx2 : flattenAlphaRowsSse2Loop;
        k.unionBytesWide = unionBytesAvx2;
        k.subtractBytesWide = subtractBytesAvx2;
        k.mergeScaledBytesWide = mergeScaledBytesAvx2;
        k.accumulateRow = accumulateRowAvx2;
        k.forwardDctQuantize = forwardDctQuantizeAvx2;
        return k;
    }
    k.blendRow = blendRowSse2;
    k.blendRows = blendRowsScalarLoop;
    k.blendShortRows = blendRowsScalarLoop;
    k.flattenRow = flattenRowSse2;
    k.flattenRows = flattenRowsSse2Loop;
    k.flattenAlphaRow = flattenAlphaRowSse2;
    k.flattenAlphaRows = flattenAlphaRowsSse2Loop;
    k.unionBytesWide = unionBytesSse2;
    k.subtractBytesWide = subtractBytesSse2;
    k.mergeScaledBytesWide = mergeScaledBytesSse2;
    k.accumulateRow = accumulateRowBaseline;
    k.forwardDctQuantize = forwardDctQuantizeSse2;
    return k;
}

const SimdKernels& simdKernels()
{
    static const SimdKernels chosen = [] {
        const char* value = std::getenv(kSimdSwitch);
        // Only the exact value "baseline" turns AVX2 off; an unset variable or other text asks for
        // it, subject to the processor check.
        return simdKernelsFor(!(value && std::strcmp(value, kSimdBaseline) == 0));
    }();
    return chosen;
}

BlendRowFn blendRowBest()
{
    return simdKernels().blendRow;
}

BlendRowsFn blendRowsBest()
{
    return simdKernels().blendRows;
}

BlendRowsFn blendShortRowsBest()
{
    return simdKernels().blendShortRows;
}

FlattenRowFn flattenRowBest()
{
    return simdKernels().flattenRow;
}

FlattenRowsFn flattenRowsBest()
{
    return simdKernels().flattenRows;
}

FlattenRowFn flattenAlphaRowBest()
{
    return simdKernels().flattenAlphaRow;
}

FlattenRowsFn flattenAlphaRowsBest()
{
    return simdKernels().flattenAlphaRows;
}
