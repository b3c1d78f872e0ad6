/*
 * Resizes a byte plane in two one-dimensional passes that share one weight builder. lanczosAxis
 * turns a size change into source indices and weights for every output sample; lanczosScaleRows
 * applies the horizontal set to each source row, keeps the rounded bytes in an intermediate, then
 * sums whole intermediate rows into each output row and hands that to a callback. lanczosScale is
 * the same call with a callback that copies into a buffer. The row sum has a baseline and an AVX2
 * form, picked through simdKernels().
 */
#include "core/lanczos.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/simd_kernels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

inline uint8_t fixedToByte(int64_t acc)
{
    // Adding half of 65536 rounds to nearest: 98304 (1.5) becomes 131072 and gives 2. The negative
    // lobes can push a sum below 0 or above 255, so both ends are clamped.
    acc += 32768;
    if (acc < 0) return 0;
    acc >>= 16;
    return acc > 255 ? 255 : uint8_t(acc);
}

inline int clampIndex(int64_t i, int n)
{
    return i < 0 ? 0 : (i >= n ? n - 1 : int(i));
}

}  // namespace

// The loop is the same for both; the compiler widens it for the target.
__attribute__((optimize("O3"))) void accumulateRowBaseline(int32_t* acc, const uint8_t* m, int32_t w, int n)
{
    for (int j = 0; j < n; ++j) acc[j] += int32_t(m[j]) * w;
}

// Only this function is compiled for AVX2, so the rest of the file still runs on processors
// without it.
__attribute__((target("avx2"), optimize("O3"))) void accumulateRowAvx2(int32_t* acc, const uint8_t* m,
                                                                       int32_t w, int n)
{
    for (int j = 0; j < n; ++j) acc[j] += int32_t(m[j]) * w;
}

double lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 2.220446049250313e-16)  // 2^-52
        return 1.0;
    if (x >= 3.0) return 0.0;
    return std::sin(kPi * x) * std::sin(kPi * x / 3.0) / (x * x * kPi * kPi / 3.0);
}

