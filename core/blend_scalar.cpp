#include "core/blend.h"

void blendRowScalar(uint32_t* dst, const uint8_t* density, int count, uint32_t colour, int opacity)
{
    for (int i = 0; i < count; ++i) {
        int a = (int(density[i]) * opacity) >> 7;
        if (a == 0) continue;  // floor(0) = 0: the pixel stays as it is
        dst[i] = blendPixelConst(dst[i], colour, a);
    }
}
