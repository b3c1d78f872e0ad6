#include "formats/content_kind.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Signature {
    const char* bytes;
    size_t size;
    const char* extension;
};

const Signature kSignatures[] = {
    {"LNTFDAT\0", 8, "lnt"},    {"TNRDATA\0", 8, "tnr"},
    {"8BPS", 4, "psd"},         {"\x89PNG\r\n\x1a\n", 8, "png"},
    {"\xff\xd8\xff", 3, "jpg"}, {"GIF87a", 6, "gif"},
    {"GIF89a", 6, "gif"},       {"BM", 2, "bmp"},
};

}  // namespace

std::string extensionFromContent(const uint8_t* head, size_t n)
{
    for (const Signature& s : kSignatures)
        if (n >= s.size && std::memcmp(head, s.bytes, s.size) == 0) return s.extension;
    return std::string();
}

std::string extensionFromFileContent(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return std::string();
    uint8_t head[kContentKindBytes];
    const size_t n = std::fread(head, 1, sizeof head, f.get());
    return extensionFromContent(head, n);
}
