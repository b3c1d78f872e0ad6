#pragma once
// The picture shown for a file in the open dialog's preview: what opening it would show, within the
// limits the open itself keeps, so that a file the open refuses costs the preview nothing either.
#include <string>

class Image32;

// Documents show their stored preview (lnt) or thumbnail (tnr), PSD files their merged image, and
// pictures themselves when no side is beyond the largest document. False when there is nothing to
// show.
bool loadPreviewPicture(const std::string& path, Image32& image);
