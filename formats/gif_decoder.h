#pragma once
// GIF pictures through giflib: the first frame, drawn at its place on a zero-filled canvas of the
// logical screen size (the frame's own size when the screen size is 0). Pixels that the frame
// leaves transparent, or does not cover, stay 0 (black); the others are blue, green, red, 255.
#include <cstddef>
#include <cstdint>

class Image32;

// False (image unchanged) when giflib refuses the data, there is no frame, the picture is too large
// or memory is short.
bool decodeGif(const uint8_t* data, size_t size, Image32& out);
