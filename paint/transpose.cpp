/*
 * Transposes density planes in tiles of up to 64 x 64, moving 16 x 16 blocks with SSE2
 * interleaving and the leftover edges byte by byte. A tile whose source has no occupancy marks is
 * cleared in the destination instead of being copied; other tiles are marked as ink there before
 * the raw writes. Both public functions use this one path, the whole-plane one passing the full
 * source rectangle.
 */
#include "paint/transpose.h"

#include <emmintrin.h>

#include <algorithm>

namespace {

// 16 x 16 bytes: out row i = column i of in.
inline void transpose16(const uint8_t* in, ptrdiff_t inStride, uint8_t* out, ptrdiff_t outStride)
{
    __m128i r[16];
    for (int i = 0; i < 16; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * inStride));
    __m128i a[16], b[16];
    // Four rounds of interleaving, on units of 1, 2, 4 and 8 bytes, do the transposition. After
    // this first one a[0] begins with byte 0 of rows 0 and 1, then byte 1 of the same rows.
    for (int i = 0; i < 8; ++i) {
        a[2 * i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        a[2 * i + 1] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    // Joining row pairs makes b[0] begin with byte 0 of rows 0 to 3; the next round extends such
    // runs to 8 rows.
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 2; ++k) {
            b[4 * i + 2 * k] = _mm_unpacklo_epi16(a[4 * i + k], a[4 * i + k + 2]);
            b[4 * i + 2 * k + 1] = _mm_unpackhi_epi16(a[4 * i + k], a[4 * i + k + 2]);
        }
    }
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 4; ++k) {
            a[8 * i + 2 * k] = _mm_unpacklo_epi32(b[8 * i + k], b[8 * i + k + 4]);
            a[8 * i + 2 * k + 1] = _mm_unpackhi_epi32(b[8 * i + k], b[8 * i + k + 4]);
        }
    }
    // Rows 0 to 7 meet rows 8 to 15 here, completing two columns per step.
    for (int k = 0; k < 8; ++k) {
        b[2 * k] = _mm_unpacklo_epi64(a[k], a[k + 8]);
        b[2 * k + 1] = _mm_unpackhi_epi64(a[k], a[k + 8]);
    }
    // b[j] now holds column j of the input.
    for (int j = 0; j < 16; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j * outStride), b[j]);
}

// dst row (x + i), column (y + j) = src row (y + j), column (x + i). Blocks of src without ink become
// zeros in dst without being read.
void transposeBlock(const DensityPlane& src, DensityPlane& dst, int x, int y, int w, int h)
{
    constexpr int kTile = 64;
    for (int ty = 0; ty < h; ty += kTile) {
        const int th = std::min(kTile, h - ty);
        for (int tx = 0; tx < w; tx += kTile) {
            const int tw = std::min(kTile, w - tx);
            // Position and size are both swapped, since this rectangle is in dst coordinates.
            const Rect out{y + ty, x + tx, th, tw};
            if (!src.occupancy().anyMarked(Rect{x + tx, y + ty, tw, th})) {
                dst.clearRect(out.x, out.y, out.w, out.h);
                continue;
            }
            dst.markInk(out);
            int i0 = 0;
            for (; i0 + 16 <= tw; i0 += 16) {
                int j0 = 0;
                for (; j0 + 16 <= th; j0 += 16)
                    transpose16(src.row(y + ty + j0) + x + tx + i0, src.stride,
                                dst.rawRow(x + tx + i0) + y + ty + j0, dst.stride);
                // Handles the source rows left below the last full block: with th = 40 these are
                // rows 32 to 39 of the tile.
                for (int i = i0; i < i0 + 16; ++i)
                    for (int j = j0; j < th; ++j)
                        dst.rawRow(x + tx + i)[y + ty + j] = src.row(y + ty + j)[x + tx + i];
            }
            // Handles the last tw % 16 source columns over the full tile height.
            for (int i = i0; i < tw; ++i)
                for (int j = 0; j < th; ++j)
                    dst.rawRow(x + tx + i)[y + ty + j] = src.row(y + ty + j)[x + tx + i];
        }
    }
}

}  // namespace

void transposePlane(const DensityPlane& src, DensityPlane& dst)
{
    transposeBlock(src, dst, 0, 0, src.width, src.height);
}

void transposeRect(const DensityPlane& src, DensityPlane& dst, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) return;
    transposeBlock(src, dst, x, y, w, h);
}
