/*
 * Writes a PNG in one forward pass over the sink, going back only to fill in the IDAT length.
 * After the header chunks, writePngRaster sends the rows one of two ways: deflateParallel pulls
 * them through copyFiltered, or a staging buffer feeds DeflateToSink. Both ways keep a CRC seeded
 * with the chunk type and a count of compressed bytes, and end with the length patch, the CRC and
 * IEND. writePngFile runs this on a FileSink that it then commits or aborts.
 */
#include "formats/png_writer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <zlib.h>

#include "formats/parallel_deflate.h"
#include "formats/zlib_stream.h"

namespace {

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

bool writeChunk(ByteSink& sink, const char* type, const uint8_t* data, uint32_t len)
{
    return writePngChunk(sink, type, data, len);
}

}  // namespace

bool writePngChunk(ByteSink& sink, const char* type, const uint8_t* data, uint32_t len)
{
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(type), 4));
    // Without the len test, the null data of IEND would make crc32_z return its initial value and
    // lose the CRC of the type.
    if (len) crc = uint32_t(crc32_z(crc, data, len));
    return sink.writeU32be(len) && sink.write(type, 4) && (len == 0 || sink.write(data, len)) &&
           sink.writeU32be(crc);
}

namespace {

// The filtered image as one logical stream: each row with its type byte 0.
void copyFiltered(const PngRaster& r, uint64_t offset, size_t n, uint8_t* dst)
{
    const uint64_t rowLen = uint64_t(r.rowBytes);
    while (n > 0) {
        // The range may start and stop inside a row. With rowLen 10, offset 25 and n 12, the first
        // pass takes 5 bytes from column 5 of row 2, the second takes the type byte and 6 more
        // bytes of row 3.
        uint64_t y = offset / rowLen, x = offset % rowLen;
        size_t take = size_t(std::min<uint64_t>(n, rowLen - x));
        const uint8_t* row = r.row(uint32_t(y));
        if (x == 0) {
            *dst = 0;
            if (take > 1) std::memcpy(dst + 1, row + 1, take - 1);
        } else {
            std::memcpy(dst, row + x, take);
        }
        dst += take;
        offset += take;
        n -= take;
    }
}

// IDAT data made on several threads, with the chunk's running CRC and length.
bool deflateIdatParallel(ByteSink& sink, const PngRaster& r, int level, int threads, uint32_t& crc,
                         uint64_t& written)
{
    const uint64_t total = uint64_t(r.rowBytes) * r.height;
    return deflateParallel(
        total, [&r](uint64_t off, size_t n, uint8_t* dst) { copyFiltered(r, off, n, dst); }, level, threads,
        [&](const uint8_t* data, size_t n) {
            // The CRC is chained from call to call, so the pieces have to arrive in stream order.
            if (!sink.write(data, n)) return false;
            crc = uint32_t(crc32_z(crc, data, n));
            written += n;
            return true;
        });
}

}  // namespace

bool writePngRaster(ByteSink& sink, const PngRaster& r, int level, int threads)
{
    if (!r.pixels || r.width == 0 || r.height == 0) return false;
    int64_t rb = pngRowBytes(r.width, r.bitsPerPixel);
    // rowBytes counts the type byte in front of the pixels; the offsets and row copies below rely
    // on it matching the width and depth.
    if (rb < 0 || rb != r.rowBytes) return false;
    const bool indexed = r.bitsPerPixel <= 8;

    uint8_t ihdr[13];
    storeU32be(ihdr, r.width);
    storeU32be(ihdr + 4, r.height);
    // Byte 8 is the bit depth, byte 9 the PNG colour type: 6 for RGBA, 2 for RGB, 3 for palette
    // indices.
    if (r.bitsPerPixel == 32) {
        ihdr[8] = 8;
        ihdr[9] = 6;
    } else if (r.bitsPerPixel == 24) {
        ihdr[8] = 8;
        ihdr[9] = 2;
    } else {
        ihdr[8] = uint8_t(r.bitsPerPixel);
        ihdr[9] = 3;
    }
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    if (!sink.write(kSignature, 8) || !writeChunk(sink, "IHDR", ihdr, 13)) return false;
    if (indexed && r.paletteCount > 0 &&
        !writeChunk(sink, "PLTE", r.palette.get(), uint32_t(r.paletteCount) * 3))
        return false;

    // IDAT: placeholder length, type, the stream through a 32 KiB buffer with a running CRC.
    uint64_t lenPos = sink.position();
    if (!sink.writeU32be(0) || !sink.write("IDAT", 4)) return false;
    if (threads > 1 && uint64_t(r.rowBytes) * r.height > 4 * kParallelDeflateBlock) {
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4));
        uint64_t written = 0;
        // PNG limits a chunk length to 2^31 - 1. The size is known only once the data has gone
        // out, so a false here leaves a partly written sink to the caller.
        if (!deflateIdatParallel(sink, r, level, threads, crc, written) || written > 0x7fffffff) return false;
        return sink.patchU32be(lenPos, uint32_t(written)) && sink.writeU32be(crc) &&
               writeChunk(sink, "IEND", nullptr, 0) && sink.ok();
    }
    DeflateToSink z(sink, 32768);
    z.trackCrc(uint32_t(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4)));
    if (!z.begin(level)) return false;
    // Rows are staged with their type byte set to 0, so the raster itself is never changed.
    constexpr size_t kStage = 65536;
    std::unique_ptr<uint8_t[]> stage(new (std::nothrow) uint8_t[kStage]);
    if (!stage) return false;
    size_t filled = 0;
    const size_t rowLen = size_t(r.rowBytes);
    for (uint32_t y = 0; y < r.height; ++y) {
        const uint8_t* row = r.row(y);
        if (rowLen > kStage) {
            // Staged rows come before this one in the stream, so they are fed first.
            if (filled && !z.feed(stage.get(), filled)) return false;
            filled = 0;
            const uint8_t zero = 0;
            if (!z.feed(&zero, 1) || !z.feed(row + 1, rowLen - 1)) return false;
            continue;
        }
        // Rows are staged whole. With rowLen 3001, 21 rows fill 63021 bytes and the 22nd would
        // reach 66022, so the stage is fed before it.
        if (filled + rowLen > kStage) {
            if (!z.feed(stage.get(), filled)) return false;
            filled = 0;
        }
        stage[filled] = 0;
        std::memcpy(stage.get() + filled + 1, row + 1, rowLen - 1);
        filled += rowLen;
    }
    if (filled && !z.feed(stage.get(), filled)) return false;
    if (!z.finish()) return false;
    if (z.written() > 0x7fffffff) return false;
    if (!sink.patchU32be(lenPos, uint32_t(z.written())) || !sink.writeU32be(z.crc())) return false;
    if (!writeChunk(sink, "IEND", nullptr, 0)) return false;
    return sink.ok();
}

bool writePngFile(const std::string& path, const PngRaster& raster, int level, int threads)
{
    if (!raster.pixels) return false;
    FileSink sink;
    if (!sink.open(path)) return false;
    if (!writePngRaster(sink, raster, level, threads)) {
        sink.abort();
        return false;
    }
    return sink.commit();
}
