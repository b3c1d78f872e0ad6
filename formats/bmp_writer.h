#pragma once
// The two BMP writers: the composite as a 24-bit BMP, and one layer as an 8-bit BMP whose palette
// ramps from the paper colour (index 0) to the ink colour (index 255).
#include <cstdint>
#include <string>

#include "formats/byte_sink.h"

class DensityPlane;
class Image32;

// Palette entry i (0..255) of the ramp: per channel paper + i * (ink - paper) / 255, truncating.
uint32_t bmpRampColour(int i, uint32_t ink, uint32_t paper);

bool writeCompositeBmp(ByteSink& sink, const Image32& image);
bool writeLayerBmp(ByteSink& sink, const DensityPlane& plane, uint32_t ink, uint32_t paper);

// File variants: the target is replaced only when everything was written.
bool writeCompositeBmpFile(const std::string& path, const Image32& image);
bool writeLayerBmpFile(const std::string& path, const DensityPlane& plane, uint32_t ink, uint32_t paper);
