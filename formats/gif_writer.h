#pragma once
// GIF89a writer for the animated output: one global colour table ramping from the paper colour to
// the ink colour, full-size frames of palette indices with a delay, an endless looping extension,
// and the program's own LZW encoder.
#include <cstddef>
#include <cstdint>
#include <memory>

class ByteSink;

// Colour table entry i of n = 256 >> shift entries, per channel paper + i * (ink - paper) / (n - 1)
// with truncation toward zero.
uint32_t gifRampColour(int i, int shift, uint32_t ink, uint32_t paper);

// Header, logical screen descriptor, colour table and the endless looping extension. shift is clamped to
// 0..7; width and height to 1..65535 are the caller's business (false when outside).
bool gifBegin(ByteSink& sink, int width, int height, int shift, uint32_t ink, uint32_t paper);

// The LZW state: a hash table of 8192 slots, reused from frame to frame.
class GifLzwEncoder {
public:
    GifLzwEncoder();
    ~GifLzwEncoder();
    GifLzwEncoder(const GifLzwEncoder&) = delete;
    GifLzwEncoder& operator=(const GifLzwEncoder&) = delete;
    bool valid() const { return table_ != nullptr && out_ != nullptr; }

    // Writes the minimum code size byte, the codes in sub-blocks and the zero-length block.
    // Every index must be below 256 >> shift.
    bool encode(ByteSink& sink, const uint8_t* indices, size_t count, int shift);

private:
    void emit(unsigned code);
    void putByte(uint8_t b);
    void flushBlocks();

    uint32_t* table_ = nullptr;  // key << 12 | code, or kEmpty
    uint8_t* out_ = nullptr;     // sub-blocks waiting to be written
    size_t outUsed_ = 0;
    size_t blockStart_ = 0;  // position of the current sub-block's length byte
    ByteSink* sink_ = nullptr;
    uint32_t bitBuf_ = 0;
    int bitCount_ = 0;
    int codeSize_ = 0;
    unsigned limit_ = 0;
    unsigned nextCode_ = 0;
};

// One graphic control extension (delay in hundredths of a second), image descriptor and LZW image.
// indices holds width x height bytes, rows from the top, each below 256 >> shift.
bool gifFrame(ByteSink& sink, GifLzwEncoder& lzw, const uint8_t* indices, int width, int height, int delay,
              int shift);

// The trailer.
bool gifEnd(ByteSink& sink);