bool lanczosAxis(int from, int to, LanczosAxis& out)
{
    if (from <= 0 || to <= 0) return false;
    const bool enlarge = from < to;
    // When shrinking, the kernel spans six output samples, so the taps are 6 * from / to rounded
    // up: 100 to 50 gives 649 / 50 = 12.
    const int64_t taps64 = enlarge ? 6 : (int64_t(to) + 6 * int64_t(from) - 1) / to;
    const int64_t total = taps64 * to;
    if (total > (int64_t(1) << 31) / 2) return false;
    const int taps = int(taps64);
    try {
        out.index.assign(size_t(total), 0);
        out.weight.assign(size_t(total), 0);
    } catch (const std::bad_alloc&) {
        out.index.clear();
        out.weight.clear();
        return false;
    }
    out.taps = taps;
    std::vector<double> raw;
    try {
        raw.resize(size_t(taps));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const double o = from, n = to;
    for (int i = 0; i < to; ++i) {
        int64_t first;
        if (enlarge) {
            // c is the output's centre in source samples. From 2 to 4, output 0 has c = 0.25 and
            // first = -3, and clamping turns -3..2 into indices 0, 0, 0, 0, 1, 1.
            double c = o * (i + 0.5) / n;
            first = int64_t(std::floor(c - 2.5));
            for (int k = 0; k < taps; ++k) raw[k] = lanczos3(double(first + k) + 0.5 - c);
        } else {
            first = int64_t(std::floor(o * (i - 2.5) / n + 0.5));
            // Distances are measured in output samples here, which widens the kernel over the
            // source samples that merge.
            for (int k = 0; k < taps; ++k) raw[k] = lanczos3(n * (double(first + k) + 0.5) / o - (i + 0.5));
        }
        double sum = 0;
        for (int k = 0; k < taps; ++k) sum += raw[k];
        int32_t* idx = &out.index[size_t(i) * taps];
        int32_t* wt = &out.weight[size_t(i) * taps];
        for (int k = 0; k < taps; ++k) {
            idx[k] = clampIndex(first + k, from);
            // Dividing by the sum makes the weights add up to about 65536, so flat areas keep
            // their value. Truncation loses less than 1 per tap: with 6 taps and bytes of 255 that
            // is under 1530, far below the rounding half of 32768.
            wt[k] = sum != 0 ? int32_t(std::trunc(raw[k] / sum * 65536.0)) : 0;
        }
    }
    return true;
}

bool lanczosScale(const uint8_t* src, int sw, int sh, int sstride, uint8_t* dst, int dw, int dh, int dstride)
{
    return lanczosScaleRows(src, sw, sh, sstride, dw, dh, [&](int i, const uint8_t* bytes) {
        std::memcpy(dst + size_t(i) * size_t(dstride), bytes, size_t(dw));
    });
}

// Every work buffer is allocated before the first call of row, so a false return means row was
// never called. The bytes handed over lie in a buffer reused for the next row, so the callback
// must copy what it keeps.
bool lanczosScaleRows(const uint8_t* src, int sw, int sh, int sstride, int dw, int dh,
                      const std::function<void(int, const uint8_t*)>& row)
{
    LanczosAxis hx, vy;
    if (!lanczosAxis(sw, dw, hx) || !lanczosAxis(sh, dh, vy)) return false;
    std::unique_ptr<uint8_t[]> midBuffer(new (std::nothrow) uint8_t[size_t(dw) * size_t(sh)]);
    if (!midBuffer) return false;
    uint8_t* mid = midBuffer.get();
    // Weights of one output sum to about 65536 with small negative lobes, so a row sum of bytes
    // times weights stays far inside 32 bits.
    std::unique_ptr<int32_t[]> accBuffer(new (std::nothrow) int32_t[size_t(dw)]);
    std::unique_ptr<uint8_t[]> outBuffer(new (std::nothrow) uint8_t[size_t(dw)]);
    if (!accBuffer || !outBuffer) return false;
    int32_t* acc = accBuffer.get();

    // Horizontal pass: every source row into a row of the intermediate. Outputs whose taps were not
    // clamped read consecutive source bytes, which lets the dot product run without the index table.
    std::vector<uint8_t> contiguous;
    try {
        contiguous.resize(size_t(dw));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int j = 0; j < dw; ++j) {
        const int32_t* idx = &hx.index[size_t(j) * hx.taps];
        bool c = true;
        for (int k = 1; k < hx.taps && c; ++k) c = idx[k] == idx[0] + k;
        contiguous[size_t(j)] = c;
    }
    const int taps = hx.taps;
    for (int y = 0; y < sh; ++y) {
        const uint8_t* s = src + size_t(y) * sstride;
        uint8_t* m = mid + size_t(y) * dw;
        const int32_t* idx = hx.index.data();
        const int32_t* wt = hx.weight.data();
        for (int j = 0; j < dw; ++j, idx += taps, wt += taps) {
            int32_t a = 0;
            if (contiguous[size_t(j)]) {
                const uint8_t* q = s + idx[0];
                for (int k = 0; k < taps; ++k) a += int32_t(q[k]) * wt[k];
            } else {
                for (int k = 0; k < taps; ++k) a += int32_t(s[idx[k]]) * wt[k];
            }
            m[j] = fixedToByte(a);
        }
    }

    // Vertical pass: each output row accumulates whole intermediate rows, so the inner loop runs
    // along a row and reads memory in order.
    const AccumulateRowFn accumulate = simdKernels().accumulateRow;
    for (int i = 0; i < dh; ++i) {
        const int32_t* idx = &vy.index[size_t(i) * vy.taps];
        const int32_t* wt = &vy.weight[size_t(i) * vy.taps];
        for (int j = 0; j < dw; ++j) acc[j] = 0;
        for (int k = 0; k < vy.taps; ++k) {
            const int32_t w = wt[k];
            if (w == 0) continue;
            accumulate(acc, mid + size_t(idx[k]) * dw, w, dw);
        }
        uint8_t* d = outBuffer.get();
        for (int j = 0; j < dw; ++j) d[j] = fixedToByte(acc[j]);
        row(i, d);
    }
    return true;
}
