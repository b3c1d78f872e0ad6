#include "formats/deflate_pieces.h"

#include <libdeflate.h>

#include <memory>
#include <mutex>
#include <new>

#include "formats/deflate_blocks.h"
#include "formats/layer_compress.h"

namespace {

// Zeros are joined from pieces of this many bytes, made once, and one piece for the rest.
constexpr size_t kZeroUnit = size_t(1) << 20;
constexpr uint32_t kAdlerBase = 65521;
// An empty stored block after the 3 header bits: LEN 0, NLEN 0xffff.
constexpr uint8_t kStoredEmpty[4] = {0x00, 0x00, 0xff, 0xff};
// A final fixed-code block holding only its end code (10 bits).
constexpr uint8_t kFinalEmpty[2] = {0x03, 0x00};

// Pads the end of a stream whose last byte leaves `unused` high bits free: the header of an empty
// stored block goes into those bits (and one more byte when fewer than 3 are free), then its length.
void padWithStoredBlock(std::vector<uint8_t>& s, int unused)
{
    if (unused == 0) return;
    s.back() &= uint8_t((0x100 >> unused) - 1);
    if (unused < 3) s.push_back(0);
    s.insert(s.end(), kStoredEmpty, kStoredEmpty + sizeof kStoredEmpty);
}

// Appends n zero bytes (n > 0) as one piece.
bool appendZerosAsPiece(size_t n, std::vector<uint8_t>& out)
{
    LayerCompressor c = newLayerCompressor();
    if (!c) return false;
    const size_t room = libdeflate_deflate_compress_bound(c.get(), n);
    std::unique_ptr<uint8_t[]> zeros(new (std::nothrow) uint8_t[n]());
    std::unique_ptr<uint8_t[]> stream(new (std::nothrow) uint8_t[room]);
    if (!zeros || !stream) return false;
    const size_t got = libdeflate_deflate_compress(c.get(), zeros.get(), n, stream.get(), room);
    return got != 0 && appendAsPiece(stream.get(), got, out);
}

}  // namespace

bool appendAsPiece(uint8_t* stream, size_t n, std::vector<uint8_t>& out)
{
    DeflateEnds ends;
    if (!findDeflateEnds(stream, n, ends) || (ends.endBit + 7) / 8 != n) return false;
    stream[ends.finalHeaderBit / 8] &= uint8_t(~(1u << (ends.finalHeaderBit % 8)));
    try {
        out.insert(out.end(), stream, stream + n);
        padWithStoredBlock(out, int((8 - ends.endBit % 8) % 8));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool appendZeroPiece(std::vector<uint8_t>& out, uint64_t n)
{
    // Made on first use and kept; a failed attempt (memory) is tried again next time.
    static std::mutex made;
    static std::vector<uint8_t> unit;
    {
        std::lock_guard<std::mutex> lock(made);
        if (unit.empty() && !appendZerosAsPiece(kZeroUnit, unit)) {
            unit.clear();
            return false;
        }
    }
    try {
        for (; n >= kZeroUnit; n -= kZeroUnit) out.insert(out.end(), unit.begin(), unit.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return n == 0 || appendZerosAsPiece(size_t(n), out);
}

void closeDeflate(std::vector<uint8_t>& out)
{
    out.insert(out.end(), kFinalEmpty, kFinalEmpty + sizeof kFinalEmpty);
}

uint32_t adler32Zeros(uint32_t adler, uint64_t n)
{
    const uint64_t a = adler & 0xffffu, b = adler >> 16;
    return uint32_t(((b + (n % kAdlerBase) * a) % kAdlerBase) << 16 | a);
}
