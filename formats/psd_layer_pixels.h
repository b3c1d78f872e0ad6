#pragma once
// One PSD layer's channels made into a density plane of the canvas, by what the layer holds. A layer
// whose visible pixels (transparency above 0) all have one colour keeps its transparency as density
// and takes that colour as its line colour. A layer whose colours vary, that has no transparency
// channel (opaque inside its rectangle), or that is opaque over the whole canvas (a background),
// converts as a picture does: density = (255 - grey) x
// transparency / 255, rounded, with grey = (77 red + 150 green + 29 blue) >> 8, so that paper stays
// paper. Only the part of the layer inside the canvas is decoded; a missing colour channel reads as 0.
#include <cstddef>
#include <cstdint>

#include "core/density_plane.h"
#include "formats/psd_channel.h"

// Channel ids of the colour data: red (or the grey level) 0, green 1, blue 2; transparency -1.
constexpr int16_t kPsdChannelAlpha = -1;

struct PsdCanvas {
    int32_t width = 0, height = 0;
    int sampleBytes = 1;  // 1, 2 or 4 (float)
    bool grey = false;    // greyscale: channel 0 is the grey level
};

// The data of one channel: its compression field and what follows, held in memory.
struct PsdChannelBytes {
    int16_t id = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct PsdLayerInput {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    const PsdChannelBytes* channels = nullptr;
    int channelCount = 0;
};

struct PsdLayerPixels {
    DensityPlane density;  // the canvas size
    uint32_t colour = 0;   // 0x00RRGGBB: the one colour, or black
    // The colours varied (or the layer was opaque), and the density came from their lightness.
    bool convertedAsPicture = false;
    // Converted as a picture, and some visible pixel was not grey: its colour is gone.
    bool lostColour = false;
};

// The compression of a channel's data, or -1 when it has none that is known.
int psdChannelCoding(const PsdChannelBytes& ch);

// The bytes a zlib channel of the layer must inflate beyond those it keeps before its last row on the
// canvas is complete (rows above the canvas, columns beside it); 0 when nothing of it is on the canvas.
uint64_t psdZipWaste(const PsdCanvas& canvas, const PsdLayerInput& layer);

// Decodes the layer into out. PsdOk, PsdFormatError (an unknown compression, PackBits rows without
// their table, zlib data that is no stream) or PsdFailed (memory short).
int decodePsdLayer(const PsdCanvas& canvas, const PsdLayerInput& layer, PsdLayerPixels& out);
