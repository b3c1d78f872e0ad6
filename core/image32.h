#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/pixel_memory.h"

class DensityPlane;

// Owner of an image's pixels. They come from the plane reserve, which reads as zeros: a large image
// costs memory only where it is drawn.
struct ImagePixelFreer {
    size_t bytes = 0;
    void operator()(uint32_t* p) const { planeMemoryRelease(reinterpret_cast<uint8_t*>(p), bytes); }
};

// Four bytes per pixel: blue, green, red, spare. Rows are stored bottom-up: pixel (x, y), y = 0 at the
// top, is pixels[(height - 1 - y) * width + x]. A colour 0x00RRGGBB is one pixel read as a
// little-endian word.
class Image32 {
public:
    // width * height pixels; null when empty. Owned by the image (through owned_): never assign it.
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    Image32() = default;
    ~Image32() = default;
    Image32(const Image32&) = delete;
    Image32& operator=(const Image32&) = delete;
    Image32(Image32&& other) noexcept;
    Image32& operator=(Image32&& other) noexcept;

    bool isEmpty() const { return !pixels; }
    // The pixels as bytes, blue first.
    uint8_t* bytes() const { return reinterpret_cast<uint8_t*>(pixels); }
    size_t pixelCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    // The row of picture row y (0 = top).
    uint32_t* row(int32_t y) { return pixels + static_cast<ptrdiff_t>(height - 1 - y) * width; }
    const uint32_t* row(int32_t y) const { return pixels + static_cast<ptrdiff_t>(height - 1 - y) * width; }
    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // New pixels of w x h, all 0. On failure (memory short, or a size that is not
    // positive or too large) returns false and the image stays as it was.
    bool create(int32_t w, int32_t h);
    void destroy();
    void swap(Image32& other) noexcept;

    void fill(uint32_t colour);
    // The rectangle must lie inside.
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    uint32_t pixelAt(int32_t x, int32_t y) const;  // 0 outside
    // Outside: nothing. v = 0xffffffff (-1): the low 24 bits are inverted. Otherwise pixel = v.
    void putPixel(int32_t x, int32_t y, uint32_t v);
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t v);
    // Outline of the rectangle; the rectangle must lie inside.
    void frameRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    // The same outline through putPixel (so -1 inverts it; clipped).
    void frameRectPut(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t v);
    // In the rectangle, pixels whose low 24 bits differ from (equal) key become v.
    void replaceUnless(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t key, uint32_t v);
    void replaceWhere(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t key, uint32_t v);
    // One byte per row, the most significant of the bitsPerRow (1..8) used bits leftmost; every set
    // bit writes v through putPixel.
    void drawMask(int32_t x, int32_t y, uint32_t v, const uint8_t* rows, int bitsPerRow, int rowCount);
    // Both rectangles must lie inside.
    void copyRect(int32_t dx, int32_t dy, const Image32& src, int32_t sx, int32_t sy, int32_t w, int32_t h);
    // The whole of src scaled into the whole of this image with an averaging filter (thumbnails).
    void stretchFrom(const Image32& src);

    // This image becomes the plane's size: density 0 gives 0x00ffffff, else colour | (d << 24).
    bool planeToImageWithAlpha(const DensityPlane& plane, uint32_t colour);
    // The same into this image's own memory, which must have the plane's size; false otherwise.
    bool fillWithPlaneAlpha(const DensityPlane& plane, uint32_t colour);
    // Clears the plane, then fills the top-left min(widths) x min(heights) pixels: with useAlpha the
    // density is the spare byte, else 255 - ((77 * red + 150 * green + 29 * blue) >> 8).
    void imageToPlane(DensityPlane& plane, bool useAlpha) const;
    // The top-left 100 x 100 pixels (cut at the image's edges) show a brush-tip shape of 100 x 100
    // texels as grey: blue = green = red = 255 - texel, spare 0.
    void shapePreview(const uint8_t* texels);
    // The whole plane scaled into the rectangle (layer thumbnails), blending background to colour.
    void planeThumbnail(int32_t x, int32_t y, int32_t w, int32_t h, const DensityPlane& plane,
                        uint32_t colour, uint32_t background);
    // Blue = green = red = 255 - UnionTable[back][frame]; spare untouched. Both planes have the
    // image's size.
    void greyUnion(const DensityPlane& back, const DensityPlane& frame);
    // The same with frame twice the image's size, each of its 2 x 2 blocks reduced to the mean.
    void greyUnionHalf(const DensityPlane& back, const DensityPlane& frame);
    // The plane's byte at the same position is XORed into blue, green and red; the rectangle must lie
    // inside both.
    void xorPlane(const DensityPlane& plane, int32_t x, int32_t y, int32_t w, int32_t h);

private:
    std::unique_ptr<uint32_t, ImagePixelFreer> owned_;
};
