#pragma once
// The parts of a PSD file in front of the pixels: the header and the layer records, read and
// checked before anything is decoded.
#include <cstdint>
#include <string>
#include <vector>

class ByteSource;

struct PsdHeader {
    int32_t width = 0, height = 0;  // sizes beyond any real document clamped to 2^31 - 1
    int channels = 0;
    int sampleBytes = 1;  // 1, 2 or 4 (float)
    bool grey = false;    // greyscale: channel 0 is the grey level
};

// Reads the 26-byte header: PsdOk, PsdFormatError, or PsdNotRgb8 for another colour mode or depth.
int readPsdHeader(ByteSource& s, PsdHeader& h);

// Skips a block behind its 32-bit length (colour mode data, image resources, layer and mask
// information); false when the file ends first.
bool psdSkipBlock(ByteSource& s);

constexpr int kPsdMaxLayerChannels = 5;

struct PsdRecord {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int channelCount = 0;
    struct Channel {
        int16_t id = 0;
        uint32_t length = 0;
    } channels[kPsdMaxLayerChannels];
    uint8_t opacity = 255;  // after the groups: multiplied by every enclosing group's
    uint8_t flags = 0;
    std::string name;  // Shift-JIS
    int section = 0;   // 0 ordinary layer, 1 or 2 group folder, 3 end of a group
    bool hidden = false;

    bool isPixelLayer() const { return section == 0; }
    uint64_t channelBytes() const;
};

// The layer info after the image resources: the records, and where the channel data of the layer
// info ends and the whole section ends. PsdOk or PsdFormatError (PsdFailed when memory is short).
// Every channel is checked to lie inside the layer info, and every rectangle to be sound. The groups'
// visibility and opacity are resolved into the pixel layers.
struct PsdLayerInfo {
    std::vector<PsdRecord> records;
    uint64_t infoEnd = 0;
    uint64_t sectionEnd = 0;
    int pixelLayers = 0;
};
int readPsdLayerInfo(ByteSource& s, PsdLayerInfo& info);
