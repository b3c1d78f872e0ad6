/*
 * Holds a raster of 32-bit pixels and draws, copies, scales and converts in it. Storage comes from
 * create(), which sets the owning pointer, the raw `pixels` pointer and the size together;
 * destroy() and swap() keep them in step. Drawing calls clip to the image and do nothing while
 * `pixels` is null. The low 24 bits of a pixel are its colour, and the top byte serves as alpha in
 * the conversions to and from a DensityPlane. Plane values are amounts of ink, so the grey
 * conversions turn them round: 0 becomes white and 255 black.
 */
#include "core/image32.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/density_plane.h"
#include "core/digital_line.h"
#include "core/pixel_memory.h"
#include "core/rect.h"
#include "core/union_table.h"

namespace {

// Spreads v over the three low bytes and leaves the top byte 0, so 0x80 gives 0x00808080. v must
// be at most 255, or it would carry into the neighbouring channel.
inline uint32_t grey(unsigned v)
{
    return v * 0x010101u;
}

// In rect, pixels whose low 24 bits equal key's (Equal) or differ from them (!Equal) become v.
template <bool Equal>
void replaceKeyed(Image32& img, const Rect& rect, uint32_t key, uint32_t v)
{
    Rect r = rectClip(rect, img.width, img.height);
    if (!img.pixels || r.isEmpty()) return;
    // The top byte of the key is dropped here and that of each pixel in the test, so alpha never
    // affects a match. The replacement v is written whole, top byte included.
    key &= 0x00ffffffu;
    for (int32_t j = r.y; j < r.bottom(); ++j) {
        uint32_t* p = img.row(j);
        for (int32_t i = r.x; i < r.right(); ++i)
            if (((p[i] & 0x00ffffffu) == key) == Equal) p[i] = v;
    }
}

}  // namespace

Image32::Image32(Image32&& other) noexcept
{
    swap(other);
}

// The old buffer is freed first, so after the swap `other` is left empty rather than holding this
// image's former pixels. Without the self test, destroy() would free the very pixels being
// assigned.
Image32& Image32::operator=(Image32&& other) noexcept
{
    if (this != &other) {
        destroy();
        swap(other);
    }
    return *this;
}

void Image32::swap(Image32& other) noexcept
{
    std::swap(pixels, other.pixels);
    std::swap(owned_, other.owned_);
    std::swap(width, other.width);
    std::swap(height, other.height);
}

// Every failure returns before a member is touched, so a failed call leaves the previous image
// intact. On success the old buffer is freed only after the new one exists, so both are held for a
// moment.
bool Image32::create(int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0) return false;
    size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Bounds the count well below the point where count * 4 would wrap and reserve too small a
    // buffer.
    if (count > std::numeric_limits<size_t>::max() / 4 / 2) return false;
    const size_t bytes = count * 4;
    auto* fresh = reinterpret_cast<uint32_t*>(planeMemoryReserve(bytes));
    if (!fresh) return false;
    // The deleter carries the byte count, so each buffer is released with the size it was reserved
    // with, whatever the image's size is by then.
    owned_ = std::unique_ptr<uint32_t, ImagePixelFreer>(fresh, ImagePixelFreer{bytes});
    pixels = fresh;
    width = w;
    height = h;
    return true;
}

void Image32::destroy()
{
    owned_.reset();
    pixels = nullptr;
    width = height = 0;
}

void Image32::fill(uint32_t colour)
{
    if (pixels) std::fill_n(pixels, pixelCount(), colour);
}

void Image32::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    Rect r = rectClip(Rect{x, y, w, h}, width, height);
    if (!pixels || r.isEmpty()) return;
    for (int32_t j = r.y; j < r.bottom(); ++j) std::fill_n(row(j) + r.x, r.w, colour);
}

uint32_t Image32::pixelAt(int32_t x, int32_t y) const
{
    if (!pixels || !contains(x, y)) return 0;
    return row(y)[x];
}

