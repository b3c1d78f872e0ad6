#pragma once
// Animated PNG writing: signature, IHDR and acTL; each frame as an fcTL followed by its compressed
// rows (IDAT for the first frame, which is also the default image, fdAT after it); IEND. 8-bit RGB
// or RGBA, or 8-bit indices into a palette of 256 colours with their alpha.
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteSink;

struct ApngRect {
    uint32_t x = 0, y = 0, w = 0, h = 0;
};

enum ApngDispose : uint8_t { ApngDisposeNone = 0, ApngDisposeBackground = 1, ApngDisposePrevious = 2 };
enum ApngBlend : uint8_t { ApngBlendSource = 0, ApngBlendOver = 1 };

// The zlib stream of the rectangle r of a picture with 1, 3 or 4 channels (stride in bytes), each row
// filtered with the type whose bytes have the least absolute sum. Empty on memory shortage.
std::vector<uint8_t> apngCompressRect(const uint8_t* pixels, size_t stride, int channels, const ApngRect& r,
                                      int level);

class ApngWriter {
public:
    // channels 1 (indices into paletteRgba, 256 entries of 4 bytes; a tRNS chunk when some alpha is
    // below 255), 3 or 4. frames >= 1; plays 0 = for ever.
    bool begin(ByteSink& sink, uint32_t width, uint32_t height, int channels, uint32_t frames, uint32_t plays,
               const uint8_t* paletteRgba = nullptr);
    // The first frame must cover the whole picture. The delay is num / den seconds.
    bool frame(ByteSink& sink, const ApngRect& r, uint16_t delayNum, uint16_t delayDen, ApngDispose dispose,
               ApngBlend blend, const std::vector<uint8_t>& compressed);
    bool end(ByteSink& sink);

private:
    bool data(ByteSink& sink, const std::vector<uint8_t>& compressed);
    uint32_t sequence_ = 0;
    uint32_t framesWritten_ = 0;
};
