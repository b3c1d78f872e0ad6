/*
 * Writes an animated GIF to a ByteSink as a stream: gifBegin once, gifFrame for each picture,
 * gifEnd last. All frames use the one colour table from gifBegin, so the same shift must be passed
 * to gifBegin and to each gifFrame. The encoder turns palette indices into LZW codes: encode finds
 * the strings, emit packs the codes into bits, and putByte groups the bytes into sub-blocks. Write
 * errors are not checked at each step but show in the sink's ok() at the end of each call.
 */
#include "formats/gif_writer.h"

#include <cstring>
#include <new>

#include "formats/byte_sink.h"

namespace {

constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // key 0xFFFFF never occurs: prefix 4095 is never assigned
constexpr int kSlots = 8192;
constexpr size_t kOutSize = 256 * 256;  // whole sub-blocks collected before a sink write

// The application extension that makes players loop for ever (loop count 0). Readers take it from
// before the first image, so it follows the global colour table.
constexpr uint8_t kLoopExtension[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                      'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
constexpr uint8_t kTrailer = 0x3B;

int clampShift(int s)
{
    return s < 0 ? 0 : (s > 7 ? 7 : s);
}

}  // namespace

uint32_t gifRampColour(int i, int shift, uint32_t ink, uint32_t paper)
{
    // The clamp leaves at least two entries, so n - 1 is never 0. With shift 6 there are 4
    // entries; from paper 255 to ink 0, entry 1 is 255 + (1 * -255) / 3 = 170.
    int n = 256 >> clampShift(shift);
    uint32_t out = 0;
    for (int k = 0; k < 24; k += 8) {
        int p = int((paper >> k) & 255), c = int((ink >> k) & 255);
        int v = p + (i * (c - p)) / (n - 1);
        out |= uint32_t(v & 255) << k;
    }
    return out;
}

bool gifBegin(ByteSink& sink, int width, int height, int shift, uint32_t ink, uint32_t paper)
{
    if (width < 1 || height < 1 || width > 65535 || height > 65535) return false;
    shift = clampShift(shift);
    uint8_t head[13] = {'G', 'I', 'F', '8', '9', 'a'};
    storeU16le(head + 6, uint16_t(width));
    storeU16le(head + 8, uint16_t(height));
    // Global table flag, colour resolution, and table size as a power of two less one. Shift 0
    // gives 0xF7 for 256 entries, shift 7 gives 0x80 for 2.
    head[10] = uint8_t(0x80 + ((7 - shift) << 4) + (7 - shift));
    head[11] = 0;
    head[12] = 0;
    sink.write(head, sizeof head);
    int n = 256 >> shift;
    uint8_t table[256 * 3];
    for (int i = 0; i < n; ++i) {
        uint32_t c = gifRampColour(i, shift, ink, paper);
        table[i * 3] = uint8_t(c >> 16);
        table[i * 3 + 1] = uint8_t(c >> 8);
        table[i * 3 + 2] = uint8_t(c);
    }
    sink.write(table, size_t(n) * 3);
    sink.write(kLoopExtension, sizeof kLoopExtension);
    return sink.ok();
}

// A failed allocation leaves a null pointer, which valid() reports and encode refuses.
GifLzwEncoder::GifLzwEncoder()
    : table_(new (std::nothrow) uint32_t[kSlots]), out_(new (std::nothrow) uint8_t[kOutSize])
{
}

GifLzwEncoder::~GifLzwEncoder()
{
    delete[] table_;
    delete[] out_;
}

// The length byte is reserved first and filled in when the block closes: with 255 here, or with
// the smaller count in flushBlocks.
inline void GifLzwEncoder::putByte(uint8_t b)
{
    // A sub-block is a length byte followed by up to 255 data bytes.
    if (outUsed_ - blockStart_ == 256) {
        out_[blockStart_] = 255;
        blockStart_ = outUsed_;
        if (outUsed_ + 256 > kOutSize) {
            sink_->write(out_, outUsed_);
            outUsed_ = 0;
            blockStart_ = 0;
        }
        ++outUsed_;  // room for the next length byte
    }
    out_[outUsed_++] = b;
}

inline void GifLzwEncoder::emit(unsigned code)
{
    // Codes are packed from the low bit up. Fewer than 8 bits are pending on entry and a code has
    // at most 12, so 32 bits are enough.
    bitBuf_ |= uint32_t(code) << bitCount_;
    bitCount_ += codeSize_;
    while (bitCount_ >= 8) {
        putByte(uint8_t(bitBuf_));
        bitBuf_ >>= 8;
        bitCount_ -= 8;
    }
    // Checked after writing, because the decoder adds its entries one code later. Once entry 511
    // is assigned, nextCode_ is 512: the next code still goes out in 9 bits and the one after it
    // in 10.
    if (nextCode_ >= limit_) {
        ++codeSize_;
        limit_ <<= 1;
    }
}

void GifLzwEncoder::flushBlocks()
{
    if (bitCount_ > 0) {
        putByte(uint8_t(bitBuf_));
        bitBuf_ = 0;
        bitCount_ = 0;
    }
    size_t pending = outUsed_ - blockStart_ - 1;
    if (pending > 0) {
        out_[blockStart_] = uint8_t(pending);
    } else {
        --outUsed_;  // no open block: drop its length byte
    }
    out_[outUsed_++] = 0;  // zero-length block
    sink_->write(out_, outUsed_);
    outUsed_ = 0;
    blockStart_ = 0;
}

bool GifLzwEncoder::encode(ByteSink& sink, const uint8_t* indices, size_t count, int shift)
{
    if (!valid()) return false;
    shift = clampShift(shift);
    // The format's smallest code size is 2, even for two colours. Shift 7 gives m = 2, clear 4,
    // end 5, first free code 6 and 3-bit codes; shift 0 gives 8, 256, 257, 258 and 9 bits.
    const int m = 8 - shift < 2 ? 2 : 8 - shift;
    const unsigned clear = 1u << m, end = clear + 1;
    sink_ = &sink;
    uint8_t mb = uint8_t(m);
    sink.write(&mb, 1);
    outUsed_ = 1;  // the first sub-block's length byte
    blockStart_ = 0;
    bitBuf_ = 0;
    bitCount_ = 0;
    // Filling with 0xFF bytes sets each slot to kEmpty.
    std::memset(table_, 0xFF, sizeof(uint32_t) * kSlots);
    nextCode_ = clear + 2;
    codeSize_ = m + 1;
    limit_ = 1u << (m + 1);
    emit(clear);
    if (count > 0) {
        unsigned prefix = indices[0];
        for (size_t i = 1; i < count; ++i) {
            unsigned c = indices[i];
            // The key is unique while c < 2^m, and takes at most 20 bits, leaving 12 for the code.
            // With m = 8, prefix 65 and index 66 make key 16706 and start at slot 326.
            uint32_t key = (uint32_t(prefix) << m) + c;
            unsigned h = ((key >> 12) ^ key) & (kSlots - 1);
            uint32_t slot;
            bool found = false;
            // Linear probing ends because at most 4089 codes share the 8192 slots. On a miss h
            // stays at the empty slot, where the new string is stored.
            while ((slot = table_[h]) != kEmpty) {
                if ((slot >> 12) == key) {
                    found = true;
                    break;
                }
                h = (h + 1) & (kSlots - 1);
            }
            if (found) {
                prefix = slot & 0xFFF;
                continue;
            }
            emit(prefix);
            // Codes up to 4094 are assigned. After that a clear code goes out, still in the old
            // width, and only then are the width and the table reset, as the decoder does on
            // reading it.
            if (nextCode_ < 4095) {
                table_[h] = (key << 12) | nextCode_;
                ++nextCode_;
            } else {
                emit(clear);
                nextCode_ = clear + 2;
                codeSize_ = m + 1;
                limit_ = 1u << (m + 1);
                std::memset(table_, 0xFF, sizeof(uint32_t) * kSlots);
            }
            // The index that broke the match begins the next string.
            prefix = c;
        }
        emit(prefix);
    }
    emit(end);
    flushBlocks();
    sink_ = nullptr;
    return sink.ok();
}

bool gifFrame(ByteSink& sink, GifLzwEncoder& lzw, const uint8_t* indices, int width, int height, int delay,
              int shift)
{
    if (width < 1 || height < 1 || width > 65535 || height > 65535 || !indices) return false;
    // The packed byte 0x04 asks for the frame to be left in place, without a transparent colour.
    uint8_t gce[8] = {0x21, 0xF9, 4, 0x04, 0, 0, 0, 0};
    storeU16le(gce + 4, uint16_t(delay < 0 ? 0 : (delay > 65535 ? 65535 : delay)));
    sink.write(gce, sizeof gce);
    uint8_t desc[10] = {0x2C, 0, 0, 0, 0};
    storeU16le(desc + 5, uint16_t(width));
    storeU16le(desc + 7, uint16_t(height));
    // No local colour table and no interlacing: the indices refer to the table written by
    // gifBegin.
    desc[9] = 0;
    sink.write(desc, sizeof desc);
    return lzw.encode(sink, indices, size_t(width) * size_t(height), shift);
}

bool gifEnd(ByteSink& sink)
{
    const uint8_t trailer = kTrailer;
    sink.write(&trailer, 1);
    return sink.ok();
}
