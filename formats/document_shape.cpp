/*
 * Tells a file's size and layer count by its content kind: pictures go to the picture header
 * reader, while lnt, tnr and psd fields are picked from fixed offsets in one block.
 */
#include "formats/document_shape.h"

#include <fstream>

#include "formats/content_kind.h"
#include "formats/picture_header.h"

namespace {

// The furthest field used, the PSD width, ends at byte 21, inside this block.
constexpr size_t kHeaderBytes = 26;

uint32_t le16(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Widening before the shift keeps a first byte of 0x80 or more out of a sign bit.
uint32_t be32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool readDocumentShape(const std::string& path, DocumentShape& shape)
{
    const std::string kind = contentKindOfFile(path);
    if (kind == "png" || kind == "bmp" || kind == "jpg" || kind == "gif") {
        shape = DocumentShape();
        return readPictureSizeFile(path, shape.width, shape.height);
    }
    unsigned char h[kHeaderBytes] = {};
    std::ifstream in(path, std::ios::binary);
    // Fewer than 26 bytes fails here with shape untouched.
    if (!in.read(reinterpret_cast<char*>(h), kHeaderBytes)) return false;
    shape = DocumentShape();
    if (kind == "lnt") {  // magic, version, width, height, layer count (16-bit little-endian)
        shape.width = le16(h + 8);
        shape.height = le16(h + 10);
        shape.layers = le16(h + 12);
    } else if (kind == "tnr") {  // magic, version, header size, width, height, layer count
        shape.width = le16(h + 12);
        shape.height = le16(h + 14);
        shape.layers = le16(h + 16);
    } else if (kind == "psd") {  // signature, version, reserved, channels, height, width (big-endian)
        shape.height = be32(h + 14);
        shape.width = be32(h + 18);
    } else {
        return false;
    }
    // A zero side fails too, but shape then keeps the values read.
    return shape.width > 0 && shape.height > 0;
}
