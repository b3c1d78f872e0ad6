// The forward DCT kernels: each form against a plain scalar transform written from the definitions,
// over blocks that reach the ends of the sample range, the rounding ties and the saturation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/cpu_check.h"
#include "core/forward_dct.h"
#include "tests/support/scalar_dct.h"

namespace {

constexpr int kStride = 24;  // the block sits inside a wider strip, as in the encoder

void scalarDctQuantize(const float* in, const float* divisors, int16_t out[64])
{
    float d[64];
    for (int r = 0; r < 8; ++r) std::memcpy(d + r * 8, in + r * kStride, 8 * sizeof(float));
    for (int r = 0; r < 8; ++r) scalarDctPass(d + r * 8, 1);
    for (int c = 0; c < 8; ++c) scalarDctPass(d + c, 8);
    for (int i = 0; i < 64; ++i) {
        const long v = long(d[i] * divisors[i] + 16384.5f) - 16384;
        out[i] = int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
    }
}

struct BlockKind {
    const char* what;
    float (*sample)(std::mt19937&, int x, int y);
};

const BlockKind kKinds[] = {
    {"noise over the whole range", [](std::mt19937& rng, int, int) { return float(int(rng() % 256) - 128); }},
    {"flat", [](std::mt19937&, int, int) { return 37.0f; }},
    {"checkerboard at the ends", [](std::mt19937&, int x, int y) { return (x + y) % 2 ? 127.0f : -128.0f; }},
    {"soft stroke with grain",
     [](std::mt19937& rng, int x, int y) { return float((x * 9 + y * 5) % 120 - 60 + int(rng() % 8)); }},
    {"sums beyond the sample range",
     [](std::mt19937& rng, int, int) { return float(int(rng() % 65536) - 32768); }},
};

using Form = void (*)(const float*, int, const float*, int16_t*);

TEST(ForwardDct, EveryFormMatchesTheScalarTransform)
{
    std::vector<Form> forms = {forwardDctQuantizeSse2};
    if (processorHasAvx2()) forms.push_back(forwardDctQuantizeAvx2);
    std::mt19937 rng(5);
    std::vector<float> strip(size_t(8) * kStride);
    float divisors[64];
    for (const BlockKind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        for (int round = 0; round < 200; ++round) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < kStride; ++x) strip[size_t(y) * kStride + x] = kind.sample(rng, x, y);
            // Divisors of quantizers 1..255 with the scale factors, and plain 1/8 so ties land exactly.
            for (int i = 0; i < 64; ++i)
                divisors[i] =
                    round % 4 == 0 ? 0.125f : float(1.0 / ((1 + rng() % 255) * (0.3 + (i % 9) * 0.2)));
            const float* block = strip.data() + (round % 3) * 8;
            int16_t expect[64];
            scalarDctQuantize(block, divisors, expect);
            for (size_t f = 0; f < forms.size(); ++f) {
                int16_t got[64];
                forms[f](block, kStride, divisors, got);
                ASSERT_EQ(0, std::memcmp(got, expect, sizeof got)) << "form " << f << " round " << round;
            }
        }
    }
}

}  // namespace