// The value 0xffffffff is not stored but inverts the three colour bytes and keeps the top one:
// 0xff102030 becomes 0xffefdfcf, and a second call brings it back. line(), frameRectPut() and
// drawMask() inherit this, while fill() and fillRect() store the value as it is.
void Image32::putPixel(int32_t x, int32_t y, uint32_t v)
{
    if (!pixels || !contains(x, y)) return;
    uint32_t& p = row(y)[x];
    if (v == 0xffffffffu)
        p ^= 0x00ffffffu;
    else
        p = v;
}

void Image32::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t v)
{
    digitalLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { putPixel(x, y, v); });
}

// The corners are written twice, which is harmless because fillRect() overwrites. An inverting
// frame needs frameRectPut().
void Image32::frameRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    if (w <= 0 || h <= 0) return;
    fillRect(x, y, w, 1, colour);
    fillRect(x, y + h - 1, w, 1, colour);
    fillRect(x, y, 1, h, colour);
    fillRect(x + w - 1, y, 1, h, colour);
}

void Image32::frameRectPut(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t v)
{
    if (w <= 0 || h <= 0) return;
    // Every outline pixel exactly once, so that inverting twice restores the image.
    for (int32_t i = 0; i < w; ++i) putPixel(x + i, y, v);
    // With h == 1 the bottom row is the top row, and a second pass would cancel the inversion just
    // made; the w > 1 test below does the same for a single column.
    if (h > 1)
        for (int32_t i = 0; i < w; ++i) putPixel(x + i, y + h - 1, v);
    // Starts at 1 and stops before h - 1, since the two horizontal edges have already covered the
    // corners.
    for (int32_t j = 1; j < h - 1; ++j) {
        putPixel(x, y + j, v);
        if (w > 1) putPixel(x + w - 1, y + j, v);
    }
}

void Image32::replaceUnless(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t key, uint32_t v)
{
    replaceKeyed<false>(*this, Rect{x, y, w, h}, key, v);
}

void Image32::replaceWhere(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t key, uint32_t v)
{
    replaceKeyed<true>(*this, Rect{x, y, w, h}, key, v);
}

// Each row is one byte, so at most 8 columns are used, and `rows` must hold rowCount bytes. The
// bits are right-aligned with the leftmost pixel highest: with bitsPerRow 5, column 0 tests bit 4
// (0x10). Clear bits leave the image untouched.
void Image32::drawMask(int32_t x, int32_t y, uint32_t v, const uint8_t* rows, int bitsPerRow, int rowCount)
{
    if (!rows || bitsPerRow <= 0) return;
    bitsPerRow = std::min(bitsPerRow, 8);
    for (int j = 0; j < rowCount; ++j)
        for (int i = 0; i < bitsPerRow; ++i)
            if (rows[j] & (1u << (bitsPerRow - 1 - i))) putPixel(x + i, y + j, v);
}

void Image32::copyRect(int32_t dx, int32_t dy, const Image32& src, int32_t sx, int32_t sy, int32_t w,
                       int32_t h)
{
    if (!pixels || !src.pixels || w <= 0 || h <= 0) return;
    // Callers pass rectangles inside both images; cut anything else rather than touch foreign memory.
    Rect s = rectClip(Rect{sx, sy, w, h}, src.width, src.height);
    // Whatever the source clip cut from the left or top moves the destination by the same amount,
    // so the remaining pixels still land where they would have.
    Rect d = rectClip(Rect{dx + (s.x - sx), dy + (s.y - sy), s.w, s.h}, width, height);
    if (d.isEmpty()) return;
    // Carries the destination clip back to the source. With dx = -3 and sx = 0, d.x becomes 0 and
    // ox becomes 3, so the three columns that fall outside are skipped.
    int32_t ox = s.x + (d.x - (dx + (s.x - sx)));
    int32_t oy = s.y + (d.y - (dy + (s.y - sy)));
    // Within one image the rows are walked so that no source row is overwritten before it is read.
    const bool upward = &src == this && d.y > oy;
    for (int32_t k = 0; k < d.h; ++k) {
        const int32_t j = upward ? d.h - 1 - k : k;
        // memmove, not memcpy, because a sideways shift within one image makes source and
        // destination overlap in the same row.
        std::memmove(row(d.y + j) + d.x, src.row(oy + j) + ox, static_cast<size_t>(d.w) * 4);
    }
}

