#pragma once
// Upper bound on the size of pictures the decoders accept, so that a header that claims a huge
// picture fails cleanly instead of asking for gigabytes. The default (2^28 pixels, 1 GiB as 32-bit
// pixels) is far above the largest document; fuzzers and tests lower it.
#include <cstdint>

uint64_t pictureMaxPixels();
void setPictureMaxPixels(uint64_t pixels);

// True when a w × h picture is within the limit (and neither side is 0).
bool pictureSizeAllowed(uint64_t w, uint64_t h);
