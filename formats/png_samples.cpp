/*
 * Expands the inflated and unfiltered sample rows of a PNG into raster pixels, and answers the
 * layout questions that must be settled before inflating. The order of calls matters:
 * pngTakeTransparency fills the key or alphas in PngFormat, and pngStoredAsRaster and
 * pngConvertStored both choose the output shape from them. pngPasses then lays out the stored
 * data, pngStoredBytes sizes the buffer from that layout, and pngConvertStored walks the same
 * passes in the same order, handing each row to Converter.
 */
#include "formats/png_samples.h"

#include <algorithm>
#include <cstring>

namespace {

// Adam7: where each pass starts and how far apart its pixels lie.
constexpr uint32_t kAdam7[kPngMaxPasses][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Below 8 bits the leftmost sample sits in the high bits of its byte. Depth 2, i = 5: bit 10 lies
// in byte 1, the shift is 8 - 2 - 2 = 4, and the mask is 3.
inline uint32_t sampleAt(const uint8_t* row, size_t i, int depth)
{
    switch (depth) {
        case 16:
            return uint32_t(row[2 * i]) << 8 | row[2 * i + 1];
        case 8:
            return row[i];
        default: {
            const size_t bit = i * size_t(depth);
            const int shift = 8 - depth - int(bit % 8);
            return uint32_t(row[bit / 8] >> shift) & ((1u << depth) - 1);
        }
    }
}

// A grey or colour sample as 8 bits: 16 bits rounded, lower depths on the reader's grey ramp.
inline uint8_t to8(uint32_t v, int depth)
{
    // The largest product, 65535 * 255 + 32767, still fits 32 bits. 32768 becomes 128.
    if (depth == 16) return uint8_t((v * 255 + 32767) / 65535);
    if (depth == 8) return uint8_t(v);
    // The steps are 256, 85 and 17 for depths 1, 2 and 4. Only depth 1 needs the clamp, as 1 * 256
    // would wrap to 0 in a byte.
    const uint32_t step = 256 / ((1u << depth) - 1);
    return uint8_t(std::min<uint32_t>(255, v * step));
}

// Holds references only, so the format, palette and raster must outlive it. The raster must
// already be allocated in the shape that fits the format.
struct Converter {
    const PngFormat& f;
    const uint8_t* palette;
    int paletteCount;
    PngRaster& out;

    // An index past the palette takes entry 0, so a damaged picture cannot read beyond the palette
    // data.
    const uint8_t* colour(uint32_t index) const
    {
        static const uint8_t black[3] = {0, 0, 0};
        if (paletteCount == 0) return black;
        return palette + 3 * (index < uint32_t(paletteCount) ? index : 0);
    }

    // One stored row of a pass into the output pixels it covers.
    void row(const PngPass& p, const uint8_t* s, uint32_t y) const
    {
        // Steps over the output row's filter byte. In the pass {2, 0, 4, 4}, stored row 1 lands on
        // picture row 4 and its pixels on columns 2, 6, 10 and so on.
        uint8_t* d = out.row(p.y0 + y * p.dy) + 1;
        const int n = f.channels(), depth = f.depth;
        // 1, 3 or 4 bytes per pixel. The cases below use it to tell an opaque target from an RGBA
        // one.
        const size_t step = out.bitsPerPixel / 8;
        for (uint32_t x = 0; x < p.width; ++x) {
            uint8_t* px = d + size_t(p.x0 + x * p.dx) * step;
            const size_t i = size_t(x) * size_t(n);
            switch (f.colourType) {
                case kPngGrey: {
                    const uint32_t v = sampleAt(s, i, depth);
                    const uint8_t g = to8(v, depth);
                    if (step == 1) {
                        px[0] = g;
                    } else {
                        px[0] = px[1] = px[2] = g;
                        // The key is compared with the stored sample, not the 8-bit result: 32768
                        // and 32769 both become 128, yet only one of them may be the transparent
                        // value.
                        px[3] = f.hasKey && v == f.key[0] ? 0 : 255;
                    }
                    break;
                }
                case kPngRgb: {
                    const uint32_t r = sampleAt(s, i, depth), g = sampleAt(s, i + 1, depth),
                                   b = sampleAt(s, i + 2, depth);
                    px[0] = to8(r, depth);
                    px[1] = to8(g, depth);
                    px[2] = to8(b, depth);
                    if (step == 4)
                        px[3] = f.hasKey && r == f.key[0] && g == f.key[1] && b == f.key[2] ? 0 : 255;
                    break;
                }
                case kPngIndexed: {
                    const uint32_t v = sampleAt(s, i, depth);
                    if (step == 1) {
                        // The index is stored unchecked; pngRasterToBgra maps one beyond the
                        // palette to entry 0.
                        px[0] = uint8_t(v);
                    } else {
                        std::memcpy(px, colour(v), 3);
                        // tRNS may list fewer alphas than the palette has entries; the rest are
                        // opaque.
                        px[3] = v < uint32_t(f.alphaCount) ? f.alpha[v] : 255;
                    }
                    break;
                }
                case kPngGreyAlpha:
                    px[0] = px[1] = px[2] = to8(sampleAt(s, i, depth), depth);
                    px[3] = to8(sampleAt(s, i + 1, depth), depth);
                    break;
                default:  // RGBA
                    for (int c = 0; c < 4; ++c) px[c] = to8(sampleAt(s, i + size_t(c), depth), depth);
                    break;
            }
        }
    }
};

}  // namespace

int PngFormat::channels() const
{
    switch (colourType) {
        case kPngRgb:
            return 3;
        case kPngGreyAlpha:
            return 2;
        case kPngRgba:
            return 4;
        default:
            return 1;
    }
}

// A key or alpha list counts even if no pixel uses it, so such a picture still becomes RGBA.
bool PngFormat::transparent() const
{
    return colourType == kPngGreyAlpha || colourType == kPngRgba || hasKey || alphaCount > 0;
}

bool pngFormatValid(int depth, int colourType)
{
    switch (colourType) {
        case kPngGrey:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kPngIndexed:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kPngRgb:
        case kPngGreyAlpha:
        case kPngRgba:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Key samples take two big-endian bytes each at every depth. A chunk too short for its key is
// ignored, leaving the picture opaque.
void pngTakeTransparency(PngFormat& f, const uint8_t* data, uint32_t size)
{
    const auto u16 = [&](uint32_t at) { return uint16_t(data[at] << 8 | data[at + 1]); };
    switch (f.colourType) {
        case kPngGrey:
            if (size < 2) return;
            f.hasKey = true;
            f.key[0] = u16(0);
            return;
        case kPngRgb:
            if (size < 6) return;
            f.hasKey = true;
            for (int c = 0; c < 3; ++c) f.key[c] = u16(uint32_t(2 * c));
            return;
        case kPngIndexed:
            // The cap keeps the copy inside the 256-entry alpha array.
            f.alphaCount = int(std::min<uint32_t>(size, 256));
            std::memcpy(f.alpha, data, size_t(f.alphaCount));
            return;
        default:
            return;  // alpha channels need no key
    }
}

int pngPasses(const PngFormat& f, PngPass passes[kPngMaxPasses])
{
    const int count = f.interlaced ? kPngMaxPasses : 1;
    for (int i = 0; i < count; ++i) {
        PngPass& p = passes[i];
        p = PngPass();
        if (f.interlaced) {
            p.x0 = kAdam7[i][0];
            p.y0 = kAdam7[i][1];
            p.dx = kAdam7[i][2];
            p.dy = kAdam7[i][3];
        }
        // Rounds up, so a partly filled last step still counts: width 5 with x0 = 4 and dx = 8
        // gives (5 - 4 + 7) / 8 = 1. The comparison first keeps the unsigned subtraction from
        // wrapping when the picture ends before the pass starts.
        p.width = f.width > p.x0 ? (f.width - p.x0 + p.dx - 1) / p.dx : 0;
        p.height = f.height > p.y0 ? (f.height - p.y0 + p.dy - 1) / p.dy : 0;
        // One filter byte plus the bits rounded up to bytes: 10 pixels of 1 bit take 1 + 2 = 3. An
        // empty pass keeps 0, so it adds nothing to the total and moves no pointer.
        if (p.width && p.height) p.rowBytes = 1 + (uint64_t(p.width) * uint64_t(f.bitsPerPixel()) + 7) / 8;
    }
    return count;
}

uint64_t pngStoredBytes(const PngPass* passes, int count)
{
    uint64_t total = 0;
    for (int i = 0; i < count; ++i) total += passes[i].rowBytes * passes[i].height;
    return total;
}

// Interlaced rows need scattering, transparency needs an alpha byte, and 16-bit samples need
// rounding, so each of these rules out decoding in place.
bool pngStoredAsRaster(const PngFormat& f)
{
    if (f.interlaced || f.transparent()) return false;
    if (f.colourType == kPngGrey || f.colourType == kPngIndexed) return f.depth <= 8;
    return f.depth == 8;  // RGB
}

int pngRasterBits(const PngFormat& f)
{
    return f.colourType == kPngRgb ? 24 : f.colourType == kPngRgba ? 32 : f.depth;
}

bool pngConvertStored(const PngFormat& f, const PngPass* passes, int passCount, const uint8_t* stored,
                      const uint8_t* palette, int paletteCount, PngRaster& raster)
{
    PngRaster r;
    const bool rgba = f.transparent();
    const int bits = rgba ? 32 : f.colourType == kPngRgb ? 24 : 8;
    // Rows come zero-filled, so the filter bytes that Converter::row skips stay 0, meaning no
    // filter.
    if (!r.allocate(bits, f.width, f.height)) return false;
    // Grey samples are already scaled to 0..255 by to8, so their palette simply maps each level to
    // itself.
    if (bits == 8) {
        const int n = f.colourType == kPngIndexed ? std::max(1, paletteCount) : 256;
        if (!r.allocatePalette(n)) return false;
        if (f.colourType == kPngIndexed && paletteCount > 0)
            std::memcpy(r.palette.get(), palette, size_t(paletteCount) * 3);
        else
            for (int i = 0; i < 256; ++i) std::memset(r.palette.get() + i * 3, i, 3);
    }
    const Converter conv{f, palette, paletteCount, r};
    for (int i = 0; i < passCount; ++i) {
        const PngPass& p = passes[i];
        for (uint32_t y = 0; y < p.height; ++y) conv.row(p, stored + size_t(y * p.rowBytes) + 1, y);
        // Passes lie back to back, so this must advance by the same amount that pngStoredBytes
        // counted.
        stored += p.rowBytes * p.height;
    }
    // Handed over only once complete; a failed allocation above leaves the caller's raster
    // untouched.
    raster = std::move(r);
    return true;
}