void Image32::stretchFrom(const Image32& src)
{
    if (!pixels || !src.pixels) return;
    // Box filter: each destination pixel is the mean of the source pixels it covers (at least one).
    for (int32_t y = 0; y < height; ++y) {
        int64_t y0 = static_cast<int64_t>(y) * src.height / height;
        // Shrinking 5 rows to 2 gives the ranges 0..2 and 2..5, ends excluded, so no source row is
        // lost or counted twice. When enlarging, the range could be empty; the max keeps one row
        // in it, and n below never becomes 0.
        int64_t y1 = std::max(y0 + 1, static_cast<int64_t>(y + 1) * src.height / height);
        uint32_t* d = row(y);
        for (int32_t x = 0; x < width; ++x) {
            int64_t x0 = static_cast<int64_t>(x) * src.width / width;
            int64_t x1 = std::max(x0 + 1, static_cast<int64_t>(x + 1) * src.width / width);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int64_t sy = y0; sy < y1; ++sy) {
                const uint32_t* s = src.row(static_cast<int32_t>(sy));
                for (int64_t sx = x0; sx < x1; ++sx) {
                    uint32_t p = s[sx];
                    sum[0] += p & 255;
                    sum[1] += (p >> 8) & 255;
                    sum[2] += (p >> 16) & 255;
                    sum[3] += p >> 24;
                }
            }
            // The four bytes are averaged separately and rounded down; colours are not weighted by
            // alpha.
            uint64_t n = static_cast<uint64_t>((y1 - y0) * (x1 - x0));
            d[x] = static_cast<uint32_t>(sum[0] / n | (sum[1] / n) << 8 | (sum[2] / n) << 16 |
                                         (sum[3] / n) << 24);
        }
    }
}

// The order matters: an empty plane is refused before create() can replace the present image, and
// the fill needs the matching size that create() has just set.
bool Image32::planeToImageWithAlpha(const DensityPlane& plane, uint32_t colour)
{
    return !plane.isEmpty() && create(plane.width, plane.height) && fillWithPlaneAlpha(plane, colour);
}

// Ink becomes the alpha of `colour`: ink 128 with 0xff0000 gives 0x80ff0000. Ink 0 gives
// transparent white instead of `colour` with alpha 0. The sizes must match exactly, otherwise
// nothing is written and the result is false.
bool Image32::fillWithPlaneAlpha(const DensityPlane& plane, uint32_t colour)
{
    if (plane.isEmpty() || !pixels || width != plane.width || height != plane.height) return false;
    colour &= 0x00ffffffu;
    // Tiles without ink are transparent white; the others are read where they lie, so that a packed
    // plane stays packed.
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* d = row(y);
        // The span pointer s is indexed from the start of the span, while d is indexed from the
        // start of the row, hence s[i] beside d[x + i].
        plane.forEachRowSpan(y, 0, width, [&](int32_t x, int32_t count, const uint8_t* s) {
            if (!s) {
                std::fill(d + x, d + x + count, 0x00ffffffu);
                return;
            }
            for (int32_t i = 0; i < count; ++i)
                d[x + i] = s[i] == 0 ? 0x00ffffffu : colour | (static_cast<uint32_t>(s[i]) << 24);
        });
    }
    return true;
}

