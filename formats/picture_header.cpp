#include "formats/picture_header.h"

#include <cstring>

namespace {

bool isJpegFrameMarker(uint8_t m)
{
    // Start-of-frame markers: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool jpegSize(ByteSource& src, int64_t& width, int64_t& height)
{
    for (int guard = 0; guard < 100000; ++guard) {
        uint8_t b;
        if (!src.readU8(b)) return false;
        if (b != 0xFF) return false;
        uint8_t marker;
        do {
            if (!src.readU8(marker)) return false;
        } while (marker == 0xFF);                            // fill bytes
        if (marker == 0xD9 || marker == 0xDA) return false;  // end of image, or scan data before any frame
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without a length
        uint16_t len;
        if (!src.readU16be(len) || len < 2) return false;
        if (isJpegFrameMarker(marker)) {
            uint8_t f[5];
            if (!src.read(f, 5)) return false;
            height = loadU16be(f + 1);
            width = loadU16be(f + 3);
            return true;
        }
        if (!src.skip(len - 2u)) return false;
    }
    return false;
}

}  // namespace

bool readPictureSize(ByteSource& src, int64_t& width, int64_t& height)
{
    uint8_t h[26];
    size_t n = src.readSome(h, 2);
    if (n < 2) return false;
    bool ok = false;
    if (h[0] == 'B' && h[1] == 'M') {
        if (!src.read(h + 2, 24)) return false;
        width = int32_t(loadU32le(h + 18));
        height = int32_t(loadU32le(h + 22));
        // Core-header BMPs (12 bytes) keep 16-bit sizes.
        if (loadU32le(h + 14) == 12) {
            width = loadU16le(h + 18);
            height = loadU16le(h + 20);
        }
        if (height < 0) height = -height;
        ok = true;
    } else if (h[0] == 0x89 && h[1] == 'P') {
        static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
        // The size is that of the first chunk, which must be IHDR (the decoder insists on it too).
        if (!src.read(h + 2, 22) || std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
            return false;
        width = loadU32be(h + 16);
        height = loadU32be(h + 20);
        ok = true;
    } else if (h[0] == 0xFF && h[1] == 0xD8) {
        ok = jpegSize(src, width, height);
    } else if (h[0] == 'G' && h[1] == 'I') {
        if (!src.read(h + 2, 8) || h[2] != 'F') return false;
        width = loadU16le(h + 6);
        height = loadU16le(h + 8);
        ok = true;
    }
    return ok && width > 0 && height > 0;
}

bool readPictureSizeFile(const std::string& path, int64_t& width, int64_t& height)
{
    FileSource src;
    return src.open(path) && readPictureSize(src, width, height);
}
