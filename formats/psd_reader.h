#pragma once
// Readers of Photoshop documents (version 1, RGB or greyscale, 8 or 16 bits per channel or 32-bit
// float, reduced to 8 bits): the layered reader, which hands the layers one by one to a
// document-side handler, and the light reader of the merged image. Layer channels may be raw,
// PackBits or ZIP (with or without prediction); the merged image raw or PackBits.
#include <cstdint>
#include <string>

#include "formats/psd_layer_pixels.h"

class ByteSource;
class Image32;

// Result codes of the layered reader.
enum PsdResult : int {
    PsdOk = 0,
    PsdBadSize = 1,  // image too small or too large (decided by the handler)
    PsdFailed = -1,  // cannot open, memory short, or a handler failed
    PsdFormatError = -2,
    PsdNotRgb8 = -3,      // neither RGB nor greyscale, or a depth other than 8, 16 and 32 bits
    PsdMemoryShort = -4,  // the machine cannot give what the document needs (decided by the handler)
};

// The largest width or height of a layer's rectangle: that of the largest document the format family
// knows. A rectangle beyond it is a broken record.
constexpr int64_t kPsdMaxLayerSide = 300000;

// Document side of the layered reader.
class PsdLayerHandler {
public:
    virtual ~PsdLayerHandler() = default;
    // Called once with the canvas size and the number of layers that will follow, before any layer is
    // decoded; a non-zero answer ends the read with that code.
    virtual int begin(int width, int height, int layerCount) = 0;
    // Called for each decoded layer on one of the machine's threads, in any order, before it is
    // handed over: work on the pixels alone (packing them).
    virtual void settle(PsdLayerPixels&) {}
    // One layer, bottom first, on the calling thread; the handler may take the plane. name is
    // Shift-JIS (at most 127 bytes); opacity 0..255, the enclosing groups' opacities multiplied in.
    virtual int layer(int index, PsdLayerPixels& pixels, const std::string& name, int opacity,
                      bool hidden) = 0;
};

// Reads the layers. The header, every layer record, the channel lengths and the layer count are
// checked before the handler's begin is called, so a file broken there leaves the document
// untouched; errors inside the channel data (an unknown compression, a row table longer than its
// channel, a zlib channel that would inflate far more than the canvas holds) end the read after the
// layers handed over so far. Group folders and their end markers carry no pixels and are not handed
// over; their visibility and opacity are multiplied into the layers inside them. A file without
// layers hands over one layer made from the merged image (density from its lightness, as a picture
// opens).
int readLayeredPsd(ByteSource& src, PsdLayerHandler& handler);
int readLayeredPsd(const std::string& path, PsdLayerHandler& handler);

// The merged image, flattened over white when it has a fourth channel. False on any failure; the
// image is then left as it was.
bool readPsdMergedImage(ByteSource& src, Image32& out);
bool readPsdMergedImage(const std::string& path, Image32& out);

// UTF-16 (code units) to UTF-8; unpaired surrogates become "?".
std::string psdUtf16ToUtf8(const uint16_t* units, size_t count);
// UTF-8 to UTF-16 code units; malformed bytes become "?".
std::u16string psdUtf8ToUtf16(const std::string& utf8);
