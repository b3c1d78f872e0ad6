/*
 * Converts composites and single layers into PNG rasters, and the write functions pass those
 * rasters on to the PNG writer. An opaque composite becomes indexed if its colours fit a palette
 * and 24-bit otherwise; layers carry their density either as alpha or as a palette index. Each
 * conversion fills a local raster and moves it to the caller last, so a failure leaves the
 * caller's raster alone and no file is written. Pixels start one byte into each raster row,
 * because a PNG scanline begins with its filter byte.
 */
#include "formats/png_export.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/density_plane.h"
#include "core/image32.h"
#include "formats/bmp_writer.h"
#include "formats/png_writer.h"

namespace {

// Open-addressing set of up to 256 colours (24-bit keys) mapping to their palette index.
class ColourIndex {
public:
    // Filling with 0xff bytes makes each key equal kEmpty, which no 24-bit colour can match.
    ColourIndex() { std::memset(keys_, 0xff, sizeof keys_); }
    // Index of c, adding it when new; -1 when a 257th colour would be needed.
    int lookup(uint32_t c)
    {
        // The product wraps at 32 bits and its top 9 bits pick the slot; colour 1 gives 2654435761
        // >> 23 = 316.
        uint32_t h = (c * 2654435761u) >> 23;  // 9 bits: 512 slots
        for (;;) {
            if (keys_[h] == c) return values_[h];
            if (keys_[h] == kEmpty) {
                // With at most 256 of the 512 slots used, a probe always meets the colour or a
                // free slot, so the loop ends. The cap also keeps indices within the 8 bits of
                // values_.
                if (count_ == 256) return -1;
                keys_[h] = c;
                values_[h] = uint8_t(count_);
                order_[count_] = c;
                return count_++;
            }
            // Linear probing, wrapping from slot 511 to 0.
            h = (h + 1) & 511;
        }
    }
    int count() const { return count_; }
    // Colours come back in the order they were first added. Valid only for i below count(), as the
    // rest of order_ is not initialised.
    uint32_t colour(int i) const { return order_[i]; }

private:
    static constexpr uint32_t kEmpty = 0xffffffffu;
    uint32_t keys_[512];
    uint8_t values_[512];
    uint32_t order_[256];
    int count_ = 0;
};

}  // namespace

bool compositeToPngRaster(const Image32& image, PngRaster& raster)
{
    if (image.isEmpty()) return false;
    const int32_t w = image.width, h = image.height;
    std::unique_ptr<ColourIndex> index(new (std::nothrow) ColourIndex);
    if (!index) return false;
    bool fits = true;
    const size_t n = image.pixelCount();
    // A masked pixel cannot have this value, so the first one is always looked up. After that,
    // runs of one colour cost a single lookup.
    uint32_t last = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        // Alpha is dropped, so 0xff102030 and 0x00102030 share one palette entry.
        uint32_t c = image.pixels[i] & 0x00ffffffu;
        if (c == last) continue;
        last = c;
        if (index->lookup(c) < 0) {
            fits = false;
            break;
        }
    }
    PngRaster r;
    // Palette order follows first appearance in the image, row by row from its start.
    if (fits) {
        if (!r.allocate(8, uint32_t(w), uint32_t(h)) || !r.allocatePalette(index->count())) return false;
        for (int i = 0; i < index->count(); ++i) {
            uint32_t c = index->colour(i);
            r.palette[size_t(i) * 3] = uint8_t(c >> 16);
            r.palette[size_t(i) * 3 + 1] = uint8_t(c >> 8);
            r.palette[size_t(i) * 3 + 2] = uint8_t(c);
        }
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* s = image.row(y);
            uint8_t* d = r.row(uint32_t(y)) + 1;
            // The first pass added each of these colours, so lookup only finds existing entries
            // here and cannot return -1.
            for (int32_t x = 0; x < w; ++x) d[x] = uint8_t(index->lookup(s[x] & 0x00ffffffu));
        }
    } else {
        if (!r.allocate(24, uint32_t(w), uint32_t(h))) return false;
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* s = image.row(y);
            uint8_t* d = r.row(uint32_t(y)) + 1;
            for (int32_t x = 0; x < w; ++x, d += 3) {
                uint32_t p = s[x];
                // PNG wants red first, so 0x00ff8000 is stored as 255, 128, 0.
                d[0] = uint8_t(p >> 16);
                d[1] = uint8_t(p >> 8);
                d[2] = uint8_t(p);
            }
        }
    }
    raster = std::move(r);
    return true;
}

