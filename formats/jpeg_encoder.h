#pragma once
// Baseline sequential JPEG (JFIF 1.01) encoder: the example quantization tables scaled by quality,
// 2 x 2 chroma subsampling, the AAN floating-point DCT and the typical Huffman tables.
#include <cstddef>
#include <cstdint>
#include <string>

class ByteSink;
class Image32;

// Pixels in the layout of an Image32: width x height words 0x00RRGGBB, bottom row first.
struct JpegSource {
    const uint32_t* pixels;
    int width;
    int height;
};

// Encodes into the sink. Quality is clamped to 1..100. False when the size is not positive or above
// 65535, memory is short, or the sink failed.
bool encodeJpeg(const JpegSource& source, int quality, ByteSink& sink);

// Writes the file anew; on any failure (tables, file creation, a write error) no file is left and an
// existing file of that name stays as it was.
bool writeJpegFile(const std::string& path, const JpegSource& source, int quality);
bool writeJpeg(const std::string& path, const Image32& image, int quality);

// The tables as written into DQT and DHT, exposed for tests.
void jpegQuantTables(int quality, uint8_t luminanceZigzag[64], uint8_t chrominanceZigzag[64]);
extern const uint8_t kJpegLuminanceBase[64];    // natural order
extern const uint8_t kJpegChrominanceBase[64];  // natural order
extern const uint8_t kJpegZigzag[64];           // natural index of the k-th coefficient in zigzag order
struct JpegHuffmanTable {
    uint8_t counts[16];
    const uint8_t* values;
    int valueCount;
};
extern const JpegHuffmanTable kJpegDcLuminance, kJpegAcLuminance, kJpegDcChrominance, kJpegAcChrominance;

// Registers the writer for "jpg" saves with the open/save dispatch (formats/format_registry.h),
// at the quality of the save settings. Call once at start-up.
void registerJpegEncoder();
