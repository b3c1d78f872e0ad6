#pragma once
// Writer of layered Photoshop documents: 8-bit RGB, every layer a full-canvas four-channel layer
// compressed with PackBits, a resolution resource, and the merged image.
#include <cstdint>
#include <string>

class ByteSink;
class Image32;

struct PsdLayerDescription {
    std::string name;   // Shift-JIS; at most 255 bytes are written
    int opacity = 255;  // 0..255
    int blendMode = 0;  // 0 = "norm", the only mode written
    bool hidden = false;
};

// Document side of the writer. Indices count layers in file order, bottom first.
class PsdLayerSource {
public:
    virtual ~PsdLayerSource() = default;
    virtual int layerCount() const = 0;
    virtual void describe(int index, PsdLayerDescription& out) = 0;
    // The layer's pixels at the canvas size: red, green, blue and transparency (spare byte).
    virtual bool pixels(int index, Image32& out) = 0;
    virtual void layerDone(int index) = 0;
};

// Writes the whole file; composite (the canvas size) becomes the merged image. Every layer name is
// also stored as a Unicode name block so that other programs show it. False when memory is short,
// a handler fails, the data does not fit the format's 32-bit lengths, or the sink failed.
bool writePsd(ByteSink& sink, PsdLayerSource& source, const Image32& composite);
