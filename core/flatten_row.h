#pragma once
// Row kernels of the export flattens. For every pixel i of a row the layer weight is
// a = (density[i] * opacity) >> 7 (opacity 0..128); where a is 0 the pixel stays as it is.
//
// Opaque flatten: blue, green and red p become p + trunc((c - p) * a / 255), with c the matching byte
// of colour; the spare byte is kept.
// Flatten with transparency (non-premultiplied colour, coverage in the spare byte g): with
// f = a / 255 and g = spare / 255 in double precision, h = f + g - f g and g' = g (1 - f), each colour
// byte becomes trunc((p g' + c f) / h + 0.5) and the spare byte trunc(h 255 + 0.5).
//
// The vector forms produce exactly the bytes of the scalar ones.
#include <cstdint>

using FlattenRowFn = void (*)(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);

void flattenRowScalar(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);
void flattenRowSse2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);
// Only when the processor has AVX2 (processorHasAvx2()); the *Best forms are those of the program's
// table (simd_kernels.h).
void flattenRowAvx2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);
FlattenRowFn flattenRowBest();

// Several layers flattened in order into the same row (density[j], colours[j], opacities[j], bottom
// first); the result equals flattening them one after another.
using FlattenRowsFn = void (*)(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                               const int* opacities, int layers, int count);
// One layer after another through flattenRowSse2.
void flattenRowsSse2Loop(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                         const int* opacities, int layers, int count);
// Groups of four layers per pass over the row; only with AVX2.
void flattenRowsAvx2(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                     const int* opacities, int layers, int count);
FlattenRowsFn flattenRowsBest();

void flattenAlphaRowScalar(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);
// Skips groups of 16 pixels without ink and computes the others one at a time.
void flattenAlphaRowSse2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);
// Four pixels per step in double lanes; only with AVX2.
void flattenAlphaRowAvx2(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity);
FlattenRowFn flattenAlphaRowBest();

// Several layers flattened with transparency in order into the same row, as FlattenRowsFn; the result
// equals flattening them one after another.
void flattenAlphaRowsSse2Loop(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                              const int* opacities, int layers, int count);
// Eight pixels per step through every layer; only when flattenAlphaRowsAvx2Available().
bool flattenAlphaRowsAvx2Available();
void flattenAlphaRowsAvx2(uint32_t* dst, const uint8_t* const* density, const uint32_t* colours,
                          const int* opacities, int layers, int count);
FlattenRowsFn flattenAlphaRowsBest();
