/*
 * Converts between in-memory images and clipboard bitmap blocks, in both directions. On the way
 * out, a header and pixel rows go into a fresh buffer that reaches the caller only once complete;
 * a layer is first turned into an image and then takes the same route. On the way in, parseDib
 * validates the sizes and offsets and fills a DibInfo, which the paste functions then rely on for
 * their reads. A paste fills the target with white and copies the overlap of the two sizes.
 * DibBlockClipboard passes its stored block to these same functions.
 */
#include "core/clipboard_dib.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <limits>
#include <new>

#include "core/image32.h"
#include "core/layer.h"

namespace {

constexpr uint32_t CompressionRgb = 0;
constexpr uint32_t CompressionBitFields = 3;

uint32_t readU32(const uint8_t* p)
{
    // Assembled byte by byte, so p needs no alignment. Each byte is widened first because shifting
    // a promoted int left by 24 could reach its sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void writeU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void writeU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A colour channel described by a bit mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        // A zero mask has no lowest set bit, so the loop below would never find one; max stays 0
        // and get then returns 0. For mask 0x03e0 the loop stops at shift 5 and max becomes 31.
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
        // Masks with holes are not meaningful; treat the run from the lowest set bit as the channel.
    }
    uint32_t get(uint32_t v) const
    {
        // With max 31, a field of 16 gives 16 * 255 / 31 = 131 and a field of 31 gives 255. The
        // product is 64-bit because a wide mask can select a value that overflows 32 bits when
        // multiplied by 255.
        return max ? static_cast<uint32_t>(uint64_t{(v & mask) >> shift} * 255 / max) : 0;
    }
};

}  // namespace

