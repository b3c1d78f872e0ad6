#pragma once
// Separable Lanczos-3 resampling of 8-bit planes with 16.16 fixed-point weights.
#include <cstdint>
#include <functional>
#include <vector>

// The filter taps of one axis resized from `from` to `to` samples: output i reads
// index[i * taps + k] with weight weight[i * taps + k] for k = 0..taps-1.
struct LanczosAxis {
    int taps = 0;
    std::vector<int32_t> index;
    std::vector<int32_t> weight;
};

// L(x) = sin(pi x) sin(pi x / 3) / (x^2 pi^2 / 3), 1 near 0 and 0 from |x| = 3.
double lanczos3(double x);

// acc[j] += m[j] * w for j = 0..n-1: one intermediate row of the vertical pass; the AVX2 form only
// when the processor has AVX2.
void accumulateRowBaseline(int32_t* acc, const uint8_t* m, int32_t w, int n);
void accumulateRowAvx2(int32_t* acc, const uint8_t* m, int32_t w, int n);

// Builds the taps; false when from or to is not positive or memory is short.
bool lanczosAxis(int from, int to, LanczosAxis& out);

// Resamples src (sw x sh, rows of sstride bytes) into dst (dw x dh, rows of dstride bytes),
// horizontally first into an intermediate of dw x sh, then vertically. Only the first dw bytes of
// each dst row are written. False when a work buffer cannot be allocated (dst untouched then).
bool lanczosScale(const uint8_t* src, int sw, int sh, int sstride, uint8_t* dst, int dw, int dh, int dstride);
// The same, handing each output row (dw bytes, top first) to row(i, bytes) instead of storing it.
bool lanczosScaleRows(const uint8_t* src, int sw, int sh, int sstride, int dw, int dh,
                      const std::function<void(int, const uint8_t*)>& row);
