#pragma once
// Limits shared by the fuzz targets. By default they are lowered (pictures of at most 4 Mpixels, a
// 256 MB pixel budget), so that a header claiming a huge picture fails fast instead of exhausting
// the fuzzer's memory. With LINETTA_FUZZ_REAL_LIMITS=1 in the environment the program's own limits
// apply instead (pictures up to 2^27 pixels, documents up to 9000 x 9000, no budget); see README.md
// for the run options that mode needs.
#include <cstdlib>
#include <cstring>

#include "core/pixel_memory.h"
#include "formats/decode_limits.h"

inline bool fuzzRealLimits()
{
    const char* real = std::getenv("LINETTA_FUZZ_REAL_LIMITS");
    return real && std::strcmp(real, "1") == 0;
}

inline void fuzzLimits()
{
    static bool done = false;
    if (!done) {
        if (!fuzzRealLimits()) {
            setPictureMaxPixels(4u << 20);
            setPixelBudget(size_t(256) << 20);
        }
        done = true;
    }
}