void Image32::imageToPlane(DensityPlane& plane, bool useAlpha) const
{
    if (plane.isEmpty()) return;
    // Clearing comes before the pixel test, so an image without pixels yields an empty plane, and
    // parts of the plane beyond the image hold no old ink.
    plane.clear();
    if (!pixels) return;
    int32_t w = std::min(width, plane.width);
    int32_t h = std::min(height, plane.height);
    // A piece at a time, so that pieces without ink spend no memory in the plane.
    uint8_t piece[TileOccupancy::TileSize];
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* s = row(y);
        for (int32_t x0 = 0; x0 < w; x0 += TileOccupancy::TileSize) {
            const int32_t n = std::min(TileOccupancy::TileSize, w - x0);
            for (int32_t i = 0; i < n; ++i) {
                uint32_t p = s[x0 + i];
                if (useAlpha) {
                    piece[i] = static_cast<uint8_t>(p >> 24);
                } else {
                    // The weights add up to 256, so white gives 255 and thus ink 0, and black
                    // gives ink 255. Pure 0xff0000 gives 77 * 255 >> 8 = 76, thus ink 179.
                    unsigned lum = (77 * ((p >> 16) & 255) + 150 * ((p >> 8) & 255) + 29 * (p & 255)) >> 8;
                    piece[i] = static_cast<uint8_t>(255 - lum);
                }
            }
            plane.storeSpan(y, x0, n, piece);
        }
    }
    plane.hugePagesWhereDense();
}

// `texels` is laid out with 100 bytes per row however wide the image is; a smaller image shows the
// top left part, and a larger one keeps its other pixels.
void Image32::shapePreview(const uint8_t* texels)
{
    if (!pixels || !texels) return;
    int32_t w = std::min(width, 100), h = std::min(height, 100);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* d = row(y);
        for (int32_t x = 0; x < w; ++x) d[x] = grey(255u - texels[y * 100 + x]);
    }
}

void Image32::planeThumbnail(int32_t x, int32_t y, int32_t w, int32_t h, const DensityPlane& plane,
                             uint32_t colour, uint32_t background)
{
    if (!pixels || plane.isEmpty() || w <= 0 || h <= 0) return;
    // Source pixels per thumbnail pixel, with 14 fraction bits. The step comes from the widths
    // alone and serves both axes, which keeps the proportions; rows past the end of the plane
    // repeat its last row.
    const int64_t s = static_cast<int64_t>(plane.width) * 16384 / w;
    const int32_t lastCol = plane.width - 1, lastRow = plane.height - 1;
    int ch[3], bg[3];
    for (int k = 0; k < 3; ++k) {
        ch[k] = static_cast<int>((colour >> (8 * k)) & 255);
        bg[k] = static_cast<int>((background >> (8 * k)) & 255);
    }
    for (int32_t j = 0; j < h; ++j) {
        if (y + j < 0 || y + j >= height) continue;
        int64_t sy = j * s;
        int32_t r = static_cast<int32_t>(std::min<int64_t>(sy >> 14, lastRow));
        int32_t r1 = std::min(r + 1, lastRow);
        // The top 8 of the 14 fraction bits are the blending weight. A plane 1000 wide drawn 400
        // wide has s = 40960 (2.5), so j = 1 reads rows 2 and 3 with fy = 128.
        unsigned fy = static_cast<unsigned>((sy >> 6) & 255);
        // A packed plane is read pixel by pixel, so that drawing its thumbnail leaves it packed.
        const bool inPlace = plane.rowsInPlace();
        const uint8_t* row0 = inPlace ? plane.row(r) : nullptr;
        const uint8_t* row1 = inPlace ? plane.row(r1) : nullptr;
        auto ink = [&](const uint8_t* line, int32_t yy, int32_t xx) -> unsigned {
            return line ? line[xx] : plane.inkAt(xx, yy);
        };
        uint32_t* d = row(y + j);
        const TileOccupancy& tiles = plane.occupancy();
        // Both rows are tested because r1 may already lie in the next row of tiles.
        if (!tiles.rowMayHoldInk(r >> TileOccupancy::TileShift) &&
            !tiles.rowMayHoldInk(r1 >> TileOccupancy::TileShift)) {
            // No ink under this row of the thumbnail: every sample is the background.
            for (int32_t i = std::max(0, -x); i < w && x + i < width; ++i)
                d[x + i] = background & 0x00ffffffu;
            continue;
        }
        for (int32_t i = 0; i < w; ++i) {
            if (x + i < 0 || x + i >= width) continue;
            int64_t sx = i * s;
            int32_t c = static_cast<int32_t>(std::min<int64_t>(sx >> 14, lastCol));
            int32_t c1 = std::min(c + 1, lastCol);
            unsigned fx = static_cast<unsigned>((sx >> 6) & 255);
            unsigned top = ink(row0, r, c) * (255 - fx) + ink(row0, r, c1) * fx;
            unsigned bottom = ink(row1, r1, c) * (255 - fx) + ink(row1, r1, c1) * fx;
            // Weights add up to 255 but are divided by 256, so full ink gives q = 253; black on
            // white then ends at 255 - 252 = 3 per channel.
            int q = static_cast<int>((((bottom * fy) >> 8) + ((top * (255 - fy)) >> 8)) >> 8);
            uint32_t p = 0;
            for (int k = 0; k < 3; ++k)
                p |= static_cast<uint32_t>(bg[k] + ((ch[k] - bg[k]) * q) / 256) << (8 * k);
            d[x + i] = p;
        }
    }
}