bool writeCompositePng(const std::string& path, const Image32& image, int level)
{
    PngRaster r;
    return compositeToPngRaster(image, r) && writePngFile(path, r, level);
}

// Always 32-bit, even if the image is fully opaque. Colour and alpha are copied as they stand,
// with no scaling of one by the other.
bool transparentCompositeToPngRaster(const Image32& image, PngRaster& raster)
{
    if (image.isEmpty()) return false;
    PngRaster r;
    if (!r.allocate(32, uint32_t(image.width), uint32_t(image.height))) return false;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t* s = image.row(y);
        uint8_t* d = r.row(uint32_t(y)) + 1;
        for (int32_t x = 0; x < image.width; ++x, d += 4) {
            uint32_t p = s[x];
            d[0] = uint8_t(p >> 16);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p);
            d[3] = uint8_t(p >> 24);
        }
    }
    raster = std::move(r);
    return true;
}

bool writeTransparentCompositePng(const std::string& path, const Image32& image)
{
    PngRaster r;
    return transparentCompositeToPngRaster(image, r) && writePngFile(path, r, 6);
}

// Each pixel gets the same colour and its density as alpha: density 0 is fully transparent yet
// still carries the colour. The top byte of colour is ignored.
bool layerToRgbaPngRaster(const DensityPlane& plane, uint32_t colour, PngRaster& raster)
{
    if (plane.isEmpty()) return false;
    PngRaster r;
    if (!r.allocate(32, uint32_t(plane.width), uint32_t(plane.height))) return false;
    const uint8_t cr = uint8_t(colour >> 16), cg = uint8_t(colour >> 8), cb = uint8_t(colour);
    for (int32_t y = 0; y < plane.height; ++y) {
        const uint8_t* s = plane.row(y);
        uint8_t* d = r.row(uint32_t(y)) + 1;
        for (int32_t x = 0; x < plane.width; ++x, d += 4) {
            d[0] = cr;
            d[1] = cg;
            d[2] = cb;
            d[3] = s[x];
        }
    }
    raster = std::move(r);
    return true;
}

bool writeLayerRgbaPng(const std::string& path, const DensityPlane& plane, uint32_t colour)
{
    PngRaster r;
    return layerToRgbaPngRaster(plane, colour, r) && writePngFile(path, r, 6);
}

// The density itself is the palette index, so the file keeps all 256 levels exactly, whatever ink
// and paper are. The palette therefore has 256 entries even when the layer uses few of them.
bool layerToIndexedPngRaster(const DensityPlane& plane, uint32_t ink, uint32_t paper, PngRaster& raster)
{
    if (plane.isEmpty()) return false;
    PngRaster r;
    if (!r.allocate(8, uint32_t(plane.width), uint32_t(plane.height)) || !r.allocatePalette(256))
        return false;
    for (int i = 0; i < 256; ++i) {
        uint32_t c = bmpRampColour(i, ink, paper);
        r.palette[size_t(i) * 3] = uint8_t(c >> 16);
        r.palette[size_t(i) * 3 + 1] = uint8_t(c >> 8);
        r.palette[size_t(i) * 3 + 2] = uint8_t(c);
    }
    // Copied row by row, and only width bytes each, because plane and raster rows are laid out
    // differently.
    for (int32_t y = 0; y < plane.height; ++y)
        std::memcpy(r.row(uint32_t(y)) + 1, plane.row(y), size_t(plane.width));
    raster = std::move(r);
    return true;
}

bool writeLayerIndexedPng(const std::string& path, const DensityPlane& plane, uint32_t ink, uint32_t paper)
{
    PngRaster r;
    return layerToIndexedPngRaster(plane, ink, paper, r) && writePngFile(path, r, 6);
}
