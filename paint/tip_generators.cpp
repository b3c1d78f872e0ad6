/*
 * Computes round brush tips by supersampling: a texel is sampled at 5 x 5 points, and those inside
 * the disc are counted for the hard tip or weighted by squared radius for the gradient. Both
 * divide by 25 whatever the number inside, so outside samples weigh as zero and the rim is
 * antialiased. The make functions check the index, and for gradients clamp the levels, before
 * generating; the installer blanks the whole set before filling the first three tips.
 */
#include "paint/tip_generators.h"

#include <cstring>

namespace {
constexpr double kRimSquared = 2450.25;  // 49.5 squared

// Calls f(r2) for the 25 sample points of texel row i, column j that lie inside the disc.
template <typename F>
void forInsideSamples(int i, int j, F&& f)
{
    for (int k = 0; k < 5; ++k) {
        // Sample offsets are 0 to 0.8 from the texel's low edge, so texel 50 starts exactly at the
        // centre and texel 0 covers -50 to -49.2.
        const double x = i - 50 + 0.2 * k;
        for (int l = 0; l < 5; ++l) {
            const double y = j - 50 + 0.2 * l;
            const double r2 = x * x + y * y;
            if (r2 <= kRimSquared) f(r2);
        }
    }
}

const char kHardName[] = "\x83\x79\x83\x93/\x8d\x64";  // ペン/硬
const char kSoftName[] = "\x83\x79\x83\x93/\x8f\x5f";  // ペン/柔
const char kBrushName[] = "\x83\x75\x83\x89\x83\x56";  // ブラシ
const char kEmptyName[] = "------";
}  // namespace

void generateHardDisc(uint8_t texels[kTipTexels])
{
    for (int i = 0; i < kTipSide; ++i) {
        for (int j = 0; j < kTipSide; ++j) {
            int n = 0;
            forInsideSamples(i, j, [&](double) { ++n; });
            // For row 0, column 50, just the x values -49.4 and -49.2 are inside, so n is 10 and
            // the texel becomes 102.
            texels[i * kTipSide + j] = uint8_t((255 * n) / 25);
        }
    }
}

void generateGradient(uint8_t texels[kTipTexels], int outer, int centre)
{
    for (int i = 0; i < kTipSide; ++i) {
        for (int j = 0; j < kTipSide; ++j) {
            int sum = 0;
            forInsideSamples(i, j, [&](double r2) {
                // The level is linear in squared radius, not radius: with outer 64 and centre 255,
                // half way to the rim still gives 64 + 191 * 0.75, cut to 207.
                sum += int(outer + (centre - outer) * (kRimSquared - r2) / kRimSquared);
            });
            texels[i * kTipSide + j] = uint8_t(sum / 25);
        }
    }
}

void makeHardTip(TipSet& set, int index)
{
    if (index < 0 || index >= kTipCount) return;
    generateHardDisc(set.tips[index].texels);
}

void makeGradientTip(TipSet& set, int index, int outer, int centre)
{
    if (index < 0 || index >= kTipCount) return;
    // Levels outside 0..255 would wrap when the average is narrowed to a byte.
    outer = outer < 0 ? 0 : (outer > 255 ? 255 : outer);
    centre = centre < 0 ? 0 : (centre > 255 ? 255 : centre);
    generateGradient(set.tips[index].texels, outer, centre);
}

void installBuiltinTipSet(TipSet& set)
{
    for (int i = 0; i < kTipCount; ++i) {
        std::memset(set.tips[i].texels, 0, kTipTexels);
        setTipName(set.tips[i], kEmptyName);
    }
    setTipName(set.tips[0], kHardName);
    makeHardTip(set, 0);
    setTipName(set.tips[1], kSoftName);
    makeGradientTip(set, 1, 64, 255);
    setTipName(set.tips[2], kBrushName);
    makeGradientTip(set, 2, 0, 192);
    set.modified = true;
}
