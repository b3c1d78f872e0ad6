#include "formats/psd_channel.h"

#include <cstring>
#include <new>
#include <zlib.h>

#include "formats/byte_source.h"
#include "formats/psd_packbits.h"

namespace {

constexpr uint32_t kFloatOne = 0x3f800000u;  // 1.0f
constexpr size_t kRowCountBytes = 2;         // PackBits row table entries

}  // namespace

uint8_t psdSample16To8(uint16_t v)
{
    return uint8_t((uint32_t(v) * 255 + 32767) / 65535);
}

uint8_t psdSampleFloatTo8(uint32_t bits)
{
    // Negative values, NaN and zero read as 0 (sign bit set or nothing above it), 1 and more as 255.
    if ((bits & 0x80000000u) || bits == 0) return 0;
    if (bits >= kFloatOne) return bits > 0x7f800000u ? 0 : 255;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return uint8_t(f * 255.0f + 0.5f);
}

PsdChannelRows::PsdChannelRows() = default;

PsdChannelRows::~PsdChannelRows()
{
    endZip();
}

void PsdChannelRows::endZip()
{
    if (zipStarted_) inflateEnd(z_.get());
    zipStarted_ = false;
}

bool PsdChannelRows::start(const uint8_t* data, size_t size, PsdCoding coding, uint32_t width,
                           uint32_t height, int sampleBytes)
{
    endZip();
    data_ = data;
    size_ = size;
    coding_ = coding;
    width_ = width;
    height_ = height;
    sampleBytes_ = sampleBytes;
    rowSize_ = size_t(width) * size_t(sampleBytes);
    next_ = 0;
    nextOffset_ = 0;
    ended_ = false;
    broken_ = false;
    try {
        row_.assign(rowSize_, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (coding == PsdCoding::PackBits) {
        if (uint64_t(height) * kRowCountBytes > size) return false;
        nextOffset_ = size_t(height) * kRowCountBytes;
    }
    if (coding != PsdCoding::Zip && coding != PsdCoding::ZipPredicted) return true;
    if (!z_) z_.reset(new (std::nothrow) z_stream_s{});
    if (!z_) return false;
    *z_ = z_stream_s{};
    if (inflateInit(z_.get()) != Z_OK) return false;
    zipStarted_ = true;
    z_->next_in = const_cast<uint8_t*>(data);
    z_->avail_in = uInt(size > UINT32_MAX ? UINT32_MAX : size);
    return true;
}

bool PsdChannelRows::row(uint32_t y, uint32_t from, uint32_t to, uint8_t* dst)
{
    const uint8_t* p = rowBytes(y, to);
    const uint32_t n = to - from;
    if (!p) {
        std::memset(dst, 0, n);
        return !broken_;
    }
    p += size_t(from) * size_t(sampleBytes_);
    switch (sampleBytes_) {
        case 1:
            std::memcpy(dst, p, n);
            break;
        case 2:
            for (uint32_t i = 0; i < n; ++i) dst[i] = psdSample16To8(uint16_t(p[2 * i] << 8 | p[2 * i + 1]));
            break;
        default:
            for (uint32_t i = 0; i < n; ++i) dst[i] = psdSampleFloatTo8(loadU32be(p + 4 * size_t(i)));
            break;
    }
    return true;
}

// The bytes of row y up to sample `to` (the rest of the row may be stale), or null when none are left.
const uint8_t* PsdChannelRows::rowBytes(uint32_t y, uint32_t to)
{
    if (y >= height_) return nullptr;
    const size_t need = size_t(to) * size_t(sampleBytes_);
    switch (coding_) {
        case PsdCoding::Raw: {
            const uint64_t start = uint64_t(y) * rowSize_;
            if (start >= size_) return nullptr;
            if (start + need <= size_) return data_ + start;
            std::memset(row_.data(), 0, need);
            std::memcpy(row_.data(), data_ + start, size_t(size_ - start));
            return row_.data();
        }
        case PsdCoding::PackBits:
            return packBitsRow(y, to);
        default:
            return zipRow(y, to);
    }
}

const uint8_t* PsdChannelRows::packBitsRow(uint32_t y, uint32_t to)
{
    for (; next_ < y; ++next_) nextOffset_ += loadU16be(data_ + size_t(next_) * kRowCountBytes);
    const size_t count = loadU16be(data_ + size_t(y) * kRowCountBytes);
    const size_t start = nextOffset_;
    nextOffset_ += count;
    next_ = y + 1;
    if (start >= size_) return nullptr;
    const size_t avail = size_ - start < count ? size_ - start : count;
    const size_t need = size_t(to) * size_t(sampleBytes_);
    const size_t made = packBitsDecode(data_ + start, avail, row_.data(), need);
    if (made < need) std::memset(row_.data() + made, 0, need - made);
    return row_.data();
}

const uint8_t* PsdChannelRows::zipRow(uint32_t y, uint32_t to)
{
    while (next_ <= y) {
        if (ended_ || !inflateRow()) {
            ended_ = true;
            return nullptr;
        }
        ++next_;
    }
    if (coding_ == PsdCoding::ZipPredicted) unpredict(to);
    return row_.data();
}

// The next whole row into row_ (zeros after the end of a stream that ends inside it); false when
// nothing of it is left.
bool PsdChannelRows::inflateRow()
{
    z_stream_s& z = *z_;
    z.next_out = row_.data();
    z.avail_out = uInt(rowSize_);
    while (z.avail_out > 0) {
        const int ret = inflate(&z, Z_NO_FLUSH);
        if (ret == Z_STREAM_END) break;
        if (ret == Z_BUF_ERROR) break;  // the data ran out
        if (ret != Z_OK) {
            broken_ = true;
            break;
        }
    }
    const size_t made = rowSize_ - z.avail_out;
    if (made == 0) return false;
    if (made < rowSize_) std::memset(row_.data() + made, 0, rowSize_ - made);
    if (z.avail_out > 0) ended_ = true;
    return !broken_;
}

// Undoes the prediction of row_: each sample holds the difference to the one on its left. 32-bit
// rows hold the bytes of their floats in planes (all first bytes, then all second bytes, ...), the
// differences taken over the whole row; they are put back together as big-endian floats.
void PsdChannelRows::unpredict(uint32_t to)
{
    uint8_t* p = row_.data();
    if (sampleBytes_ == 1) {
        for (uint32_t i = 1; i < to; ++i) p[i] = uint8_t(p[i] + p[i - 1]);
    } else if (sampleBytes_ == 2) {
        uint16_t left = 0;
        for (uint32_t i = 0; i < to; ++i) {
            left = uint16_t(left + (p[2 * i] << 8 | p[2 * i + 1]));
            p[2 * i] = uint8_t(left >> 8);
            p[2 * i + 1] = uint8_t(left);
        }
    } else {
        for (size_t i = 1; i < rowSize_; ++i) p[i] = uint8_t(p[i] + p[i - 1]);
        planes_.assign(p, p + rowSize_);
        for (uint32_t i = 0; i < width_; ++i)
            for (size_t b = 0; b < 4; ++b) p[4 * size_t(i) + b] = planes_[b * width_ + i];
    }
}
