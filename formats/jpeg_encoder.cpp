#include "formats/jpeg_encoder.h"

#include "core/image32.h"
#include "core/simd_kernels.h"
#include "formats/byte_sink.h"
#include "formats/format_registry.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// Natural order, row by row. Quality 50 uses these values as they stand; scaleTable derives the
// other qualities from them.
const uint8_t kJpegLuminanceBase[64] = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};

const uint8_t kJpegChrominanceBase[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                          24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Maps a zigzag position to its natural index: entry 2 is 8, which is row 1, column 0. The
// coefficients and the quantization tables in the file must both go through this order, or a
// decoder would pair them wrongly.
const uint8_t kJpegZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

// DC symbols are bit categories, the number of bits needed for the difference between two DC
// values.
const uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// AC symbols hold the run of zeros before a coefficient in the high four bits and its category in
// the low four. They are listed by rising code length, in step with the counts in
// kJpegAcLuminance; 0x00 ends a block and 0xF0 stands for 16 zeros.
const uint8_t kAcLuminanceValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

const uint8_t kAcChrominanceValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
    0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
    0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

}  // namespace

// The counts give the number of codes of each length from 1 to 16 and must add up to the number of
// values: here 1 + 5 + 6 = 12. The segment length in writeHeaders also depends on these totals.
const JpegHuffmanTable kJpegDcLuminance = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, kDcValues, 12};
const JpegHuffmanTable kJpegDcChrominance = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, kDcValues, 12};
const JpegHuffmanTable kJpegAcLuminance = {
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, kAcLuminanceValues, 162};
const JpegHuffmanTable kJpegAcChrominance = {
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, kAcChrominanceValues, 162};

namespace {

int clampQuality(int quality)
{
    return quality < 1 ? 1 : (quality > 100 ? 100 : quality);
}

// Quantization values in natural order.
void scaleTable(const uint8_t base[64], int quality, uint8_t out[64])
{
    // The quality must already be clamped, since 0 would divide by zero. Quality 75 gives s = 0.5,
    // so 16 becomes 8 and 11 becomes 6; quality 25 gives s = 2, so 16 becomes 32.
    double s = quality >= 50 ? (100 - quality) * 0.02 : 50.0 / quality;
    for (int i = 0; i < 64; ++i) {
        double q = std::floor(base[i] * s + 0.5);
        // At least 1, because makeDivisors divides by the entry, and at most 255, because the file
        // stores it in one byte.
        out[i] = uint8_t(q <= 0 ? 1 : (q > 255 ? 255 : q));
    }
}

// Byte output through a fixed buffer into a sink.
class ByteOut {
public:
    explicit ByteOut(ByteSink& sink) : sink_(sink) {}
    static constexpr size_t kSize = 1 << 16;
    uint8_t* reserve(size_t n)
    {
        if (used_ + n > kSize) flush();
        return buf_ + used_;
    }
    void commit(size_t n) { used_ += n; }
    // Ends a reservation written up to p.
    void commitTo(const uint8_t* p) { used_ = size_t(p - buf_); }
    void put(const uint8_t* p, size_t n)
    {
        while (n > 0) {
            size_t room = kSize - used_;
            if (room == 0) {
                flush();
                room = kSize;
            }
            size_t k = n < room ? n : room;
            std::memcpy(buf_ + used_, p, k);
            used_ += k;
            p += k;
            n -= k;
        }
    }
    void byte(uint8_t b) { put(&b, 1); }
    void word(unsigned v)
    {
        uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
        put(b, 2);
    }
    void flush()
    {
        if (used_ > 0) sink_.write(buf_, used_);
        used_ = 0;
    }
    bool ok() const { return sink_.ok(); }

private:
    ByteSink& sink_;
    uint8_t buf_[kSize];
    size_t used_ = 0;
};

struct HuffCode {
    uint16_t code;
    uint8_t length;
};

// Canonical codes of a table, indexed by symbol.
void buildCodes(const JpegHuffmanTable& table, HuffCode codes[256])
{
    // A symbol that the table lacks keeps length 0.
    std::memset(codes, 0, sizeof(HuffCode) * 256);
    unsigned code = 0;
    int k = 0;
    // Codes of one length are consecutive, and moving to the next length appends a zero bit. In
    // kJpegDcLuminance symbol 0 gets 00, symbols 1 to 5 get 010 to 110, and symbol 6 gets 1110.
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < table.counts[len - 1]; ++i) {
            codes[table.values[k]].code = uint16_t(code);
            codes[table.values[k]].length = uint8_t(len);
            ++code;
            ++k;
        }
        code <<= 1;
    }
}

