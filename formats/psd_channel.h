#pragma once
// Decoder of PSD channel data over a bounded stretch of the source: raw bytes (compression 0),
// PackBits rows (1), and one zlib stream without (2) or with (3) prediction, where each byte of a
// row holds the difference to the byte on its left. Output is produced in pieces, and only the bytes
// inside a kept window are stored, so a layer far larger than the canvas costs no memory.
#include <cstddef>
#include <cstdint>
#include <memory>

class ByteSource;
struct z_stream_s;

enum class PsdCoding { Raw = 0, PackBits = 1, Zip = 2, ZipPredicted = 3 };

class PsdChannelDecoder {
public:
    PsdChannelDecoder();
    ~PsdChannelDecoder();
    PsdChannelDecoder(const PsdChannelDecoder&) = delete;
    PsdChannelDecoder& operator=(const PsdChannelDecoder&) = delete;

    // Allocates the buffers; false when memory is short.
    bool init();
    // Starts on the next `avail` bytes of src. rowWidth is the row length that prediction restarts
    // at. False when zlib cannot start (memory).
    bool start(ByteSource& src, uint64_t avail, PsdCoding coding, uint64_t rowWidth);
    // Produces the next n output bytes; those with index in [keepFrom, keepTo) of this call go to
    // dst[index - keepFrom]. False when the input ended first or is broken.
    bool produce(uint64_t n, uint64_t keepFrom, uint64_t keepTo, uint8_t* dst);
    // Input bytes not yet taken from the source.
    uint64_t unread() const { return avail_; }
    // True once the zlib data turned out to be no valid stream (as opposed to one that ends early).
    bool broken() const { return broken_; }

private:
    static constexpr size_t kBuf = 1 << 16;
    void keep(uint64_t o, uint64_t k, uint64_t from, uint64_t to, uint8_t* dst, const uint8_t* src) const;
    bool fill();
    bool nextByte(int& v);
    bool producePackBits(uint64_t n, uint64_t from, uint64_t to, uint8_t* dst);
    bool produceZip(uint64_t n, uint64_t from, uint64_t to, uint8_t* dst);
    bool inflateMore();
    void endZip();

    std::unique_ptr<uint8_t[]> buf_;  // input from the source
    std::unique_ptr<uint8_t[]> out_;  // inflated bytes
    std::unique_ptr<z_stream_s> z_;
    bool zipStarted_ = false;
    bool zipEnded_ = false;
    bool broken_ = false;
    ByteSource* src_ = nullptr;
    PsdCoding coding_ = PsdCoding::Raw;
    uint64_t avail_ = 0;
    size_t pos_ = 0, end_ = 0;        // unread input in buf_
    size_t outPos_ = 0, outEnd_ = 0;  // unused output in out_
    uint64_t runLeft_ = 0, litLeft_ = 0;
    uint8_t runValue_ = 0;
    uint64_t rowWidth_ = 1, column_ = 0;
    uint8_t left_ = 0;  // the byte on the left, for prediction
};
