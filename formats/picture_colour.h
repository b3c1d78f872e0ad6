#pragma once
// Whether a picture holds colour that a density plane cannot keep.
class Image32;

// True when some pixel that shows (alpha above 0 when hasAlpha) is not grey: its red, green and
// blue differ.
bool pictureHasColour(const Image32& image, bool hasAlpha);