// Category and appended bits of every 16-bit value, -32768 coded as -32767: bits << 8 | category.
struct CategoryTable {
    static constexpr int kOffset = 32768;
    uint32_t entry[65536];
    CategoryTable()
    {
        for (int i = 0; i < 65536; ++i) {
            const int v = i == 0 ? 1 - kOffset : i - kOffset;
            int a = v < 0 ? -v : v;
            int cat = 0;
            while (a) {
                ++cat;
                a >>= 1;
            }
            unsigned bits = v < 0 ? unsigned(v - 1) & ((1u << cat) - 1) : unsigned(v);
            entry[i] = (bits << 8) | unsigned(cat);
        }
    }
    uint32_t operator[](int v) const { return entry[v + kOffset]; }
};

// The entropy-coded bits of the scan, gathered 64 at a time in a register and written out with a zero
// byte after every 0xFF. Coding a block works on a copy of the state (BlockBits) that the compiler can
// keep in registers, with the room for the block's bytes reserved once.
constexpr int kAccumulatorBits = 64;
// A block codes one DC symbol, at most 63 AC symbols and three runs of sixteen zeros, none with more
// than 27 bits: under 64 words of 32 bits. Every byte may be stuffed, the register's pending bits too.
constexpr size_t kMaxBlockBytes = (64 * 32 / 8 + kAccumulatorBits / 8) * 2;

