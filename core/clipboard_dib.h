#pragma once
// Device-independent bitmap blocks as the clipboard carries them: a 40-byte BITMAPINFOHEADER followed
// by the pixel rows (after 12 bytes of colour masks when the compression field is 3, bit fields).
// Building one from an image or a layer, and reading one (validated whole) into an image.
#include <cstddef>
#include <cstdint>
#include <vector>

class Image32;
struct Layer;

constexpr size_t DibHeaderSize = 40;

struct DibInfo {
    int32_t width = 0;
    int32_t height = 0;    // |height| rows
    bool topDown = false;  // negative height in the header
    int bitCount = 0;
    uint32_t compression = 0;
    size_t pixelOffset = 0;     // offset of the first row in the block
    size_t rowBytes = 0;        // bytes per row including padding
    uint32_t paletteCount = 0;  // colours in the palette (bit counts 1, 4, 8)
};

// Builds the block of an image: 24-bit (blue, green, red, rows padded to 4 bytes) or, withSpare,
// 32-bit (the image's memory unchanged); bottom row first. False (out untouched) when memory is short
// or the image is empty.
bool buildDibBlock(const Image32& image, bool withSpare, std::vector<uint8_t>& out);

// The block that copying one layer puts on the clipboard: 32-bit, white with spare 0 where the layer
// has no ink, else the layer's colour with the density in the spare byte. False when memory is short.
bool buildLayerDibBlock(const Layer& layer, std::vector<uint8_t>& out);

// Parses and validates a block: header size, positive width, non-zero height, planes 1, a supported
// bit count and compression, and every row (and the palette or masks) inside the block.
bool parseDib(const uint8_t* block, size_t size, DibInfo& info);

// True when the block is a usable bitmap and, with require32, of 32 bits. wrongDepth (optional) is
// set when the block is valid but not 32-bit while require32 was asked.
bool dibHas(const uint8_t* block, size_t size, bool require32, bool* wrongDepth = nullptr);

// Fills image (already of the document size) with 0x00ffffff, then copies min(widths) pixels of the
// first min(heights) rows of a 32-bit block into it, top row first. False for an invalid or
// non-32-bit block (the image is then left as it was).
bool pasteDib32(const uint8_t* block, size_t size, Image32& image);

// Fills image with 0x00ffffff, then draws a block of any supported depth (1, 4, 8, 16, 24, 32 bits)
// at (0, 0), unscaled and cut at the image's edges; the spare byte of drawn pixels is 0.
bool pasteDibBitmap(const uint8_t* block, size_t size, Image32& image);

// The clipboard as the document sees it. The platform implements it over the system clipboard;
// DibBlockClipboard serves a block held in memory.
class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;
    // A bitmap is offered, and with require32 it is 32-bit. The platform version shows
    // "ｲﾒｰｼﾞが32BITではありません" when a bitmap of another depth is offered with require32.
    virtual bool clipboardHas(bool require32) = 0;
    virtual bool pasteBitmap(Image32& image) = 0;
    virtual bool paste32(Image32& image) = 0;
};

class DibBlockClipboard : public ClipboardSource {
public:
    std::vector<uint8_t> block;
    bool lastWrongDepth = false;  // set by clipboardHas

    bool clipboardHas(bool require32) override;
    bool pasteBitmap(Image32& image) override;
    bool paste32(Image32& image) override;
};
