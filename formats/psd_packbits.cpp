#include "formats/psd_packbits.h"

#include <cstring>

namespace {

// Length of the run of bytes equal to p[0], at most n.
inline size_t runLength(const uint8_t* p, size_t n)
{
    const uint8_t v = p[0];
    size_t k = 1;
    if (n >= 9) {
        uint64_t pattern = 0x0101010101010101ull * v;
        while (k + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, p + k, 8);
            uint64_t diff = w ^ pattern;
            if (diff) return k + size_t(__builtin_ctzll(diff) >> 3);
            k += 8;
        }
    }
    while (k < n && p[k] == v) ++k;
    return k;
}

}  // namespace

size_t packBitsEncodeRow(const uint8_t* row, size_t n, uint8_t* out)
{
    // Equivalent to the byte-at-a-time state machine: every maximal stretch of equal bytes is cut
    // into runs of 128 from its start; a remainder of two or more is a run, a remainder of one joins
    // the pending literal, which is emitted when it reaches 128 bytes or before the next run.
    uint8_t* o = out;
    size_t litStart = 0, litLen = 0;
    auto flushLiteral = [&]() {
        if (litLen == 0) return;
        *o++ = uint8_t(litLen - 1);
        std::memcpy(o, row + litStart, litLen);
        o += litLen;
        litLen = 0;
    };
    size_t i = 0;
    while (i < n) {
        size_t k = runLength(row + i, n - i);
        if (k == 1) {
            if (litLen == 0) litStart = i;
            if (++litLen == 128) flushLiteral();
            ++i;
            continue;
        }
        flushLiteral();
        const uint8_t v = row[i];
        size_t left = k;
        while (left >= 128) {
            *o++ = 0x81;
            *o++ = v;
            left -= 128;
        }
        if (left >= 2) {
            *o++ = uint8_t(1 - int(left));
            *o++ = v;
        } else if (left == 1) {
            litStart = i + k - 1;
            litLen = 1;
        }
        i += k;
    }
    flushLiteral();
    return size_t(o - out);
}

size_t packBitsDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize, size_t* consumed)
{
    size_t ip = 0, op = 0;
    while (op < outSize && ip < inSize) {
        int h = int(int8_t(in[ip++]));
        if (h >= 0) {
            size_t k = size_t(h) + 1;
            if (k > inSize - ip) k = inSize - ip;
            if (k > outSize - op) k = outSize - op;
            std::memcpy(out + op, in + ip, k);
            ip += k;
            op += k;
            if (k < size_t(h) + 1) break;  // input or output ended inside the literal
        } else if (h != -128) {
            if (ip >= inSize) break;
            size_t k = size_t(1 - h);
            if (k > outSize - op) k = outSize - op;
            std::memset(out + op, in[ip++], k);
            op += k;
        }
    }
    if (consumed) *consumed = ip;
    return op;
}