// Only the area common to the image and both planes is drawn, and the top byte of each pixel is
// kept.
void Image32::greyUnion(const DensityPlane& back, const DensityPlane& frame)
{
    if (!pixels || back.isEmpty() || frame.isEmpty()) return;
    int32_t w = std::min({width, back.width, frame.width});
    int32_t h = std::min({height, back.height, frame.height});
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* b = back.row(y);
        const uint8_t* f = frame.row(y);
        uint32_t* d = row(y);
        for (int32_t x = 0; x < w; ++x) d[x] = (d[x] & 0xff000000u) | grey(255u - UnionTable::at(b[x], f[x]));
    }
}

// `frame` has twice the resolution of the image and of `back`. Halving its size for the limits
// keeps 2 * x + 1 and 2 * y + 1 inside it.
void Image32::greyUnionHalf(const DensityPlane& back, const DensityPlane& frame)
{
    if (!pixels || back.isEmpty() || frame.isEmpty()) return;
    int32_t w = std::min({width, back.width, frame.width / 2});
    int32_t h = std::min({height, back.height, frame.height / 2});
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* b = back.row(y);
        const uint8_t* f0 = frame.row(2 * y);
        const uint8_t* f1 = frame.row(2 * y + 1);
        uint32_t* d = row(y);
        for (int32_t x = 0; x < w; ++x) {
            // Mean of a 2 x 2 block, rounded down: 255, 255, 0, 0 gives 127. The sum is at most
            // 1020, so the result fits a byte.
            unsigned f = (f0[2 * x] + f0[2 * x + 1] + f1[2 * x] + f1[2 * x + 1]) >> 2;
            d[x] = (d[x] & 0xff000000u) | grey(255u - UnionTable::at(b[x], static_cast<uint8_t>(f)));
        }
    }
}

// The rectangle means the same coordinates in image and plane, so it is clipped to both. A second
// call with the same plane and rectangle restores the image; top bytes never change.
void Image32::xorPlane(const DensityPlane& plane, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!pixels || plane.isEmpty()) return;
    Rect r = rectClip(rectClip(Rect{x, y, w, h}, width, height), plane.width, plane.height);
    // Overlays are mostly empty: eight empty bytes at a time are skipped.
    for (int32_t j = r.y; j < r.bottom(); ++j) {
        const uint8_t* s = plane.row(j);
        uint32_t* d = row(j);
        int32_t i = r.x;
        for (; i + 8 <= r.right(); i += 8) {
            uint64_t group;
            // Copied through memcpy because s + i need not be aligned for a 64-bit read.
            std::memcpy(&group, s + i, sizeof group);
            if (group == 0) continue;
            for (int32_t k = i; k < i + 8; ++k) d[k] ^= grey(s[k]);
        }
        // Finishes the up to 7 pixels left over, which an eight-byte read would overrun.
        for (; i < r.right(); ++i) d[i] ^= grey(s[i]);
    }
}
