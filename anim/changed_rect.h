#pragma once
// The part of a frame that changed since the frame before it, which the animation formats store in
// place of the whole frame.
#include <cstdint>

#include "core/rect.h"

// The smallest rectangle holding every pixel (channels bytes each, rows of width * channels bytes)
// in which a and b differ; 1 x 1 at the origin when they are equal (the formats need a pixel).
Rect changedRect(const uint8_t* a, const uint8_t* b, int width, int height, int channels);
