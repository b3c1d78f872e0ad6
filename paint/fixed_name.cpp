/*
 * Copies text into a fixed field in whole one- or two-byte characters, always leaving a final
 * zero.
 */
#include "paint/fixed_name.h"

#include <cstring>

namespace {
bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
}  // namespace

void copyFixedName(char* field, size_t size, const char* sjis)
{
    if (size == 0)
        return;
    std::memset(field, 0, size);
    if (!sjis)
        return;
    size_t out = 0;
    const size_t limit = size - 1;
    for (size_t i = 0; sjis[i] != 0;) {
        const unsigned char c = static_cast<unsigned char>(sjis[i]);
        // A lead byte right before the terminator counts as one byte, so i cannot step past the
        // end.
        const size_t len = (isLeadByte(c) && sjis[i + 1] != 0) ? 2 : 1;
        if (out + len > limit)
            break;
        std::memcpy(field + out, sjis + i, len);
        out += len;
        i += len;
    }
}
