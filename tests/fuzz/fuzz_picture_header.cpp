// Picture size from the file header (BMP, PNG, JPEG marker walk, GIF).
#include <cstddef>
#include <cstdint>

#include "formats/byte_source.h"
#include "formats/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemorySource src(data, size);
    int64_t w, h;
    readPictureSize(src, w, h);
    return 0;
}