inline bool hasFFByte(uint64_t w)
{
    const uint64_t inv = ~w;
    return ((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) != 0;
}

struct BlockBits {
    uint64_t acc;  // the pending bits in the low (kAccumulatorBits - free) places
    int free;      // 1..kAccumulatorBits
    uint8_t* p;

    // len <= 32 bits, value below 2^len.
    inline void put(uint32_t value, int len)
    {
        if (len < free) {
            acc = (acc << len) | value;
            free -= len;
            return;
        }
        // Fill the register, write it, and keep the value's remaining low bits (the ones above them
        // leave through the top before the next write).
        const int rest = len - free;
        emit((acc << free) | (uint64_t(value) >> rest));
        acc = value;
        free = kAccumulatorBits - rest;
    }
    inline void emit(uint64_t w)
    {
        if (!hasFFByte(w)) {
            const uint64_t big = __builtin_bswap64(w);
            std::memcpy(p, &big, sizeof big);
            p += sizeof big;
            return;
        }
        for (int shift = kAccumulatorBits - 8; shift >= 0; shift -= 8) emitByte(uint8_t(w >> shift));
    }
    inline void emitByte(uint8_t b)
    {
        *p++ = b;
        if (b == 0xFF) *p++ = 0;
    }
};

class BitWriter {
public:
    explicit BitWriter(ByteOut& out) : out_(out) {}
    BlockBits begin() { return BlockBits{acc_, free_, out_.reserve(kMaxBlockBytes)}; }
    void end(const BlockBits& bits)
    {
        out_.commitTo(bits.p);
        acc_ = bits.acc;
        free_ = bits.free;
    }
    // One-bits up to the next byte boundary, a whole byte when already aligned, then the rest.
    void finish()
    {
        BlockBits bits = begin();
        const int pending = kAccumulatorBits - bits.free;
        const int pad = 8 - (pending & 7);
        bits.put((1u << pad) - 1, pad);
        // The pad may have filled and written the register; what is left is whole bytes.
        for (int n = kAccumulatorBits - bits.free; n >= 8; n -= 8)
            bits.emitByte(uint8_t(bits.acc >> (n - 8)));
        end(bits);
        free_ = kAccumulatorBits;
    }

private:
    ByteOut& out_;
    uint64_t acc_ = 0;
    int free_ = kAccumulatorBits;
};

// The zigzag positions of the coefficients that are not zero, from the rows of a block in natural order:
// bit k of the OR over the rows r of row[r][the row's non-zero bits] is set where zigzag coefficient k is.
struct ZigzagMasks {
    uint64_t row[8][256];
    ZigzagMasks()
    {
        int zigzagOf[64];
        for (int k = 0; k < 64; ++k) zigzagOf[kJpegZigzag[k]] = k;
        for (int r = 0; r < 8; ++r)
            for (int bits = 0; bits < 256; ++bits) {
                uint64_t m = 0;
                for (int c = 0; c < 8; ++c)
                    if (bits >> c & 1) m |= uint64_t(1) << zigzagOf[r * 8 + c];
                row[r][bits] = m;
            }
    }
};

struct EncoderTables {
    CategoryTable categories;
    ZigzagMasks zigzag;
};

// Code tables and the last DC value of one colour component. Cb and Cr use the same codes but need
// an object each, because their DC values are predicted separately.
struct ComponentCoder {
    HuffCode dc[256];
    HuffCode ac[256];
    int predictor = 0;
};

class Encoder {
public:
    Encoder(ByteOut& out, const EncoderTables& tables)
        : bits_(out), cats_(tables.categories), zigzag_(tables.zigzag)
    {
    }

    void encodeBlock(const int16_t natural[64], ComponentCoder& coder)
    {
        uint64_t nonzero = zigzagNonZero(natural);
        BlockBits bits = bits_.begin();
        const int dc = natural[0];
        const int diff = dc - coder.predictor;
        coder.predictor = dc;
        const uint32_t e = cats_[clampCoef(diff)];
        const int cat = int(e & 255);
        const HuffCode& dcCode = coder.dc[cat];
        bits.put((uint32_t(dcCode.code) << cat) | (e >> 8), dcCode.length + cat);

        nonzero &= ~uint64_t(1);
        int last = 0;
        while (nonzero) {
            const int k = __builtin_ctzll(nonzero);
            nonzero &= nonzero - 1;
            int run = k - last - 1;
            last = k;
            while (run >= 16) {
                const HuffCode& zrl = coder.ac[0xF0];
                bits.put(zrl.code, zrl.length);
                run -= 16;
            }
            const uint32_t ac = cats_[natural[kJpegZigzag[k]]];
            const int c = int(ac & 255);
            const HuffCode& code = coder.ac[(run << 4) | c];
            bits.put((uint32_t(code.code) << c) | (ac >> 8), code.length + c);
        }
        if (last != 63) {
            const HuffCode& eob = coder.ac[0x00];
            bits.put(eob.code, eob.length);
        }
        bits_.end(bits);
    }
    void finish() { bits_.finish(); }

private:
    static int clampCoef(int v) { return v < -32767 ? -32767 : (v > 32767 ? 32767 : v); }
    // Bit k set where coefficient k in zigzag order is not zero.
    uint64_t zigzagNonZero(const int16_t natural[64]) const
    {
        uint64_t rows = 0;  // byte r: the non-zero columns of row r
        const __m128i zero = _mm_setzero_si128();
        for (int r = 0; r < 8; r += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(natural + r * 8));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(natural + r * 8 + 8));
            const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
            rows |= uint64_t(~unsigned(_mm_movemask_epi8(zeros)) & 0xffffu) << (r * 8);
        }
        uint64_t m = 0;
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) m |= zigzag_.row[r][(rows >> (r * 8)) & 255];
        return m;
    }
    BitWriter bits_;
    const CategoryTable& cats_;
    const ZigzagMasks& zigzag_;
};

