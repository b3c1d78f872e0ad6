#include "formats/deflate_pieces.h"

#include <memory>
#include <new>

#include "formats/deflate_blocks.h"

namespace {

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

// Bits least significant first, as deflate packs them; Huffman codes go in most significant bit
// first (put() them reversed).
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t bits, int n)
    {
        acc_ |= uint64_t(bits) << count_;
        count_ += n;
        while (count_ >= 8) {
            out_.push_back(uint8_t(acc_));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    void putZeros(uint64_t n)
    {
        for (; n > 0 && count_ != 0; --n) put(0, 1);
        out_.insert(out_.end(), size_t(n / 8), uint8_t(0));
        put(0, int(n % 8));
    }
    // Writes the last partial byte; returns the bits it leaves free.
    int finish()
    {
        if (count_ == 0) return 0;
        out_.push_back(uint8_t(acc_));
        return 8 - count_;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int count_ = 0;
};

constexpr int kMatch = 258;  // the longest match
// Runs of zeros at least this long get a block with codes of their own; shorter ones (and the
// rest of a long run) go into a fixed-code block, which has no header to pay for.
constexpr uint64_t kDynamicZeros = 4096;

// Matches of 258 zeros at distance 1 (after a literal zero) with codes of their own: match length
// 258 '0', literal zero '10', end of block '11', the one distance '0', so that a match costs 2 bits,
// both zero. Writes a literal zero and `matches` matches.
void writeDynamicZeros(BitWriter& w, uint64_t matches)
{
    w.put(0, 1);          // not final
    w.put(2, 2);          // dynamic codes
    w.put(286 - 257, 5);  // literal/length codes up to 285 (length 258)
    w.put(0, 5);          // one distance code
    w.put(18 - 4, 4);     // code-length code lengths for 16, 17, 18, 0, 8, ... 2, 14, 1
    // The code-length code: 18 (a run of zeros) '0', length 1 '10', length 2 '11'.
    static constexpr uint8_t kCodeLengthLengths[18] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
    for (uint8_t len : kCodeLengthLengths) w.put(len, 3);
    const uint32_t one = 0b01, two = 0b11;  // '10', '11' reversed
    auto noCodes = [&](int run) {           // 11..138 symbols without a code
        w.put(0, 1);
        w.put(uint32_t(run - 11), 7);
    };
    w.put(two, 2);  // literal 0: length 2
    noCodes(138);   // literals 1..255
    noCodes(117);
    w.put(two, 2);  // end of block: length 2
    noCodes(28);    // match lengths 3..257
    w.put(one, 2);  // match length 258: length 1
    w.put(one, 2);  // distance 1: length 1

    w.put(0b01, 2);  // literal zero '10'
    w.putZeros(matches * 2);
    w.put(0b11, 2);  // end of block '11'
}

// Fixed-code Huffman symbols (most significant bit first), reversed for the bit writer.
uint32_t reversed(uint32_t code, int n)
{
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((code >> i) & 1) << (n - 1 - i);
    return r;
}

// A match of len (3..258) zeros at distance 1 in fixed codes.
void putFixedMatch(BitWriter& w, int len)
{
    static constexpr uint16_t kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr uint8_t kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int i = 28;
    while (kBase[i] > len) --i;
    const int symbol = 257 + i;
    if (symbol < 280)
        w.put(reversed(uint32_t(symbol - 256), 7), 7);
    else
        w.put(reversed(uint32_t(0xc0 + symbol - 280), 8), 8);
    w.put(uint32_t(len - kBase[i]), kExtra[i]);
    w.put(0, 5);  // distance 1
}

// n zeros (n > 0) as one fixed-code block; the first is a literal unless the stream's last byte is
// known to be zero already.
void writeFixedZeros(BitWriter& w, uint64_t n, bool afterZero)
{
    w.put(0, 1);  // not final
    w.put(1, 2);  // fixed codes
    const uint32_t literalZero = reversed(0x30, 8);
    if (!afterZero) {
        w.put(literalZero, 8);
        --n;
    }
    for (; n >= kMatch; n -= kMatch) putFixedMatch(w, kMatch);
    if (n >= 3)
        putFixedMatch(w, int(n));
    else
        for (; n > 0; --n) w.put(literalZero, 8);
    w.put(0, 7);  // end of block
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
    if (n == 0) return true;
    try {
        out.reserve(out.size() + size_t(n / kMatch / 4) + 64);
        BitWriter w(out);
        uint64_t rest = n;
        if (n >= kDynamicZeros) {
            const uint64_t matches = (n - 1) / kMatch;
            writeDynamicZeros(w, matches);
            rest = n - 1 - matches * kMatch;
        }
        if (rest > 0) writeFixedZeros(w, rest, rest != n);
        padWithStoredBlock(out, w.finish());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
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
