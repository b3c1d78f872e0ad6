/*
 * Walks a raw deflate stream without unpacking it, to find the bit where its final block starts
 * and the bit where the stream ends. Each block header is read in turn; stored blocks are jumped
 * over, and compressed ones have their Huffman tables built and their codes stepped through. No
 * output is kept, so distances are not compared with the amount of data before them. A bit reader
 * shared by all steps remembers running past the end.
 */
#include "formats/deflate_blocks.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kLitLenSymbols = 288;
constexpr int kDistSymbols = 32;
constexpr int kEndOfBlock = 256;
constexpr int kFirstLength = 257;
constexpr int kLastLength = 285;
constexpr int kUsableDistances = 30;
// Number of extra bits after each length symbol, 257 to 285; the next table does the same for
// distances.
constexpr uint8_t kLengthExtra[kLastLength - kFirstLength + 1] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistExtra[kUsableDistances] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block stores the lengths of the code-length code.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Bits least significant first, as deflate packs them. Reading past the end sets failed().
class Bits {
public:
    Bits(const uint8_t* data, size_t n) : data_(data), n_(n) { refill(); }

    // Past the end of the data the missing bits read as 0. That is no failure until they are
    // skipped.
    uint32_t peek(int k) const { return uint32_t(buf_ & ((uint64_t(1) << k) - 1)); }
    void skip(int k)
    {
        // The buffer is kept at 48 bits or more while data lasts, and no caller skips more than
        // 16, so a shortage here means the data has ended.
        if (k > count_) {
            failed_ = true;
            k = count_;
        }
        buf_ >>= k;
        count_ -= k;
        if (count_ < 48) refill();
    }
    uint32_t take(int k)
    {
        const uint32_t v = peek(k);
        skip(k);
        return v;
    }
    // Skips to the next byte boundary, then n whole bytes.
    void skipBytes(size_t n)
    {
        // Bytes are loaded whole, so the buffered count modulo 8 is the distance to the next
        // boundary.
        skip(count_ & 7);
        const uint64_t at = position() / 8 + n;
        if (at > n_) {
            failed_ = true;
            return;
        }
        // The buffer holds bytes read ahead, so it is dropped and loading starts again at the
        // target.
        next_ = size_t(at);
        buf_ = 0;
        count_ = 0;
        refill();
    }
    // Bits loaded minus bits still waiting: 8 bytes loaded with 61 bits left is position 3.
    uint64_t position() const { return uint64_t(next_) * 8 - uint64_t(count_); }
    bool failed() const { return failed_; }

private:
    void refill()
    {
        // At most 56 waiting bits leave room for one more whole byte in the 64.
        while (count_ <= 56 && next_ < n_) {
            buf_ |= uint64_t(data_[next_++]) << count_;
            count_ += 8;
        }
    }

    const uint8_t* data_;
    size_t n_;
    size_t next_ = 0;
    uint64_t buf_ = 0;
    int count_ = 0;
    bool failed_ = false;
};

// A canonical Huffman code (lengths up to MaxBits) as a table indexed by the next maxBits_ bits,
// maxBits_ being its longest length: symbol << 4 | length, 0 where no code starts.
template <int MaxBits>
class Code {
public:
    bool build(const uint8_t* lengths, int symbols)
    {
        int count[kMaxCodeBits + 1] = {};
        for (int s = 0; s < symbols; ++s) ++count[lengths[s]];
        // Symbols of length 0 are unused and must not take up code space.
        count[0] = 0;
        maxBits_ = MaxBits;
        while (maxBits_ > 1 && count[maxBits_] == 0) --maxBits_;
        uint32_t next[kMaxCodeBits + 2] = {};
        // Finds the first code of each length. Lengths 2, 1, 3, 3 give first codes 0, 2 and 6, so
        // the symbols get 10, 0, 110 and 111.
        for (int len = 1; len <= kMaxCodeBits; ++len) next[len + 1] = (next[len] + uint32_t(count[len])) << 1;
        std::fill(table_, table_ + (1 << maxBits_), uint16_t(0));
        for (int s = 0; s < symbols; ++s) {
            const int len = lengths[s];
            if (len == 0) continue;
            const uint32_t code = next[len]++;
            if (code >= (1u << len)) return false;  // more codes than the lengths leave room for
            uint32_t reversed = 0;
            // Codes arrive highest bit first while peek() puts the first bit lowest, so the code
            // is mirrored: 110 becomes 011.
            for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
            // A short code owns every slot that begins with its bits. With maxBits_ 3, code 10 is
            // mirrored to 1 and fills slots 1 and 5. Slots left at 0 by an incomplete code make
            // decode() return -1.
            for (uint32_t i = reversed; i < (1u << maxBits_); i += 1u << len)
                table_[i] = uint16_t(s << 4 | len);
        }
        return true;
    }
    // The next symbol, or -1 when the bits start no code.
    int decode(Bits& bits) const
    {
        const uint16_t e = table_[bits.peek(maxBits_)];
        if (e == 0) return -1;
        // maxBits_ bits were looked at, but just the code's own length is used up.
        bits.skip(e & 15);
        return e >> 4;
    }

private:
    uint16_t table_[1 << MaxBits];
    int maxBits_ = 1;
};

