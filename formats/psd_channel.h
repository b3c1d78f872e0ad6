#pragma once
// The rows of one PSD channel held in memory: raw samples (compression 0), PackBits rows behind their
// table of byte counts (1), and one zlib stream without (2) or with (3) prediction. Samples are 8 or
// 16 bits (unsigned) or 32 bits (float, 0..1) and come out as 8-bit values. Rows are taken top to
// bottom; rows and columns passed over cost nothing for raw and PackBits data, and zlib data is only
// inflated as far as the last row asked for.
//
// Data that ends early reads as zeros from there on; only zlib data that is no valid stream counts
// as broken.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct z_stream_s;

enum class PsdCoding { Raw = 0, PackBits = 1, Zip = 2, ZipPredicted = 3 };

// The sample to 8 bits: 16 bits scaled and rounded, floats clamped to 0..1 and rounded.
uint8_t psdSample16To8(uint16_t v);
uint8_t psdSampleFloatTo8(uint32_t bits);

class PsdChannelRows {
public:
    PsdChannelRows();
    ~PsdChannelRows();
    PsdChannelRows(const PsdChannelRows&) = delete;
    PsdChannelRows& operator=(const PsdChannelRows&) = delete;

    // Starts on the size bytes after the compression field of a channel of width x height samples of
    // sampleBytes (1, 2 or 4) each. False when PackBits data cannot hold its row table, or memory is
    // short.
    bool start(const uint8_t* data, size_t size, PsdCoding coding, uint32_t width, uint32_t height,
               int sampleBytes);
    // Samples [from, to) of row y as 8-bit values into dst[0 .. to - from). y must not be above the
    // row asked for last. False only when the zlib data broke (dst then holds zeros).
    bool row(uint32_t y, uint32_t from, uint32_t to, uint8_t* dst);
    bool broken() const { return broken_; }

private:
    const uint8_t* rowBytes(uint32_t y, uint32_t to);
    const uint8_t* packBitsRow(uint32_t y, uint32_t to);
    const uint8_t* zipRow(uint32_t y, uint32_t to);
    bool inflateRow();
    void unpredict(uint32_t to);
    void endZip();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    PsdCoding coding_ = PsdCoding::Raw;
    uint32_t width_ = 0, height_ = 0;
    int sampleBytes_ = 1;
    size_t rowSize_ = 0;     // bytes of one row
    uint32_t next_ = 0;      // PackBits and zlib: the next row not yet gone past
    size_t nextOffset_ = 0;  // PackBits: where that row's bytes start
    std::vector<uint8_t> row_;
    std::vector<uint8_t> planes_;  // 32-bit prediction: the row as stored
    std::unique_ptr<z_stream_s> z_;
    bool zipStarted_ = false;
    bool ended_ = false;  // zlib: the stream ended or the data ran out
    bool broken_ = false;
};
