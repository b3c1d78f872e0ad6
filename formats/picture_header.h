#pragma once
// The size of a picture read from its file header; the content decides (BMP, PNG, JPEG, GIF), not
// the extension.
#include <cstdint>
#include <string>

#include "formats/byte_source.h"

// False when the data is none of the four kinds, the header is short, or a side is 0.
// For BMP the height is made positive (top-down files store it negative).
bool readPictureSize(ByteSource& src, int64_t& width, int64_t& height);
bool readPictureSizeFile(const std::string& path, int64_t& width, int64_t& height);
