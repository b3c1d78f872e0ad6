#pragma once
// Loads any file the program can show as a picture into an Image32, the decoder chosen by the
// file name's extension (case-insensitive): lnt (stored preview), tnr (stored thumbnail), psd
// (merged image, when the PSD module is registered), bmp, png, jpg/jpeg, gif. Anything else fails.
#include <string>
#include <string_view>

#include "formats/picture_error.h"

class Image32;

// The extension of a path in lower case, without the dot; empty when there is none.
std::string fileExtensionLower(std::string_view path);

// hasAlpha is set only for PNG files with transparency (an alpha channel or tRNS). False (image
// unchanged) when the extension has no decoder, the file cannot be read, the decoder refuses it or
// memory is short; why, when given, then says what the decoder found (None when it gave no reason).
bool loadPicture(const std::string& path, Image32& image, bool& hasAlpha, PictureError* why = nullptr);
