#pragma once
// Readers of Photoshop documents (version 1, 8 bits per channel, RGB or greyscale): the layered
// reader, which hands the layers one by one to a document-side handler, and the light reader of the
// merged image. Layer channels may be raw, PackBits or ZIP (with or without prediction); the merged
// image raw or PackBits.
#include <cstdint>
#include <string>

class ByteSource;
class Image32;

// Result codes of the layered reader.
enum PsdResult : int {
    PsdOk = 0,
    PsdBadSize = 1,  // image too small or too large (decided by the handler)
    PsdFailed = -1,  // cannot open, memory short, or a handler failed
    PsdFormatError = -2,
    PsdNotRgb8 = -3,      // neither 8-bit RGB nor 8-bit greyscale
    PsdMemoryShort = -4,  // the machine cannot give what the document needs (decided by the handler)
};

// Document side of the layered reader.
class PsdLayerHandler {
public:
    virtual ~PsdLayerHandler() = default;
    // Called once with the canvas size and the number of layers that will follow; a non-zero answer
    // ends the read with that code.
    virtual int begin(int width, int height, int layerCount) = 0;
    // One layer, bottom first. pixels has the canvas size in the Image32 layout: the layer's red,
    // green, blue (the grey level in all three for greyscale) and transparency in blue/green/red/spare
    // order, zero outside the layer.
    // name is Shift-JIS (at most 127 bytes); opacity 0..255.
    virtual int layer(int index, const Image32& pixels, const std::string& name, int opacity,
                      bool hidden) = 0;
};

// Reads the layers. The header, every layer record and the channel lengths are checked before the
// handler's begin is called, so a file broken there leaves the document untouched; errors inside
// the channel data (an unknown compression, a row table longer than its channel) end the read
// after the layers handed over so far. Group folders and their end markers carry no pixels and are not
// handed over; layers inside a hidden group arrive hidden. A file without layers hands over one
// layer made from the merged image (density from its luminance, as a picture opens).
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
