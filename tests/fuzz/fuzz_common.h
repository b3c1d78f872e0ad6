#pragma once
// Limits shared by the fuzz targets: small pictures and a pixel budget, so that a header claiming a
// huge picture fails fast instead of exhausting the fuzzer's memory.
#include "core/pixel_memory.h"
#include "formats/decode_limits.h"

inline void fuzzLimits()
{
    static bool done = false;
    if (!done) {
        setPictureMaxPixels(4u << 20);
        setPixelBudget(size_t(256) << 20);
        done = true;
    }
}