bool buildDibBlock(const Image32& image, bool withSpare, std::vector<uint8_t>& out)
{
    if (image.isEmpty()) return false;
    const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
    // 24-bit rows are rounded up to a multiple of 4: a width of 5 needs 15 bytes and gets 16.
    const size_t rowBytes = withSpare ? w * 4 : (w * 3 + 3) & ~static_cast<size_t>(3);
    // Dividing instead of multiplying keeps the test itself from overflowing; passing it means
    // header plus rows fit in 32 bits.
    if (h != 0 && rowBytes > (std::numeric_limits<uint32_t>::max() - DibHeaderSize) / h) return false;
    std::vector<uint8_t> block;
    try {
        // The zero fill also supplies the header fields not written below, compression 0 among
        // them, and the padding at the end of 24-bit rows.
        block.assign(DibHeaderSize + rowBytes * h, 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    uint8_t* p = block.data();
    writeU32(p + 0, 40);
    writeU32(p + 4, static_cast<uint32_t>(image.width));
    writeU32(p + 8, static_cast<uint32_t>(image.height));
    writeU16(p + 12, 1);
    writeU16(p + 14, withSpare ? 32 : 24);
    uint8_t* rows = p + DibHeaderSize;
    if (withSpare) {
        std::memcpy(rows, image.pixels, rowBytes * h);  // bottom row first, as the image is stored
    } else {
        for (size_t r = 0; r < h; ++r) {
            const uint32_t* s = image.pixels + r * w;
            uint8_t* d = rows + r * rowBytes;
            for (size_t x = 0; x < w; ++x) {
                d[3 * x] = static_cast<uint8_t>(s[x]);
                d[3 * x + 1] = static_cast<uint8_t>(s[x] >> 8);
                d[3 * x + 2] = static_cast<uint8_t>(s[x] >> 16);
            }
        }
    }
    out.swap(block);
    return true;
}

bool buildLayerDibBlock(const Layer& layer, std::vector<uint8_t>& out)
{
    Image32 image;
    // The alpha conversion must succeed before the block is built; if either step fails, out keeps
    // its contents.
    return image.planeToImageWithAlpha(layer.plane, layer.colour) && buildDibBlock(image, true, out);
}

bool parseDib(const uint8_t* block, size_t size, DibInfo& info)
{
    if (!block || size < DibHeaderSize) return false;
    const uint32_t headerSize = readU32(block);
    // Together with the size test above, this puts the fixed header fields read below, and the
    // whole declared header, inside the block.
    if (headerSize < DibHeaderSize || headerSize > size) return false;
    const int32_t width = static_cast<int32_t>(readU32(block + 4));
    const int32_t height = static_cast<int32_t>(readU32(block + 8));
    const uint16_t planes = readU16(block + 12);
    const uint16_t bitCount = readU16(block + 14);
    const uint32_t compression = readU32(block + 16);
    const uint32_t clrUsed = readU32(block + 32);
    // The minimum int32 is refused because its magnitude, 2147483648, does not fit the int32
    // height stored in info.
    if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min() || planes != 1)
        return false;
    switch (bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    if (compression != CompressionRgb &&
        !(compression == CompressionBitFields && (bitCount == 16 || bitCount == 32)))
        return false;
    uint64_t offset = headerSize;
    // The three masks follow a plain 40-byte header; headers of 52 bytes and more hold them inside.
    // A header in between has room for neither, so the masks could lie past the block.
    if (compression != CompressionRgb) {
        if (headerSize == DibHeaderSize)
            offset += 12;
        else if (headerSize < DibHeaderSize + 12)
            return false;
    }
    uint32_t palette = 0;
    if (bitCount <= 8) {
        uint32_t full = 1u << bitCount;
        // A count of 0 means the full palette, 16 entries at 4 bits. A larger count than the
        // indices can address is rejected.
        palette = clrUsed == 0 ? full : clrUsed;
        if (palette > full) return false;
        offset += static_cast<uint64_t>(palette) * 4;
    }
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    // This must precede the next test, where size - offset would otherwise wrap. That test divides
    // because rows * rowBytes can exceed 64 bits for extreme header values.
    if (offset > size) return false;
    if (rowBytes != 0 && rows > (size - offset) / rowBytes) return false;
    // info is written only from here on, so a rejected block leaves it unchanged.
    info.width = width;
    info.height = static_cast<int32_t>(rows);
    info.topDown = height < 0;
    info.bitCount = bitCount;
    info.compression = compression;
    info.pixelOffset = static_cast<size_t>(offset);
    info.rowBytes = static_cast<size_t>(rowBytes);
    info.paletteCount = palette;
    return true;
}

bool dibHas(const uint8_t* block, size_t size, bool require32, bool* wrongDepth)
{
    // Cleared first so that an earlier result does not survive a block that fails to parse.
    if (wrongDepth) *wrongDepth = false;
    DibInfo info;
    if (!parseDib(block, size, info)) return false;
    if (require32 && info.bitCount != 32) {
        if (wrongDepth) *wrongDepth = true;
        return false;
    }
    return true;
}

namespace {

// The block row holding picture row y (0 = top).
const uint8_t* dibRow(const uint8_t* block, const DibInfo& info, int32_t y)
{
    // In a bottom-up block of height 3, picture row 0 is block row 2. y must be below info.height.
    size_t r = info.topDown ? static_cast<size_t>(y) : static_cast<size_t>(info.height - 1 - y);
    return block + info.pixelOffset + r * info.rowBytes;
}

}  // namespace

bool pasteDib32(const uint8_t* block, size_t size, Image32& image)
{
    DibInfo info;
    // All refusals come before the fill, so a failed paste does not wipe the image.
    if (image.isEmpty() || !parseDib(block, size, info) || info.bitCount != 32) return false;
    image.fill(0x00ffffffu);
    const int32_t w = std::min(image.width, info.width);
    const int32_t h = std::min(image.height, info.height);
    // Pixels are copied as stored, spare byte included; bit-field masks move the pixel offset but
    // are not applied here.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(image.row(y), dibRow(block, info, y), static_cast<size_t>(w) * 4);
    return true;
}

bool pasteDibBitmap(const uint8_t* block, size_t size, Image32& image)
{
    DibInfo info;
    if (image.isEmpty() || !parseDib(block, size, info)) return false;
    image.fill(0x00ffffffu);
    const int32_t w = std::min(image.width, info.width);
    const int32_t h = std::min(image.height, info.height);
    // The palette ends where the pixels begin, so counting back from there works for any header
    // size. At 16 bits and above the count is 0 and this pointer is not read.
    const uint8_t* palette = block + info.pixelOffset - static_cast<size_t>(info.paletteCount) * 4;
    Channel red, green, blue;
    if (info.bitCount == 16 || info.bitCount == 32) {
        uint32_t rm = 0, gm = 0, bm = 0;
        if (info.compression == CompressionBitFields) {
            // The same address serves both layouts: masks following a 40-byte header and masks
            // held inside a longer one start at byte 40.
            const uint8_t* masks = block + DibHeaderSize;  // inside the block: parseDib checked the offset
            rm = readU32(masks);
            gm = readU32(masks + 4);
            bm = readU32(masks + 8);
        } else if (info.bitCount == 16) {
            rm = 0x7c00, gm = 0x03e0, bm = 0x001f;
        } else {
            rm = 0xff0000, gm = 0xff00, bm = 0xff;
        }
        red = Channel(rm), green = Channel(gm), blue = Channel(bm);
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = dibRow(block, info, y);
        uint32_t* d = image.row(y);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t c = 0;
            switch (info.bitCount) {
                case 1:
                case 4:
                case 8: {
                    const int bits = info.bitCount;
                    const size_t bit = static_cast<size_t>(x) * bits;
                    // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 gives bit 8,
                    // so byte 1 shifted by 4; x = 3 gives bit 12, so byte 1 shifted by 0.
                    uint32_t idx = (s[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    // An index past a shortened palette stays black; looking it up would read
                    // pixel data as a colour.
                    if (idx < info.paletteCount) c = readU32(palette + idx * 4) & 0x00ffffffu;
                    break;
                }
                case 16: {
                    uint32_t v = readU16(s + 2 * x);
                    c = red.get(v) << 16 | green.get(v) << 8 | blue.get(v);
                    break;
                }
                case 24:
                    c = static_cast<uint32_t>(s[3 * x]) | static_cast<uint32_t>(s[3 * x + 1]) << 8 |
                        static_cast<uint32_t>(s[3 * x + 2]) << 16;
                    break;
                default: {
                    uint32_t v = readU32(s + 4 * x);
                    // Going through the masks also places each channel in its own byte and leaves
                    // the top byte 0.
                    c = red.get(v) << 16 | green.get(v) << 8 | blue.get(v);
                    break;
                }
            }
            d[x] = c;
        }
    }
    return true;
}

bool DibBlockClipboard::clipboardHas(bool require32)
{
    // Each call overwrites lastWrongDepth, so it describes the latest query only. An empty block
    // is refused by the size test in parseDib.
    return dibHas(block.data(), block.size(), require32, &lastWrongDepth);
}

bool DibBlockClipboard::pasteBitmap(Image32& image)
{
    return pasteDibBitmap(block.data(), block.size(), image);
}

bool DibBlockClipboard::paste32(Image32& image)
{
    return pasteDib32(block.data(), block.size(), image);
}
