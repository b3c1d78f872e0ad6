#pragma once
// Turning the layer stack into 32-bit pictures: the display composite (updated rectangle by
// rectangle while drawing), the export flatten and the flatten with transparency.
#include <cstdint>
#include <functional>

#include "core/grid.h"
#include "core/rect.h"

class Document;
class DensityPlane;
class Image32;

// One layer's contribution to the display composite: the plane blended with colour (all four bytes)
// at opacity 0..128.
struct BlendPass {
    const DensityPlane* plane = nullptr;
    uint32_t colour = 0;
    int opacity = 0;
};

// Replaces the plain layer loop of the display composite. While `collect` is set (animation edit
// mode) composeDisplay asks it for the passes instead of taking every visible layer; the animation
// module supplies it, so the core does not depend on animation code. collect writes at most
// `capacity` passes, bottom first, and returns their count; it must not change the document.
struct LayerPassSource {
    int (*collect)(const Document& doc, const void* context, BlendPass* out, int capacity) = nullptr;
    const void* context = nullptr;
};

// Plain values the caller fills from the settings before compositing.
struct DisplayParams {
    uint32_t imageBkCol = 0x00ffffffu;  // ImageBkCol, used as all four bytes
    GridParams grid;                    // GridW, GridH, GridCol and the grid view flag
    LayerPassSource passes;             // set while animation edit mode is on
};

// The largest number of passes a LayerPassSource is asked for.
constexpr int MaxBlendPasses = 256;

// Rebuilds rect of doc.composite: fill with imageBkCol, blend the layers (or the passes of
// params.passes) with the display blend, then draw the grid inside rect. rect is clipped to the
// composite; layers whose plane does not have the document size are skipped.
void composeDisplay(Document& doc, const Rect& rect, const DisplayParams& params);
void composeDisplayAll(Document& doc, const DisplayParams& params);

// The same blend into any image of the planes' size (rect clipped to the image).
void composePasses(Image32& target, const Rect& rect, uint32_t background, const BlendPass* passes,
                   int count);

// The blend of the passes over rect of target without filling it first (rect clipped to the image).
void blendPasses(Image32& target, const Rect& rect, const BlendPass* passes, int count);

// The visible layers of doc with their colour and opacity, bottom first; returns the count.
// belowCurrent (may be null) receives how many of them lie below the current layer (0 without one).
int visibleLayerPasses(const Document& doc, BlendPass* out, int capacity, int* belowCurrent = nullptr);

// Export flatten: the image is made the document size (one of that size already is reused), filled
// with imageBkCol | 0xff000000, and every visible layer with opacity > 0 is blended with
// p + (c - p) * a / 255 (truncating) into blue, green and red; the spare byte stays 255. False, the
// image unchanged, when it cannot be created.
bool flatten(const Document& doc, Image32& image, uint32_t imageBkCol);

// Flatten with transparency for 32-bit output: non-premultiplied colour with coverage in the spare
// byte, starting from 0x00ffffff. progressStep (may be empty) is called once for every layer, visible
// or not, on the calling thread, the calls spread over the work as it is done. The image as with
// flatten.
bool flattenWithAlpha(const Document& doc, Image32& image, const std::function<void()>& progressStep);
