#pragma once
// PSD channels compressed with PackBits row by row, in bands of rows that the machine's threads
// make side by side: the four channels of a layer's ink (red, green, blue: the colour where there is
// ink and white elsewhere; transparency: the density) and the three colour channels of the merged
// image. The bytes are those of compressing each row on its own with packBitsEncodeRow.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ByteSink;
class DensityPlane;
class Image32;

// The compressed rows of a few channels of the same height.
class PsdEncodedChannels {
public:
    // Room for `channels` channels of height rows, cut into bands of kBandRows.
    bool init(int channels, int32_t height);
    int channelCount() const { return channels_; }
    int bandCount() const { return bands_; }
    int32_t height() const { return height_; }
    // Bytes of channel c's rows (without the row table).
    uint64_t dataBytes(int c) const;
    // Channel c's row table (height 16-bit big-endian counts) and rows, as the file holds them.
    bool writeTable(ByteSink& sink, int c) const;
    bool writeRows(ByteSink& sink, int c) const;

    static constexpr int32_t kBandRows = 256;

    // For the encoders: band b of channel c, with room for `bound` bytes.
    struct Band {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };
    Band& band(int c, int b) { return bandData_[size_t(c) * size_t(bands_) + size_t(b)]; }
    uint8_t* countOf(int c, int32_t y) { return &counts_[(size_t(c) * size_t(height_) + size_t(y)) * 2]; }

private:
    int channels_ = 0, bands_ = 0;
    int32_t height_ = 0;
    std::vector<Band> bandData_;
    std::vector<uint8_t> counts_;
};

// The most bytes the four ink channels of a plane compress to: exact for rows without marked tiles,
// the PackBits bound for the others.
uint64_t psdInkBound(const DensityPlane& plane, int32_t width);

// Compresses band b of the four ink channels (red, green, blue, transparency) of plane, width
// pixels wide, into out (made with init(4, height)). False when memory is short.
bool psdEncodeInkBand(const DensityPlane& plane, int32_t width, uint32_t colour, int b,
                      PsdEncodedChannels& out);

// Compresses band b of the red, green and blue lanes of the composite into out (init(3, height)).
bool psdEncodeCompositeBand(const Image32& composite, int b, PsdEncodedChannels& out);
