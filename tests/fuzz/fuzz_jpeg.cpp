// The jpeg picture decoder.
#include <cstddef>
#include <cstdint>

#include "core/image32.h"
#include "formats/jpeg_decoder.h"
#include "fuzz_common.h"

// Decodes each input under the shared limits and drops the result, so only crashes count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzLimits();
    Image32 img;
    decodeJpeg(data, size, img);
    return 0;
}
