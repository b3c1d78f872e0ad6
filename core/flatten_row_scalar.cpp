/*
 * Computes both flattens one pixel at a time in plain integer and double arithmetic; the vector
 * rows hand their leftover pixels to these functions, so a rounding changed here must change there
 * too.
 */
#include <cmath>

#include "core/flatten_row.h"

void flattenRowScalar(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity)
{
    for (int i = 0; i < count; ++i) {
        const int a = (int(density[i]) * opacity) >> 7;
        if (a == 0) continue;
        uint32_t v = dst[i] & 0xff000000u;
        for (int k = 0; k < 24; k += 8) {
            int p = int((dst[i] >> k) & 255u);
            const int c = int((colour >> k) & 255u);
            // The division truncates towards zero, not down: p 200, c 100 and a 128 give -12800 /
            // 255 = -50, so p becomes 150.
            p += (c - p) * a / 255;
            v |= uint32_t(p) << k;
        }
        dst[i] = v;
    }
}

void flattenAlphaRowScalar(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity)
{
    const double cb = double(colour & 255u), cg = double((colour >> 8) & 255u),
                 cr = double((colour >> 16) & 255u);
    for (int i = 0; i < count; ++i) {
        const int a = (int(density[i]) * opacity) >> 7;
        // A weight of at least 1 keeps f, and so h, above zero; without this skip a pixel with
        // spare byte 0 would divide by zero below.
        if (a == 0) continue;
        const uint32_t v = dst[i];
        const double f = a / 255.0;
        const double g = double(v >> 24) / 255.0;
        const double h = f + g - f * g;
        const double g2 = g * (1.0 - f);
        auto mix = [&](double pc, double c) { return uint32_t(std::trunc((pc * g2 + c * f) / h + 0.5)); };
        const uint32_t b = mix(double(v & 255u), cb);
        const uint32_t gg = mix(double((v >> 8) & 255u), cg);
        const uint32_t r = mix(double((v >> 16) & 255u), cr);
        const uint32_t s = uint32_t(std::trunc(h * 255.0 + 0.5));
        dst[i] = (s << 24) | (r << 16) | (gg << 8) | b;
    }
}
