#pragma once
// The forward DCT of an 8 x 8 block in single-precision floating point (the AAN factorisation, rows
// first, then columns) with the quantization folded into one multiply per coefficient. Both forms run
// the same operations on every sample in the same order, so they give the same coefficients; the plain
// name in the kernel table (simd_kernels.h) picks one. The AVX2 form may only be called when the
// processor has AVX2.
#include <cstdint>

// Row r of the block at in + r * stride. out receives, in natural order, the coefficient times its
// divisor rounded half up (ties towards plus infinity) and saturated to 16 bits.
using ForwardDctQuantizeFn = void (*)(const float* in, int stride, const float* divisors, int16_t out[64]);

void forwardDctQuantizeSse2(const float* in, int stride, const float* divisors, int16_t out[64]);
void forwardDctQuantizeAvx2(const float* in, int stride, const float* divisors, int16_t out[64]);

// The AAN butterfly constants and the rounding of the quantization, shared by both forms.
constexpr float kDctC707 = 0.707106781f;
constexpr float kDctC382 = 0.382683433f;
constexpr float kDctC541 = 0.541196100f;
constexpr float kDctC1306 = 1.306562965f;
// Adding the bias before truncation rounds half up for every value above minus the bias.
constexpr float kDctRoundBias = 16384.5f;
constexpr int kDctRoundOffset = 16384;
