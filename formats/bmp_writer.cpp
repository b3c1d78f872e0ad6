/*
 * Writes 32-bit images as 24-bit BMPs and density planes as 8-bit palette BMPs. Both sink writers
 * work out the file size first, since the header holds it, then send headers and rows in order
 * without patching anything later. The file variants run the same writers on a temporary file,
 * which replaces the target only if all of it succeeded.
 */
#include "formats/bmp_writer.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/density_plane.h"
#include "core/image32.h"

namespace {

// Fills the 14-byte file header and the 40-byte picture header. Fields not set here stay 0, which
// means no compression and a full palette. The positive height tells readers that the bottom row
// comes first.
void fillHeaders(uint8_t h[54], uint32_t fileSize, uint32_t offset, int32_t w, int32_t hgt, int bits,
                 uint32_t ppm)
{
    std::memset(h, 0, 54);
    h[0] = 'B';
    h[1] = 'M';
    storeU32le(h + 2, fileSize);
    storeU32le(h + 10, offset);
    storeU32le(h + 14, 40);
    storeU32le(h + 18, uint32_t(w));
    storeU32le(h + 22, uint32_t(hgt));
    storeU16le(h + 26, 1);
    storeU16le(h + 28, uint16_t(bits));
    storeU32le(h + 38, ppm);
    storeU32le(h + 42, ppm);
}

// Runs write on a sink for path. Its result decides between dropping the temporary file and
// committing it, so write must return false on any failure.
template <typename Write>
bool toFile(const std::string& path, Write&& write)
{
    FileSink sink;
    if (!sink.open(path)) return false;
    if (!write(sink)) {
        sink.abort();
        return false;
    }
    return sink.commit();
}

}  // namespace

uint32_t bmpRampColour(int i, uint32_t ink, uint32_t paper)
{
    uint32_t out = 0;
    for (int k = 0; k < 24; k += 8) {
        int p = int((paper >> k) & 255), c = int((ink >> k) & 255);
        // Signed arithmetic is needed because ink is often darker than paper. Paper 200, ink 101
        // and i 128 give -12672 / 255 = -49, so 151; truncation leans towards the paper. The top
        // byte stays 0.
        out |= uint32_t(p + i * (c - p) / 255) << k;
    }
    return out;
}

bool writeCompositeBmp(ByteSink& sink, const Image32& image)
{
    if (image.isEmpty()) return false;
    const size_t stride = (size_t(image.width) * 3 + 3) & ~size_t(3);
    const uint64_t fileSize = 54 + uint64_t(stride) * uint64_t(image.height);
    // The header's size field has 32 bits, so a larger file cannot be described.
    if (fileSize > 0xffffffffu) return false;
    uint8_t h[54];
    fillHeaders(h, uint32_t(fileSize), 54, image.width, image.height, 24, 96);
    if (!sink.write(h, sizeof h)) return false;
    // Row by row through one buffer; the image keeps its bottom row first, as BMP wants.
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[stride]);
    if (!row) return false;
    // The pixel loop writes width * 3 bytes, so the padding keeps these zeros in each row.
    std::memset(row.get(), 0, stride);
    for (int32_t m = 0; m < image.height; ++m) {
        const uint32_t* s = image.pixels + size_t(m) * size_t(image.width);
        uint8_t* d = row.get();
        for (int32_t x = 0; x < image.width; ++x, d += 3) {
            uint32_t p = s[x];
            d[0] = uint8_t(p);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p >> 16);
        }
        if (!sink.write(row.get(), stride)) return false;
    }
    return sink.ok();
}

bool writeLayerBmp(ByteSink& sink, const DensityPlane& plane, uint32_t ink, uint32_t paper)
{
    if (plane.isEmpty()) return false;
    // 1078 is the 54 header bytes plus 256 palette entries of 4 bytes. Plane rows go out with
    // their own stride, which must therefore be the width rounded up to a multiple of 4, as BMP
    // rows are.
    const uint64_t fileSize = 1078 + uint64_t(plane.stride) * uint64_t(plane.height);
    if (fileSize > 0xffffffffu) return false;
    uint8_t h[54];
    fillHeaders(h, uint32_t(fileSize), 1078, plane.width, plane.height, 8, 3780);
    uint8_t pal[1024];
    for (int i = 0; i < 256; ++i) storeU32le(pal + i * 4, bmpRampColour(i, ink, paper));
    if (!sink.write(h, sizeof h) || !sink.write(pal, sizeof pal)) return false;
    // The plane is walked backwards to put its last row first in the file.
    for (int32_t y = plane.height - 1; y >= 0; --y)
        if (!sink.write(plane.row(y), size_t(plane.stride))) return false;
    return sink.ok();
}

bool writeCompositeBmpFile(const std::string& path, const Image32& image)
{
    // Checked here too, so that an empty image does not even open a temporary file.
    if (image.isEmpty()) return false;
    return toFile(path, [&](ByteSink& s) { return writeCompositeBmp(s, image); });
}

bool writeLayerBmpFile(const std::string& path, const DensityPlane& plane, uint32_t ink, uint32_t paper)
{
    if (plane.isEmpty()) return false;
    return toFile(path, [&](ByteSink& s) { return writeLayerBmp(s, plane, ink, paper); });
}
