#pragma once
// Writer of layered Photoshop documents: 8-bit RGB, every layer a full-canvas four-channel layer
// compressed with PackBits, a resolution resource, and the merged image. The layers are compressed
// on the machine's threads, a few at a time, while those before them are written.
#include <cstdint>
#include <string>

class ByteSink;
class DensityPlane;
class Image32;

struct PsdLayerDescription {
    std::string name;   // Shift-JIS; at most 255 bytes are written
    int opacity = 255;  // 0..255
    int blendMode = 0;  // 0 = "norm", the only mode written
    bool hidden = false;
};

// A layer's pixels as they are written: every pixel of density d > 0 has the colour (0x00RRGGBB) and
// transparency d, every other is white and transparent.
struct PsdLayerInk {
    const DensityPlane* plane = nullptr;  // the canvas size; read from several threads at once
    uint32_t colour = 0;
};

// Document side of the writer. Indices count layers in file order, bottom first.
class PsdLayerSource {
public:
    virtual ~PsdLayerSource() = default;
    virtual int layerCount() const = 0;
    virtual void describe(int index, PsdLayerDescription& out) = 0;
    virtual PsdLayerInk ink(int index) = 0;
    // Called in order after each layer's channels were written.
    virtual void layerDone(int index) = 0;
};

// Writes the whole file; composite (the canvas size) becomes the merged image. Every layer name is
// also stored as a Unicode name block so that other programs show it. False when memory is short,
// a plane does not have the canvas size, the data does not fit the format's 32-bit lengths, or the
// sink failed.
bool writePsd(ByteSink& sink, PsdLayerSource& source, const Image32& composite);
