/*
 * Compares a file's leading bytes with a table of signatures; the first that fits names the kind.
 */
#include "formats/content_kind.h"

#include <cstring>
#include <fstream>

namespace {

struct Signature {
    const char* bytes;
    // Kept explicitly because strlen would miss a signature's trailing zero byte.
    size_t length;
    const char* kind;
};

// Must cover the longest signature, or contentKindOfFile could never match it.
constexpr size_t kHeadBytes = 8;

const Signature kSignatures[] = {
    {"LNTFDAT\0", 8, "lnt"}, {"TNRDATA\0", 8, "tnr"},    {"8BPS", 4, "psd"}, {"\x89PNG\r\n\x1a\n", 8, "png"},
    {"BM", 2, "bmp"},        {"\xff\xd8\xff", 3, "jpg"}, {"GIF8", 4, "gif"},
};

}  // namespace

std::string contentKind(const unsigned char* head, size_t n)
{
    for (const Signature& s : kSignatures)
        if (n >= s.length && std::memcmp(head, s.bytes, s.length) == 0) return s.kind;
    return std::string();
}

std::string contentKindOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[kHeadBytes] = {};
    in.read(reinterpret_cast<char*>(head), kHeadBytes);
    // After a failed open gcount() is 0, so no signature fits.
    return contentKind(head, static_cast<size_t>(in.gcount()));
}
