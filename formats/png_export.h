#pragma once
// The four ways pictures become PNG files.
#include <cstdint>
#include <string>

#include "formats/png_raster.h"

class DensityPlane;
class Image32;

// The composite: 8-bit indexed when it has at most 256 distinct colours (palette in order of first
// appearance, scanning the image's memory from the bottom row up), else 8-bit RGB. level 0..9.
bool compositeToPngRaster(const Image32& image, PngRaster& raster);
bool writeCompositePng(const std::string& path, const Image32& image, int level);

// The transparent composite: RGBA with the spare byte as alpha, level 6.
bool transparentCompositeToPngRaster(const Image32& image, PngRaster& raster);
bool writeTransparentCompositePng(const std::string& path, const Image32& image);

// One layer as RGBA: the layer colour everywhere, the density as alpha, level 6.
bool layerToRgbaPngRaster(const DensityPlane& plane, uint32_t colour, PngRaster& raster);
bool writeLayerRgbaPng(const std::string& path, const DensityPlane& plane, uint32_t colour);

// One layer as 8-bit indexed: the densities as indexes into a 256-entry ramp from paper (0) to ink
// (255), level 6.
bool layerToIndexedPngRaster(const DensityPlane& plane, uint32_t ink, uint32_t paper, PngRaster& raster);
bool writeLayerIndexedPng(const std::string& path, const DensityPlane& plane, uint32_t ink, uint32_t paper);
