#include "core/density_plane.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/digital_line.h"
#include "core/pixel_memory.h"
#include "core/plane_kernels.h"
#include "core/union_table.h"

namespace {

// Horizontal widening of the aligned operations: whole 4-byte groups.
struct Span {
    int32_t left;
    int32_t width;
};

inline Span alignSpan(int32_t x, int32_t w)
{
    return Span{x & ~3, ((x & 3) + w + 3) & ~3};
}

}  // namespace

DensityPlane::~DensityPlane()
{
    pixelFree(data);
}

DensityPlane::DensityPlane(DensityPlane&& other) noexcept
{
    swap(other);
}

DensityPlane& DensityPlane::operator=(DensityPlane&& other) noexcept
{
    if (this != &other) {
        destroy();
        swap(other);
    }
    return *this;
}

void DensityPlane::swap(DensityPlane& other) noexcept
{
    std::swap(data, other.data);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(stride, other.stride);
}

size_t DensityPlane::bytesFor(int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0 || w > std::numeric_limits<int32_t>::max() - 3) return 0;
    return static_cast<size_t>(strideFor(w)) * static_cast<size_t>(h);
}

bool DensityPlane::create(int32_t w, int32_t h)
{
    size_t bytes = bytesFor(w, h);
    if (bytes == 0) return false;
    uint8_t* fresh = pixelAlloc(bytes);
    if (!fresh) return false;
    adopt(fresh, w, h);
    return true;
}

void DensityPlane::destroy()
{
    pixelFree(data);
    data = nullptr;
    width = height = stride = 0;
}

void DensityPlane::setSize(int32_t w, int32_t h)
{
    width = w;
    height = h;
    stride = strideFor(w);
}

void DensityPlane::adopt(uint8_t* buffer, int32_t w, int32_t h)
{
    pixelFree(data);
    data = buffer;
    setSize(w, h);
}

uint8_t* DensityPlane::release()
{
    uint8_t* p = data;
    data = nullptr;
    width = height = stride = 0;
    return p;
}

void DensityPlane::clear()
{
    if (data) std::memset(data, 0, byteSize());
}

void DensityPlane::clearRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0) return;
    for (int32_t r = 0; r < h; ++r) std::memset(row(y + r) + x, 0, static_cast<size_t>(w));
}

void DensityPlane::clearRectAligned(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0) return;
    Span s = alignSpan(x, w);
    for (int32_t r = 0; r < h; ++r) std::memset(row(y + r) + s.left, 0, static_cast<size_t>(s.width));
}

void DensityPlane::copyFrom(const DensityPlane& src)
{
    if (!data || !src.data || src.stride != stride || src.height != height) return;
    std::memcpy(data, src.data, byteSize());
}

void DensityPlane::copyRectAligned(const DensityPlane& src, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0) return;
    Span s = alignSpan(x, w);
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(row(y + r) + s.left, src.row(y + r) + s.left, static_cast<size_t>(s.width));
}

void DensityPlane::unionRectAligned(const DensityPlane& src, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0) return;
    Span s = alignSpan(x, w);
    for (int32_t r = 0; r < h; ++r)
        unionBytes(row(y + r) + s.left, src.row(y + r) + s.left, static_cast<size_t>(s.width));
}

void DensityPlane::subtractRectAligned(const DensityPlane& src, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0) return;
    Span s = alignSpan(x, w);
    for (int32_t r = 0; r < h; ++r)
        subtractBytes(row(y + r) + s.left, src.row(y + r) + s.left, static_cast<size_t>(s.width));
}

void DensityPlane::mergeScaled(const DensityPlane& src, int opacity)
{
    if (!data || !src.data || src.stride != stride || src.height != height) return;
    unsigned o = static_cast<unsigned>(std::clamp(opacity, 0, 128));
    mergeScaledBytes(data, src.data, byteSize(), o);
}

void DensityPlane::pasteClipped(int32_t dx, int32_t dy, int32_t w, int32_t h, const DensityPlane& src,
                                int32_t sx, int32_t sy)
{
    pasteImpl(dx, dy, w, h, src, sx, sy, false);
}

void DensityPlane::unionPasteClipped(int32_t dx, int32_t dy, int32_t w, int32_t h, const DensityPlane& src,
                                     int32_t sx, int32_t sy)
{
    pasteImpl(dx, dy, w, h, src, sx, sy, true);
}

void DensityPlane::pasteImpl(int32_t dx0, int32_t dy0, int32_t w0, int32_t h0, const DensityPlane& src,
                             int32_t sx0, int32_t sy0, bool unite)
{
    if (!data || !src.data || w0 <= 0 || h0 <= 0) return;
    // 64-bit arithmetic so that extreme offsets cannot overflow.
    int64_t dx = dx0, dy = dy0, w = w0, h = h0, sx = sx0, sy = sy0;
    // A negative source origin has no pixels in front of the source: skip those columns and rows.
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    if (sx + w >= src.width) w = src.width - sx;
    if (sy + h >= src.height) h = src.height - sy;
    if (dx + w >= width) w = width - dx;
    int64_t cw = dx < 0 ? w + dx : w;
    int64_t ch = (dy + h < height ? h : height - dy) + (dy < 0 ? dy : 0);
    if (cw <= 0 || ch <= 0) return;
    int64_t srcX = dx < 0 ? sx - dx : sx;
    int64_t srcY = dy < 0 ? sy - dy : sy;
    int64_t dstX = std::max<int64_t>(dx, 0);
    int64_t dstY = std::max<int64_t>(dy, 0);
    // Pasting within one plane: walk the rows so that no source row is overwritten before it is read.
    const bool upward = &src == this && dstY > srcY;
    for (int64_t k = 0; k < ch; ++k) {
        const int64_t r = upward ? ch - 1 - k : k;
        uint8_t* d = row(static_cast<int32_t>(dstY + r)) + dstX;
        const uint8_t* s = src.row(static_cast<int32_t>(srcY + r)) + srcX;
        if (unite)
            unionBytes(d, s, static_cast<size_t>(cw));
        else
            std::memmove(d, s, static_cast<size_t>(cw));
    }
}