// Everything ahead of the scan data, in the order that the segments need: start and JFIF marker,
// quantization tables, frame, Huffman tables, scan header. Multi-byte values are stored high byte
// first.
void writeHeaders(ByteOut& out, int width, int height, const uint8_t lumQ[64], const uint8_t chrQ[64])
{
    static const uint8_t app0[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                                   0,    1,    1,    0,    0, 1,  0,   1,   0,   0};
    out.put(app0, sizeof(app0));
    out.word(0xFFDB);
    // Two bytes for the length itself and 65 for each table: 2 + 2 * 65 = 132.
    out.word(132);
    out.byte(0);
    for (int k = 0; k < 64; ++k) out.byte(lumQ[kJpegZigzag[k]]);
    out.byte(1);
    for (int k = 0; k < 64; ++k) out.byte(chrQ[kJpegZigzag[k]]);
    out.word(0xFFC0);
    out.word(17);
    out.byte(8);
    // The frame header stores the height before the width.
    out.word(unsigned(height));
    out.word(unsigned(width));
    out.byte(3);
    // Identifier, sampling and quantization table of each component. 0x22 gives luminance two
    // blocks in each direction for one of each chroma, which fixes the group of four, one and one
    // that encodeTo writes.
    const uint8_t comps[9] = {1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    out.put(comps, 9);
    out.word(0xFFC4);
    // 2 + 4 * 17 + 2 * 12 + 2 * 162 = 418: the length, then an id and 16 counts for each table,
    // then the values.
    out.word(418);
    const JpegHuffmanTable* tables[4] = {&kJpegDcLuminance, &kJpegAcLuminance, &kJpegDcChrominance,
                                         &kJpegAcChrominance};
    // The high four bits tell DC (0) from AC (1) and the low four give the table number; the order
    // must match that of tables.
    const uint8_t ids[4] = {0x00, 0x10, 0x01, 0x11};
    for (int t = 0; t < 4; ++t) {
        out.byte(ids[t]);
        out.put(tables[t]->counts, 16);
        out.put(tables[t]->values, size_t(tables[t]->valueCount));
    }
    // The scan uses Huffman tables 0 for luminance and 1 for both chroma components, and covers
    // coefficients 0 to 63 in a single pass.
    static const uint8_t sos[] = {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    out.put(sos, sizeof(sos));
}

// Stores reciprocals, so that dctQuantize can multiply. Each joins the quantization step, the AAN
// factors of row and column, and 8 for the two unscaled passes. A flat block of 64 sums to 4096;
// with a step of 16 the factor is 1/128 and the DC coefficient is 32.
void makeDivisors(const uint8_t q[64], float divisors[64])
{
    static const double aan[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                  1.0, 0.785694958, 0.541196100, 0.275899379};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            divisors[r * 8 + c] = float(1.0 / (double(q[r * 8 + c]) * aan[r] * aan[c] * 8.0));
}

// The colour conversion works on groups of eight pixels; a row's last, partial group and its padding
// come from a copy holding the last pixel repeated.
constexpr int kConvertGroup = 8;
constexpr int kMaxRowTail = 16;  // pixels from the last whole group to the padded width

// Integer YCbCr of four pixels 0x00RRGGBB in 32-bit lanes: Y - 128, Cb, Cr.
struct YccLanes {
    __m128i y, cb, cr;
};

inline YccLanes toYcc(__m128i p)
{
    const __m128i mask = _mm_set1_epi32(255);
    const __m128i b = _mm_and_si128(p, mask);
    const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 8), mask);
    const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 16), mask);
    // r in the low and g in the high half of each lane, so one multiply-add weighs both.
    const __m128i rg = _mm_or_si128(r, _mm_slli_epi32(g, 16));
    auto weigh = [&](int16_t wr, int16_t wg, int16_t wb) {
        const __m128i wrg = _mm_set1_epi32(int(uint32_t(uint16_t(wg)) << 16 | uint16_t(wr)));
        const __m128i wbb = _mm_set1_epi32(uint16_t(wb));
        return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rg, wrg), _mm_madd_epi16(b, wbb)), 8);
    };
    return {_mm_sub_epi32(weigh(77, 150, 29), _mm_set1_epi32(128)), weigh(-43, -85, 128),
            weigh(128, -107, -21)};
}

// Sums of horizontal neighbours of eight values in two vectors: lanes a0+a1, a2+a3, b0+b1, b2+b3.
inline __m128i pairSums(__m128i a, __m128i b)
{
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// A sum of four divided by four, truncating towards zero like the integer division.
inline __m128 quarter(__m128i sum)
{
    const __m128i towardZero = _mm_and_si128(_mm_srai_epi32(sum, 31), _mm_set1_epi32(3));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_add_epi32(sum, towardZero), 2));
}

// How far ahead of the conversion the pixels are asked for: the picture is read once, from memory.
constexpr int kPrefetchPixels = 1024;

// Asks for the pixel ahead of x in a row of n, or past its end in the row read next. Only an address is
// formed; a prefetch never faults.
inline void prefetchAhead(const uint32_t* px, int x, int n, const uint32_t* next)
{
    const int at = x + kPrefetchPixels;
    const uintptr_t address = at < n ? uintptr_t(px) + size_t(at) * sizeof(uint32_t)
                                     : uintptr_t(next) + size_t(at - n) * sizeof(uint32_t);
    _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0);
}

