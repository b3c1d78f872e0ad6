// The forward DCT kernels: each form against a plain scalar transform written from the definitions,
// over blocks that reach the ends of the sample range, the rounding ties and the saturation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/cpu_check.h"
#include "core/forward_dct.h"

namespace {

constexpr int kStride = 24;  // the block sits inside a wider strip, as in the encoder

// The AAN butterflies on one line of eight samples step apart, one scalar operation at a time.
void scalarPass(float* p, int step)
{
    float tmp0 = p[0] + p[7 * step], tmp7 = p[0] - p[7 * step];
    float tmp1 = p[step] + p[6 * step], tmp6 = p[step] - p[6 * step];
    float tmp2 = p[2 * step] + p[5 * step], tmp5 = p[2 * step] - p[5 * step];
    float tmp3 = p[3 * step] + p[4 * step], tmp4 = p[3 * step] - p[4 * step];
    float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    p[0] = tmp10 + tmp11;
    p[4 * step] = tmp10 - tmp11;
    float z1 = (tmp12 + tmp13) * 0.707106781f;
    p[2 * step] = tmp13 + z1;
    p[6 * step] = tmp13 - z1;
    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    float z5 = (tmp10 - tmp12) * 0.382683433f;
    float z2 = 0.541196100f * tmp10 + z5;
    float z4 = 1.306562965f * tmp12 + z5;
    float z3 = tmp11 * 0.707106781f;
    float z11 = tmp7 + z3, z13 = tmp7 - z3;
    p[5 * step] = z13 + z2;
    p[3 * step] = z13 - z2;
    p[step] = z11 + z4;
    p[7 * step] = z11 - z4;
}

void scalarDctQuantize(const float* in, const float* divisors, int16_t out[64])
{
    float d[64];
    for (int r = 0; r < 8; ++r) std::memcpy(d + r * 8, in + r * kStride, 8 * sizeof(float));
    for (int r = 0; r < 8; ++r) scalarPass(d + r * 8, 1);
    for (int c = 0; c < 8; ++c) scalarPass(d + c, 8);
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