void DensityPlane::downsampleFrom(const DensityPlane& src)
{
    if (!data || !src.data) return;
    int32_t w = std::min(width, src.width / 2);
    int32_t h = std::min(height, src.height / 2);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* a = src.row(2 * y);
        const uint8_t* b = src.row(2 * y + 1);
        uint8_t* d = row(y);
        for (int32_t x = 0; x < w; ++x)
            d[x] = static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
    }
}

void DensityPlane::setPixel(int32_t x, int32_t y, uint8_t v)
{
    if (data && contains(x, y)) row(y)[x] = v;
}

void DensityPlane::unionPixel(int32_t x, int32_t y, uint8_t v)
{
    if (data && contains(x, y)) {
        uint8_t& p = row(y)[x];
        p = UnionTable::at(v, p);
    }
}

void DensityPlane::invert()
{
    size_t n = byteSize();
    for (size_t i = 0; data && i < n; ++i) data[i] = static_cast<uint8_t>(~data[i]);
}

void DensityPlane::lineDDA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t v)
{
    digitalLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { setPixel(x, y, v); });
}

void DensityPlane::lineBresenham(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    bresenhamLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { setPixel(x, y, 255); });
}

void DensityPlane::frameSquare(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t v)
{
    if (w <= 0 || h <= 0) return;
    for (int32_t i = 0; i < w; ++i) {
        setPixel(x + i, y, v);
        setPixel(x + i, y + h - 1, v);
    }
    for (int32_t j = 1; j < h - 1; ++j) {
        setPixel(x, y + j, v);
        setPixel(x + w - 1, y + j, v);
    }
}

size_t DensityPlane::zeroRunSize(const Rect& r) const
{
    size_t size = 0;
    size_t z = 0;
    if (r.isEmpty()) return 0;
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        const uint8_t* p = row(y) + r.x;
        size_t n = static_cast<size_t>(r.w);
        size_t i = 0;
        while (i < n) {
            if (p[i] == 0) {
                size_t k = findNonZero(p + i, n - i);
                z += k;
                size += 2 * (z / 255);
                z %= 255;
                i += k;
            } else {
                size += z > 0 ? 3 : 1;
                z = 0;
                ++i;
            }
        }
    }
    if (z > 0) size += 2;
    return size;
}

uint8_t* DensityPlane::zeroRunEncode(const Rect& r, uint8_t* out) const
{
    size_t z = 0;
    if (r.isEmpty()) return out;
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        const uint8_t* p = row(y) + r.x;
        size_t n = static_cast<size_t>(r.w);
        size_t i = 0;
        while (i < n) {
            uint8_t v = p[i];
            if (v == 0) {
                size_t k = findNonZero(p + i, n - i);
                z += k;
                for (size_t runs = z / 255; runs > 0; --runs) {
                    *out++ = 0;
                    *out++ = 255;
                }
                z %= 255;
                i += k;
            } else {
                if (z > 0) {
                    *out++ = 0;
                    *out++ = static_cast<uint8_t>(z);
                }
                *out++ = v;
                z = 0;
                ++i;
            }
        }
    }
    if (z > 0) {
        *out++ = 0;
        *out++ = static_cast<uint8_t>(z);
    }
    return out;
}

namespace {

// Walks the values of a rectangle in encoding order, storing runs of zeros and single values.
template <typename ReadByte>
bool decodeRect(DensityPlane& plane, const Rect& r, ReadByte&& readByte)
{
    if (r.isEmpty()) return true;
    size_t pending = 0;
    for (int32_t y = r.y; y < r.bottom(); ++y) {
        uint8_t* p = plane.row(y) + r.x;
        size_t n = static_cast<size_t>(r.w);
        size_t i = 0;
        while (i < n) {
            if (pending > 0) {
                size_t k = std::min(pending, n - i);
                std::memset(p + i, 0, k);
                i += k;
                pending -= k;
                continue;
            }
            int b = readByte();
            if (b < 0) return false;
            if (b != 0) {
                p[i++] = static_cast<uint8_t>(b);
            } else {
                p[i++] = 0;
                int c = readByte();
                if (c < 0) return false;
                pending = c > 0 ? static_cast<size_t>(c - 1) : 0;
            }
        }
    }
    return true;
}

}  // namespace

const uint8_t* DensityPlane::zeroRunDecode(const Rect& r, const uint8_t* in)
{
    decodeRect(*this, r, [&]() -> int { return *in++; });
    return in;
}

const uint8_t* DensityPlane::zeroRunDecodeBounded(const Rect& r, const uint8_t* in, const uint8_t* end)
{
    bool ok = decodeRect(*this, r, [&]() -> int { return in < end ? *in++ : -1; });
    return ok ? in : nullptr;
}