// One row of n pixels (a multiple of the group): the luminance into lum; on the first row of a pair
// the chroma pair sums into cbSum/crSum, on the second the averages of the four into cb/cr. next is the
// row converted after this one.
template <bool kSecondRow>
void convertRow(const uint32_t* px, int n, const uint32_t* next, float* lum, int* cbSum, int* crSum,
                float* cb, float* cr)
{
    for (int x = 0; x < n; x += kConvertGroup) {
        prefetchAhead(px, x, n, next);
        const YccLanes a = toYcc(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x)));
        const YccLanes b = toYcc(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x + 4)));
        _mm_storeu_ps(lum + x, _mm_cvtepi32_ps(a.y));
        _mm_storeu_ps(lum + x + 4, _mm_cvtepi32_ps(b.y));
        __m128i* cbs = reinterpret_cast<__m128i*>(cbSum + x / 2);
        __m128i* crs = reinterpret_cast<__m128i*>(crSum + x / 2);
        const __m128i cbPairs = pairSums(a.cb, b.cb), crPairs = pairSums(a.cr, b.cr);
        if constexpr (kSecondRow) {
            _mm_storeu_ps(cb + x / 2, quarter(_mm_add_epi32(_mm_loadu_si128(cbs), cbPairs)));
            _mm_storeu_ps(cr + x / 2, quarter(_mm_add_epi32(_mm_loadu_si128(crs), crPairs)));
        } else {
            _mm_storeu_si128(cbs, cbPairs);
            _mm_storeu_si128(crs, crPairs);
        }
    }
}

template <bool kSecondRow>
void convertPaddedRow(const uint32_t* row, const uint32_t* next, int width, int paddedWidth, float* lum,
                      int* cbSum, int* crSum, float* cb, float* cr)
{
    const int whole = width / kConvertGroup * kConvertGroup;
    convertRow<kSecondRow>(row, whole, next, lum, cbSum, crSum, cb, cr);
    uint32_t tail[kMaxRowTail];
    const int tailLength = paddedWidth - whole;
    for (int i = 0; i < tailLength; ++i) tail[i] = row[whole + i < width ? whole + i : width - 1];
    convertRow<kSecondRow>(tail, tailLength, next, lum + whole, cbSum + whole / 2, crSum + whole / 2,
                           cb + whole / 2, cr + whole / 2);
}

// Converts 16 picture rows into the luminance strip (16 x paddedWidth) and the two chroma strips
// (8 x paddedWidth / 2), replicating the last column and row.
void convertStrip(const JpegSource& src, int top, int paddedWidth, float* lum, float* cb, float* cr,
                  int* cbSum, int* crSum)
{
    const int w = src.width, h = src.height;
    const int half = paddedWidth / 2;
    for (int y = 0; y < 16; ++y) {
        const int sy = top + y < h ? top + y : h - 1;
        const int nextY = sy + 1 < h ? sy + 1 : h - 1;
        const uint32_t* row = src.pixels + size_t(h - 1 - sy) * size_t(w);
        const uint32_t* next = src.pixels + size_t(h - 1 - nextY) * size_t(w);
        float* lrow = lum + y * paddedWidth;
        float* cbRow = cb + (y >> 1) * half;
        float* crRow = cr + (y >> 1) * half;
        if (y & 1)
            convertPaddedRow<true>(row, next, w, paddedWidth, lrow, cbSum, crSum, cbRow, crRow);
        else
            convertPaddedRow<false>(row, next, w, paddedWidth, lrow, cbSum, crSum, cbRow, crRow);
    }
}