struct Tables {
    Code<kMaxCodeBits> litLen;
    Code<kMaxCodeBits> dist;
};

void fixedLengths(uint8_t* lengths)
{
    std::fill(lengths, lengths + 144, uint8_t(8));
    std::fill(lengths + 144, lengths + 256, uint8_t(9));
    std::fill(lengths + 256, lengths + 280, uint8_t(7));
    std::fill(lengths + 280, lengths + kLitLenSymbols, uint8_t(8));
    std::fill(lengths + kLitLenSymbols, lengths + kLitLenSymbols + kDistSymbols, uint8_t(5));
}

// Literal and distance lengths are read as one run into one array, because a repeat may cross from
// the first group into the second.
bool readDynamicLengths(Bits& bits, uint8_t* lengths, int& litLens, int& dists)
{
    litLens = int(bits.take(5)) + 257;
    dists = int(bits.take(5)) + 1;
    const int codeLengths = int(bits.take(4)) + 4;
    // The 5-bit fields can express up to 288 and 32, more than a dynamic block may use.
    if (litLens > 286 || dists > kUsableDistances) return false;
    uint8_t clen[19] = {};
    for (int i = 0; i < codeLengths; ++i) clen[kCodeLengthOrder[i]] = uint8_t(bits.take(3));
    Code<7> lengthCode;
    if (!lengthCode.build(clen, 19)) return false;
    const int total = litLens + dists;
    for (int i = 0; i < total;) {
        const int sym = lengthCode.decode(bits);
        if (sym < 0 || bits.failed()) return false;
        if (sym < 16) {
            lengths[i++] = uint8_t(sym);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (sym == 16) {
            // Symbol 16 repeats the previous length, so it cannot come first.
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + int(bits.take(2));
        } else {
            // Symbol 17 stands for 3 to 10 zeros and symbol 18 for 11 to 138.
            repeat = sym == 17 ? 3 + int(bits.take(3)) : 11 + int(bits.take(7));
        }
        if (i + repeat > total) return false;
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
    }
    // A block without an end code could never finish.
    return lengths[kEndOfBlock] != 0;
}

bool readTables(Bits& bits, int type, Tables& t)
{
    uint8_t lengths[kLitLenSymbols + kDistSymbols] = {};
    int litLens = kLitLenSymbols, dists = kDistSymbols;
    if (type == 1)
        fixedLengths(lengths);
    else if (!readDynamicLengths(bits, lengths, litLens, dists))
        return false;
    // The distance lengths begin right after the literal ones actually read, not at a fixed place.
    return t.litLen.build(lengths, litLens) && t.dist.build(lengths + litLens, dists);
}

// The codes of one compressed block, up to and with its end code.
bool walkCodes(Bits& bits, const Tables& t)
{
    for (;;) {
        const int sym = t.litLen.decode(bits);
        if (sym < 0 || bits.failed()) return false;
        if (sym < kEndOfBlock) continue;
        if (sym == kEndOfBlock) return true;
        // The fixed code also has symbols 286 and 287, and distances 30 and 31, which have no
        // meaning.
        if (sym > kLastLength) return false;
        // The extra bits' values do not matter here, just their number. Running past the end in
        // these skips is caught by the next failed() check.
        bits.skip(kLengthExtra[sym - kFirstLength]);
        const int d = t.dist.decode(bits);
        if (d < 0 || d >= kUsableDistances) return false;
        bits.skip(kDistExtra[d]);
    }
}

}  // namespace

bool findDeflateEnds(const uint8_t* data, size_t n, DeflateEnds& ends)
{
    Bits bits(data, n);
    // The two tables take 64 KiB each, so they live on the heap and are reused from block to
    // block.
    std::unique_ptr<Tables> tables(new (std::nothrow) Tables);
    if (!tables) return false;
    for (;;) {
        const uint64_t header = bits.position();
        const bool final = bits.take(1) != 0;
        const int type = int(bits.take(2));
        if (type == 0) {
            // A stored block's length starts on a byte boundary: after a header ending at bit 3, 5
            // bits are skipped.
            bits.skip(int((8 - bits.position() % 8) % 8));
            const uint32_t len = bits.take(16), nlen = bits.take(16);
            // The second field must be the complement of the first, such as 0x0005 and 0xfffa.
            if ((len ^ nlen) != 0xffffu) return false;
            bits.skipBytes(len);
        } else if (type == 3 || !readTables(bits, type, *tables) || !walkCodes(bits, *tables)) {
            return false;
        }
        // The failure flag stays set once raised, so one check covers the whole block and ends
        // writes nothing from a stream cut short.
        if (bits.failed()) return false;
        if (final) {
            ends.finalHeaderBit = header;
            ends.endBit = bits.position();
            return true;
        }
    }
}
