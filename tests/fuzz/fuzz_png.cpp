// PNG reader: chunks, inflate, filters and the conversion to pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/byte_source.h"
#include "formats/png_reader.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzLimits();
    MemorySource src(data, size);
    PngRaster r;
    if (readPngRaster(src, r)) {
        std::vector<uint8_t> px(size_t(r.width) * r.height * 4);
        pngRasterToBgra(r, px.data());
    }
    return 0;
}