bool encodeTo(ByteOut& out, const JpegSource& src, int quality)
{
    if (!src.pixels || src.width <= 0 || src.height <= 0 || src.width > 65535 || src.height > 65535)
        return false;
    quality = clampQuality(quality);
    uint8_t lumQ[64], chrQ[64];
    scaleTable(kJpegLuminanceBase, quality, lumQ);
    scaleTable(kJpegChrominanceBase, quality, chrQ);
    alignas(16) float lumDiv[64], chrDiv[64];
    makeDivisors(lumQ, lumDiv);
    makeDivisors(chrQ, chrDiv);

    const int mcuCols = (src.width + 15) / 16;
    const int mcuRows = (src.height + 15) / 16;
    const int padded = mcuCols * 16;
    const int half = padded / 2;
    std::unique_ptr<EncoderTables> tables(new (std::nothrow) EncoderTables);
    std::unique_ptr<ComponentCoder> lumCoder(new (std::nothrow) ComponentCoder);
    std::unique_ptr<ComponentCoder[]> chrCoder(new (std::nothrow) ComponentCoder[2]);
    std::unique_ptr<float[]> lum(new (std::nothrow) float[size_t(padded) * 16]);
    std::unique_ptr<float[]> chroma(new (std::nothrow) float[size_t(half) * 16]);
    std::unique_ptr<int[]> sums(new (std::nothrow) int[size_t(half) * 2]);  // one row of pairs per chroma
    if (!tables || !lumCoder || !chrCoder || !lum || !chroma || !sums) return false;
    buildCodes(kJpegDcLuminance, lumCoder->dc);
    buildCodes(kJpegAcLuminance, lumCoder->ac);
    for (int i = 0; i < 2; ++i) {
        buildCodes(kJpegDcChrominance, chrCoder[i].dc);
        buildCodes(kJpegAcChrominance, chrCoder[i].ac);
    }
    float* cb = chroma.get();
    float* cr = chroma.get() + size_t(half) * 8;

    writeHeaders(out, src.width, src.height, lumQ, chrQ);
    Encoder enc(out, *tables);
    const ForwardDctQuantizeFn dctQuantize = simdKernels().forwardDctQuantize;
    int16_t coefs[64];
    for (int my = 0; my < mcuRows; ++my) {
        convertStrip(src, my * 16, padded, lum.get(), cb, cr, sums.get(), sums.get() + half);
        for (int mx = 0; mx < mcuCols; ++mx) {
            for (int b = 0; b < 4; ++b) {
                dctQuantize(lum.get() + (b >> 1) * 8 * padded + mx * 16 + (b & 1) * 8, padded, lumDiv, coefs);
                enc.encodeBlock(coefs, *lumCoder);
            }
            dctQuantize(cb + mx * 8, half, chrDiv, coefs);
            enc.encodeBlock(coefs, chrCoder[0]);
            dctQuantize(cr + mx * 8, half, chrDiv, coefs);
            enc.encodeBlock(coefs, chrCoder[1]);
        }
    }
    enc.finish();
    out.word(0xFFD9);
    out.flush();
    return out.ok();
}

}  // namespace

// Gives the tables exactly as encodeJpeg writes them for this quality, through the same clamping,
// scaling and zigzag order.
void jpegQuantTables(int quality, uint8_t luminanceZigzag[64], uint8_t chrominanceZigzag[64])
{
    uint8_t l[64], c[64];
    scaleTable(kJpegLuminanceBase, clampQuality(quality), l);
    scaleTable(kJpegChrominanceBase, clampQuality(quality), c);
    for (int k = 0; k < 64; ++k) {
        luminanceZigzag[k] = l[kJpegZigzag[k]];
        chrominanceZigzag[k] = c[kJpegZigzag[k]];
    }
}

bool encodeJpeg(const JpegSource& source, int quality, ByteSink& sink)
{
    // ByteOut contains its 64 KB buffer, so it is placed on the heap rather than the stack.
    std::unique_ptr<ByteOut> buf(new (std::nothrow) ByteOut(sink));
    return buf && encodeTo(*buf, source, quality);
}

bool writeJpegFile(const std::string& path, const JpegSource& source, int quality)
{
    // Repeats the test in encodeTo so that an unusable source is refused before the file is
    // opened.
    if (!source.pixels || source.width <= 0 || source.height <= 0 || source.width > 65535 ||
        source.height > 65535)
        return false;
    FileSink file;
    if (!file.open(path)) return false;
    // A failure in encoding or writing ends in abort; only a complete picture reaches commit,
    // whose result counts as well.
    if (!encodeJpeg(source, quality, file)) {
        file.abort();
        return false;
    }
    return file.commit();
}

bool writeJpeg(const std::string& path, const Image32& image, int quality)
{
    if (image.isEmpty()) return false;
    return writeJpegFile(path, JpegSource{image.pixels, image.width, image.height}, quality);
}

namespace {

// Adapts writeJpeg to the signature that the registry expects, taking only the quality from the
// settings.
bool writeJpegForSave(const std::string& path, const Image32& composite, const SaveSettings& settings)
{
    return writeJpeg(path, composite, settings.jpegQuality);
}

}  // namespace

void registerJpegEncoder()
{
    registerCompositeWriter("jpg", &writeJpegForSave);
}
