#pragma once
// Animation edit-mode display: the current frame with its neighbours in fixed tint colours (onion
// skin). Only the display composite changes; layers, exports and files are untouched.
//
// The compositor in the core calls back through a LayerPassSource: while the mode is on the caller
// sets DisplayParams::passes = animationPassSource(params), and composeDisplay blends the passes
// listed here instead of the visible layers.
#include <cstdint>

#include "core/compose.h"
#include "core/rect.h"

class Document;

// Plain values from the settings AnimEditCol1..6 (colour | density << 24) and AnimEditFlag.
struct AnimEditParams {
    // [0] the layer directly above the current one, [1] the current layer, [2] the layer directly
    // below, [3] the nearest background below, [4] the second above, [5] the second below.
    uint32_t colours[6] = {0x40ff0000u, 0x80000000u, 0x400000ffu, 0x26000000u, 0x00ff0000u, 0x000000ffu};
    bool loop = false;  // AnimEditFlag bit 0: the top and bottom layers are neighbours
};

// Builds the parameters from the raw setting values; a density above 128 is taken as 128.
AnimEditParams animEditParams(const uint32_t colours[6], uint32_t animEditFlag);

// The tint passes for the current layer, bottom first in drawing order: background, second below,
// first below, second above, first above, current. Each uses the tint colour whole and its top byte
// as the opacity; passes of density 0 are left out. Returns the count (at most 6, and capacity).
int animationPasses(const Document& doc, const AnimEditParams& params, BlendPass* out, int capacity);

// The hook for composeDisplay; params must outlive the compositing calls that use it.
LayerPassSource animationPassSource(const AnimEditParams& params);

// Blends the tint passes into rect of doc.composite, which the caller has filled with ImageBkCol.
void composeAnimation(Document& doc, const Rect& rect, const AnimEditParams& params);
