#pragma once
// Upper bound on the size of pictures the decoders accept, so that a header that claims a huge
// picture fails cleanly instead of asking for gigabytes. The default (2^27 pixels, 512 MiB as 32-bit
// pixels, about 11585 × 11585) is well above the largest document (9000 × 9000); fuzzers and tests lower it.
#include <cstdint>

uint64_t pictureMaxPixels();
void setPictureMaxPixels(uint64_t pixels);

// True when a w × h picture is within the limit (and neither side is 0).
bool pictureSizeAllowed(uint64_t w, uint64_t h);
