#pragma once
// JPEG pictures through libjpeg-turbo: baseline and progressive, grey, YCbCr, CMYK and YCCK.
// The result has the picture's pixel size; every pixel is blue, green, red, 255.
#include <cstddef>
#include <cstdint>

class Image32;

// False (image unchanged) when the library refuses the data, the picture is too large or memory is
// short. Damaged scan data that the library can still decode (it fills in what is missing) loads.
bool decodeJpeg(const uint8_t* data, size_t size, Image32& out);
