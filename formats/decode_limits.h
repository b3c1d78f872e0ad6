#pragma once
// Upper bound on the size of pictures the decoders accept, so that a header that claims a huge
// picture fails cleanly instead of asking for gigabytes. The default (2^27 pixels, 512 MiB as 32-bit
// pixels, about 11585 × 11585) is well above the largest document (9000 × 9000); fuzzers and tests lower it.
#include <cstdint>

uint64_t pictureMaxPixels();
void setPictureMaxPixels(uint64_t pixels);

// True when a w × h picture is within the limit (and neither side is 0).
bool pictureSizeAllowed(uint64_t w, uint64_t h);

// True when the machine can give what a w × h document of `layers` layers (counted up to the
// largest number a document holds, at least one) needs while a reader builds it with extraImages
// 32-bit images of its size at hand. Asked before the current document is replaced.
bool documentFitsMachine(int64_t w, int64_t h, int64_t layers, int extraImages);
