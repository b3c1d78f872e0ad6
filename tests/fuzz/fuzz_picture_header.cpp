// Picture size from the file header (BMP, PNG, JPEG marker walk, GIF), and the rule that the size
// checked is the size decoded: whenever the decoder of that kind accepts the data, its picture has
// exactly the size the header gave.
#include <cstddef>
#include <cstdint>

#include "core/image32.h"
#include "formats/bmp_decoder.h"
#include "formats/byte_source.h"
#include "formats/gif_decoder.h"
#include "formats/jpeg_decoder.h"
#include "formats/picture_header.h"
#include "formats/png_reader.h"
#include "fuzz_common.h"

namespace {

// The decoded size by the kind the first bytes name; false when the decoder refuses the data.
bool decodedSize(const uint8_t* data, size_t size, int64_t& w, int64_t& h)
{
    Image32 img;
    bool ok = false;
    if (data[0] == 0x89) {
        MemorySource src(data, size);
        PngRaster r;
        if (!readPngRaster(src, r)) return false;
        w = r.width;
        h = r.height;
        return true;
    }
    if (data[0] == 'B')
        ok = decodeBmp(data, size, img);
    else if (data[0] == 0xFF)
        ok = decodeJpeg(data, size, img);
    else
        ok = decodeGif(data, size, img);
    w = img.width;
    h = img.height;
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzLimits();
    MemorySource src(data, size);
    int64_t w = 0, h = 0;
    if (!readPictureSize(src, w, h)) return 0;
    int64_t dw = 0, dh = 0;
    if (decodedSize(data, size, dw, dh) && (dw != w || dh != h)) __builtin_trap();
    return 0;
}
